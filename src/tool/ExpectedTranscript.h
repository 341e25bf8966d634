#pragma once
// ExpectedTranscript: compares a run's transcript with a golden one line by line as the run streams it,
// keeping only what a diff needs: while the lines agree nothing of the run is kept; from the first line
// that differs, the run's lines are kept up to a bound (the rest of the golden and `kTrailingLines` more),
// so a run that goes another way for hours still uses a bounded amount of memory.

#include <cstddef>
#include <string>
#include <vector>

namespace casework {

class ExpectedTranscript {
public:
    /// Lines of the run kept after the golden one ends or after they went apart, beyond the golden's length.
    static constexpr std::size_t kTrailingLines = 200;

    explicit ExpectedTranscript(std::vector<std::string> expected) : expected_(std::move(expected)) {}

    /// Takes the run's next line.
    void see(const std::string& line);
    /// True when every line was seen and equal, and the run had no more lines than the golden one.
    bool matches() const { return !diverged_ && seen_ == expected_.size(); }
    /// A unified diff of the golden transcript (named `expectedName`) against the run; empty when they
    /// match. Says how many of the run's lines were left out past the bound.
    std::string diff(const std::string& expectedName) const;

private:
    std::vector<std::string> expected_;
    std::size_t seen_ = 0;          // lines of the run seen so far
    bool diverged_ = false;         // a line differed, or the run went past the golden's end
    std::size_t divergedAt_ = 0;    // index of that line
    std::vector<std::string> kept_; // the run's lines from divergedAt_ on, up to the bound
    std::size_t dropped_ = 0;       // the run's lines past the bound
};

} // namespace casework
