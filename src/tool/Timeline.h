#pragma once
// Timeline: the player's input file, one action per line at a frame or a time (see docs/player.md):
//
//   # comment
//   @1.50 touch down 1 540 960
//   @f30 touch move 1 600 960
//   @2.0 click Canvas/Panel/AnswerButton[1]
//   @5 quit
//   until active DialogCanvas/AnswerPanel within 15
//   answer "Show my badge (video)"
//   +0.5 ads reward
//
// A time is seconds of real time; it names the first frame whose real time reaches it (frame k ends at
// k x frame time, within a hundredth of a frame so that a float frame time does not push a round time
// to the next frame), never earlier than frame 1. `+SECONDS` and `+fN` count from the frame in which the
// previous action (in file order) finished, so they follow an `until` wherever it resolves; a line without
// a time is `+0`, the same frame as the previous action. Actions of one frame run in file order. A
// timeline of absolute times only runs in time order (lines need not be sorted); once it holds a relative
// line it runs in file order, and an absolute time that has passed by then runs at once. Every verb,
// built-in or not, is a registered `TimelineActions` verb whose parser reads the line once.

#include "casework/host/TimelineActions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

struct TimelineEntry {
    int line = 0;            ///< 1-based line in the file (0 for an action given live)
    std::uint64_t frame = 1; ///< the frame before which the action runs (for a relative one: see below)
    /// A relative action runs `offset` frames after the frame in which the previous action finished; its
    /// `frame` is set when that happens (until then it holds the frame it would have without waits).
    bool relative = false;
    std::uint64_t offset = 0;
    /// Set by the session that plays it: the frame before which it first ran (0: not yet). An action that
    /// waits shows as input once, then runs again before each frame with `firstRun` false.
    std::uint64_t startedAt = 0;
    std::string verb;
    std::string text; ///< the action as written, without the time
    TimelineRun run;  ///< the prepared action
};

class Timeline {
public:
    /// The latest frame a timeline may name (about 190 days at 60 frames a second), so that frame
    /// arithmetic never overflows.
    static constexpr std::uint64_t kMaxFrame = 1'000'000'000;

    /// Reads `text`. Every problem becomes one "file:line: message" line in `errors`, all of them in one
    /// pass; returns true when there is none. Unknown verbs and arguments a verb's parser refuses are
    /// problems here, before anything plays.
    bool parse(const std::string& text, const std::string& fileName, double frameTime,
               std::vector<std::string>& errors);
    const std::vector<TimelineEntry>& entries() const { return entries_; }

    /// Reads one action without a time ("click Canvas/Button"), as a host that takes input live does, to
    /// run before `frame`. Returns an empty string and fills `out`, or what is wrong with the action.
    static std::string parseAction(std::string_view action, std::uint64_t frame, TimelineEntry& out);

private:
    std::vector<TimelineEntry> entries_;
};

} // namespace casework
