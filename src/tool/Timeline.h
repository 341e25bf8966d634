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
// to the next frame), never earlier than frame 1. Actions of one frame run in file order.

#include <cstdint>
#include <string>
#include <vector>

namespace casework {

struct TimelineEntry {
    int line = 0;                   ///< 1-based line in the file
    std::uint64_t frame = 1;        ///< the frame before which the action runs
    std::vector<std::string> words; ///< verb first
    std::string rest;               ///< everything after the verb, as written (object paths may hold spaces)
    std::string text;               ///< the action as written, without the time
};

class Timeline {
public:
    /// Parses `text`; on failure sets `error` to "file:line: message" and returns false. Unknown verbs and
    /// bad arguments of the built-in verbs (and of registered ones that check them) are errors here.
    bool parse(const std::string& text, const std::string& fileName, double frameTime, std::string& error);
    const std::vector<TimelineEntry>& entries() const { return entries_; }

private:
    std::vector<TimelineEntry> entries_;
};

} // namespace casework
