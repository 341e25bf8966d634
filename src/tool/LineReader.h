#pragma once
// LineReader: reads the terminal player's commands one line at a time. On a terminal, and when the tool was
// built with libedit, lines can be edited (arrows, Ctrl-A/E, Ctrl-W ...) and earlier lines come back with
// the up arrow; otherwise (a pipe, a file, a build without libedit) lines are read as they come.

#include <optional>
#include <string>

namespace casework {

class LineReader {
public:
    LineReader();
    ~LineReader();
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    /// Shows `prompt` and reads one line (without its newline); none at the end of the input.
    std::optional<std::string> read(const std::string& prompt);
    /// True when lines are edited with libedit (a terminal and a build with it).
    bool editing() const { return editing_; }

private:
    bool editing_ = false;
};

} // namespace casework
