#include "casework/lint/Finding.h"

#include <fmt/format.h>

namespace casework {

std::string Finding::text() const {
    std::string out = file;
    if (at.known()) out += fmt::format(":{}:{}", at.line, at.column);
    out += fmt::format(": {}[{}]: ", severity == Severity::Error ? "error" : "warning", code);
    if (!path.empty()) out += path + ": ";
    out += message;
    if (!hint.empty()) out += " (" + hint + ")";
    return out;
}

Json Finding::json() const {
    return {{"code", code},        {"severity", severity == Severity::Error ? "error" : "warning"},
            {"file", file},        {"line", at.line},
            {"column", at.column}, {"path", path},
            {"message", message},  {"hint", hint}};
}

} // namespace casework
