#pragma once
// Timeline: the player's input file, one action per line at a frame or a time (see docs/player.md):
//
//   # comment
//   @1.50 touch down 1 540 960
//   @f30 touch move 1 600 960
//   @2.0 click Canvas/Panel/AnswerButton[1]
//   @5 quit
//
// A time is seconds of real time; it names the first frame whose real time reaches it (frame k ends at
// k x frame time, within a hundredth of a frame so that a float frame time does not push a round time
// to the next frame), never earlier than frame 1. Actions of one frame run in file order. Every verb,
// built-in or not, is a registered `TimelineActions` verb whose parser reads the line once.

#include "casework/host/TimelineActions.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

struct TimelineEntry {
    int line = 0;            ///< 1-based line in the file (0 for an action given live)
    std::uint64_t frame = 1; ///< the frame before which the action runs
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
