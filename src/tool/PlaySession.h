#pragma once
// PlaySession: one run of a game on the simulated clock, driven one frame at a time by a host (`play`, and
// any host that plays live: a viewer, a terminal player, an explorer). Every host drives the same steps, so
// a game behaves the same whichever host plays it, and the same inputs give the same transcript:
//
//   PlaySession session(*game, store, transcriptOptions, timeline.entries(), rules);
//   while (session.step()) {}          // frame by frame until the timeline, a limit or `quit` ends it
//   session.finish(dumps);             // the final dumps and the "end" line
//
// Frame k, in order: (1) the run ends if k is past the frame limit; (2) the timeline's actions due by frame
// k run in order, then the actions queued live, each shown as an `input` trace line; an action that is
// still waiting holds back every later one until a later frame; `quit` ends the run here; (3) the fingers'
// touches go to the world and the world plays the frame; (4) the run ends once nothing is left to do and
// nothing happened for the idle time; it also ends once the progress store has lost a write.

#include "casework/host/FingerTracker.h"
#include "tool/Timeline.h"
#include "tool/Transcript.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace casework {

class Game;
class PrefsStore;
class World;
struct AdsSettings;

class PlaySession {
public:
    /// When a run ends by itself.
    struct StopRules {
        std::uint64_t frameLimit = Timeline::kMaxFrame;  ///< the last frame that is played
        std::string limitReason = "frame limit reached"; ///< the `end` line's text when it is reached
        /// End this many seconds of real time after the last action or scene load, once no timeline action
        /// is left (nullopt: never; a live host keeps the run open).
        std::optional<double> idleSeconds;
        /// An action that cannot do what its line says (a `problem`: a click on no object, an answer not
        /// shown) fails the run as a `failed` one does, instead of becoming a `timeline` line that the run
        /// plays past. A host that replays a timeline as a test sets it; a host played live does not.
        bool problemsFail = false;
    };

    /// Creates the world with the game's settings, the host's services and `store`, and loads the boot
    /// scene (a failure is an `error` line). `game` and `store` must outlive the session.
    PlaySession(const Game& game, PrefsStore& store, Transcript::Options transcript,
                std::vector<TimelineEntry> timeline, StopRules rules);
    /// Stops watching, then destroys the world before the services it used.
    ~PlaySession();
    PlaySession(const PlaySession&) = delete;
    PlaySession& operator=(const PlaySession&) = delete;

    /// Plays the next frame (steps 1-4 above). Returns false, having played nothing, once the run has ended.
    /// It is `input()` then, when that returns true, `playFrame()`; a host that looks at the game's frame
    /// apart from the timeline's actions (the allocation test) calls the two itself.
    bool step();
    /// Steps 1-2: false, having played nothing, once the run has ended.
    bool input();
    /// Steps 3-4, after an `input()` that returned true.
    void playFrame();
    /// Queues an action given live, to run before the next frame after the timeline's due actions.
    void queue(TimelineEntry entry);
    /// Ends the run now (a host that stops it); `reason` becomes the `end` line.
    void end(std::string reason);
    /// Writes the dumps asked for at the end ("PATH", "PATH subtree", "statics") and the `end` line. Call
    /// once, after the run has ended.
    void finish(const std::vector<std::string>& dumps);

    bool ended() const { return ended_; }
    /// True when an action failed the run (the host exits with 1).
    bool failed() const { return failed_; }
    const std::string& endReason() const { return endReason_; }
    /// Frames played so far.
    std::uint64_t framesPlayed() const;
    /// True while a timeline or queued action is still to run.
    bool inputLeft() const { return next_ < timeline_.size() || !live_.empty(); }
    /// Timeline actions that have started so far, in file order: the finished ones and the one waiting.
    std::size_t timelineStarted() const {
        return next_ + (next_ < timeline_.size() && timeline_[next_].startedAt != 0 ? 1 : 0);
    }
    /// Timeline actions that have finished so far: the rest, from this index on, are still to run.
    std::size_t timelineFinished() const { return next_; }
    /// The first timeline line the run did not finish, for a run that ended before its timeline did: an
    /// `until` that never held ("line 9: until entry \"voice\": never held (waited from frame 25 to frame
    /// 180001)") or a line that never ran ("line 9: answer \"Yes\" never ran, nor 2 lines after it").
    /// Empty when every line finished or the run ended at a `quit`.
    std::string unplayed() const;
    /// Actions queued live that have not finished yet.
    std::size_t liveLeft() const { return live_.size(); }

    World& world() { return *world_; }
    Transcript& transcript() { return *transcript_; }
    const Transcript& transcript() const { return *transcript_; }

private:
    void runDueActions(std::uint64_t frame);
    /// Runs one action before `frame`; false when it has to wait (or ended the run).
    bool runAction(TimelineEntry& e, std::uint64_t frame);
    void stop(std::string reason);

    StopRules rules_;
    double frameTime_;
    PrefsStore* store_ = nullptr;
    std::unique_ptr<AdsSettings> ads_;
    std::unique_ptr<World> world_;
    std::unique_ptr<Transcript> transcript_;
    std::vector<std::shared_ptr<void>> services_;
    FingerTracker fingers_;
    TimelineContext context_;

    std::vector<TimelineEntry> timeline_;
    std::size_t next_ = 0;
    std::vector<TimelineEntry> live_;
    double lastActivity_ = 0.0;
    std::uint64_t sceneLoads_ = 0;
    bool ended_ = false;
    bool failed_ = false;
    std::string endReason_;
};

} // namespace casework
