/*
 * Streams a run against the golden lines, storing run lines only from the first difference on, and
 * rebuilds the shared lines from the golden when a diff is asked for.
 */
#include "tool/ExpectedTranscript.h"

#include "tool/UnifiedDiff.h"

#include <fmt/format.h>

namespace casework {

void ExpectedTranscript::see(const std::string& line) {
    const std::size_t index = seen_++;
    if (!diverged_) {
        if (index < expected_.size() && line == expected_[index]) return;
        diverged_ = true;
        divergedAt_ = index;
    }
    // With 10 golden lines and a difference at index 4, 6 + 200 lines are kept; past the golden's
    // end, just 200.
    const std::size_t bound =
        (expected_.size() > divergedAt_ ? expected_.size() - divergedAt_ : 0) + kTrailingLines;
    if (kept_.size() < bound)
        kept_.push_back(line);
    else
        ++dropped_;
}

std::string ExpectedTranscript::diff(const std::string& expectedName) const {
    // Without a difference the run merely ended early, so seen_ marks where the golden's remaining
    // lines begin.
    if (matches()) return {};
    // Before the first difference both sides are the golden's lines; a few of them give the diff context.
    const std::size_t from = diverged_ ? divergedAt_ : seen_;
    const std::size_t start = from > 3 ? from - 3 : 0;
    std::vector<std::string> golden(expected_.begin() + static_cast<std::ptrdiff_t>(start), expected_.end());
    std::vector<std::string> run(expected_.begin() + static_cast<std::ptrdiff_t>(start),
                                 expected_.begin() + static_cast<std::ptrdiff_t>(from));
    run.insert(run.end(), kept_.begin(), kept_.end());
    std::string out = unifiedDiff(golden, run, expectedName, "this run", 3, start);
    if (dropped_) out += fmt::format("(and {} more lines of this run, not shown)\n", dropped_);
    return out;
}

} // namespace casework
