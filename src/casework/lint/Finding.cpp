/*
 * Renders a finding as one line of text or as JSON; text() is joined from the same parts that
 * place(), label() and said() give out singly.
 */
#include "casework/lint/Finding.h"

#include "casework/engine/core/ControlEscape.h"

#include <fmt/format.h>

namespace casework {

std::string Finding::text() const {
    // Escaping comes last, over the joined line, so names taken from the game's files are covered
    // as well as the message.
    return escapeControls(place() + ": " + label() + ": " + (path.empty() ? "" : path + ": ") + said());
}

std::string Finding::place() const {
    return at.known() ? fmt::format("{}:{}:{}", file, at.line, at.column) : file;
}

std::string Finding::label() const {
    return fmt::format("{}[{}]", severity == Severity::Error ? "error" : "warning", code);
}

std::string Finding::said() const {
    return hint.empty() ? message : message + " (" + hint + ")";
}

Json Finding::json() const {
    return {{"code", code},        {"severity", severity == Severity::Error ? "error" : "warning"},
            {"file", file},        {"line", at.line},
            {"column", at.column}, {"path", path},
            {"message", message},  {"hint", hint}};
}

} // namespace casework
