#pragma once
// ViewSession: the game that `casework view` shows, and everything that outlives one run of it: the inputs
// made so far (kept as timeline lines, so that "Save timeline" hands out exactly what `casework play`
// replays), the timeline given with --input that the page watches, the progress store, the last load
// errors. A run is a PlaySession, the one `play` drives, stepped at the page's pace: the page's inputs are
// queued as live actions, so the viewer cannot make the game do anything that a timeline would not.
// Thread-safe: every member locks the session (the HTTP server calls from several threads).

#include "casework/engine/core/Reflection.h"
#include "tool/ViewCommand.h"
#include "tool/view/GameFolder.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace casework {

class Game;
class PlaySession;
class PrefsStore;
class ViewStore;
struct TimelineEntry;

class ViewSession {
public:
    /// Opens the game, the timeline and the store and starts the first run. Prints what is wrong to stderr
    /// and returns null with `exitCode` set (65, 66 or 74) when it cannot.
    static std::unique_ptr<ViewSession> open(const ViewOptions& options, int& exitCode);
    ~ViewSession();
    ViewSession(const ViewSession&) = delete;
    ViewSession& operator=(const ViewSession&) = delete;

    /// What the page asks for with a frame's state.
    struct StateRequest {
        std::uint64_t since = 0;      ///< transcript lines the page already has
        std::int64_t generation = -1; ///< the run the page has seen; another one sends every line again
        bool tree = false;            ///< add the object tree
        std::string selected;         ///< add the dump record of this object
    };

    /// Queues `inputs` (timeline actions without their time: "touch down 1 540 960", "click PATH", "ads
    /// reward") to run before the next frame, after the --input timeline's actions for it, then plays
    /// `frames` frames (1 to kMaxFramesPerStep; fewer once the run has ended). Returns an empty string, or
    /// what is wrong with the request (then nothing is queued or played).
    std::string step(int frames, const std::vector<std::string>& inputs);
    /// The current frame's state for the page (see FrameState.h), with the session's own fields:
    /// "generation", "lines" [{"text","trace"}] from `since` (all of them, and "reset":true, when the
    /// page saw another generation), "lineCount", "inputs" (recorded), "pending" (--input actions still
    /// to start), "ended" (why the run ended, or null), "errors" [{"file","where","message"}] of the last
    /// reload that failed ("file" with ":line:column" when known), "findings" (the same form) of the lint
    /// rules on the game that runs, "frameTime".
    Json state(const StateRequest& request);
    /// Starts over from an empty store: frame 0, no recorded input; the --input timeline plays again.
    void restart();
    /// When a file of the game changed since the last look: reopens the game and, when it loads, replays
    /// the recorded inputs up to the current frame (when it does not, the errors go to state() and the
    /// running game stays). True when a reload was tried.
    bool reloadIfChanged();

    /// The recorded inputs as a timeline file, ending with a quit before the next frame.
    std::string timeline();
    /// The transcript that `casework play GAME --input <timeline()> --trace` prints (from the store the
    /// session started from): every line so far, then the quit's input and end lines.
    std::string transcript();
    /// True when the progress store failed to write at some point (the tool then exits 74).
    bool storeFailed();
    /// The game's folder (fixed once the session is open, so it needs no lock).
    const GameFolder& folder() const { return *folder_; }

    static constexpr int kMaxFramesPerStep = 600;
    static constexpr std::size_t kMaxInputsPerStep = 64;
    /// Lines in front of the recorded actions in timeline(): recorded action i is on line
    /// kTimelineHeaderLines + 1 + i, as `play` numbers it in its messages.
    static constexpr int kTimelineHeaderLines = 2;

private:
    struct Recorded {
        std::uint64_t frame; ///< the frame before which it started
        std::string action;
    };
    ViewSession() = default;
    // All of these expect the lock to be held.
    /// A new run on a store holding the starting progress, playing `timeline`.
    bool startRun(std::vector<TimelineEntry> timeline, std::string& error);
    /// Plays one frame and records the actions that started before it.
    void playFrame();
    std::string timelineText() const;

    std::mutex mutex_;
    ViewOptions options_;
    std::unique_ptr<GameFolder> folder_;
    std::uint64_t folderSignature_ = 0;
    std::unique_ptr<Game> game_;
    std::unique_ptr<ViewStore> storeKeeper_;
    std::unique_ptr<PrefsStore> store_;
    std::unique_ptr<PlaySession> run_;
    /// The transcript of the run, every line (trace lines too): the page may ask for any of them again.
    std::vector<std::string> lines_;
    /// The actions of the run's timeline, as written, and how many of them have started.
    std::vector<std::string> timelineActions_;
    std::size_t timelineRecorded_ = 0;
    /// Queued live actions that have not finished yet, in queue order.
    std::vector<std::string> live_;
    std::vector<Recorded> recorded_;
    std::string inputText_; ///< the --input timeline as read
    std::int64_t generation_ = 0;
    Json errors_ = Json::array();
    Json findings_ = Json::array(); ///< of the game that runs, as `casework check` prints them
    bool storeFailed_ = false;
};

} // namespace casework
