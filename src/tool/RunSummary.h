#pragma once
// RunSummary: what a run came to, in a few lines for the one who played it (`casework play --summary`,
// printed by scripts/play-demo.sh): the scenes loaded, the levels won and lost, the answers chosen and the
// error lines. Fed with every event of the transcript (Transcript::Options::onEvent).
//
//   summary of the run:
//     scenes   Boot, Level1, Level2, Level2, Bonus
//     levels   2 won, 1 lost
//     answers  4 chosen: "Show my badge (video)" (+20 after a rewarded video), "You are lying!" (-3), ...
//     errors   none

#include <string>
#include <string_view>
#include <vector>

namespace casework {

class RunSummary {
public:
    /// One event of the run: a line's kind and text, or a moment of the story ("dialogue").
    void see(std::string_view kind, std::string_view text);
    /// The summary: a title line, then one line per subject, each ending in a newline.
    std::string text() const;

private:
    std::vector<std::string> scenes_;
    int won_ = 0, lost_ = 0;
    std::vector<std::string> answers_;
    int errors_ = 0;
    std::string firstError_;
};

} // namespace casework
