/*
 * Reads a line with readline when both stdin and stdout are terminals, and with std::getline
 * otherwise. The constructor makes that choice once, and the history is cleared with the object.
 */
#include "tool/LineReader.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

#ifdef CASEWORK_HAVE_LIBEDIT
#include <editline/readline.h>
#endif

namespace casework {

LineReader::LineReader() {
#ifdef CASEWORK_HAVE_LIBEDIT
    editing_ = isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
    if (editing_) using_history();
#endif
}

LineReader::~LineReader() {
#ifdef CASEWORK_HAVE_LIBEDIT
    if (editing_) clear_history();
#endif
}

std::optional<std::string> LineReader::read(const std::string& prompt) {
#ifdef CASEWORK_HAVE_LIBEDIT
    if (editing_) {
        char* raw = readline(prompt.c_str());
        if (!raw) return std::nullopt;
        std::string line(raw);
        // readline hands over a malloc'ed buffer, so it is copied and then freed here.
        std::free(raw);
        if (!line.empty()) add_history(line.c_str());
        return line;
    }
#endif
    std::fputs(prompt.c_str(), stdout);
    std::fflush(stdout);
    std::string line;
    if (!std::getline(std::cin, line)) return std::nullopt;
    // Input with CRLF endings leaves a carriage return: "look\r" becomes "look".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

} // namespace casework
