/*
 * Builds the JSON text of an event's parameters by appending to one string in a single pass.
 * toJson() writes the braces, commas and keys, and ValueWriter picks the form of each value by its
 * variant type. Keys and texts share the same escaping. Duplicate keys are not merged.
 */
#include "casework/engine/services/MobileAnalytics.h"

#include <cstdio>

namespace casework {
namespace {
void appendString(std::string& out, const std::string& text) {
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned>(c));
                out += escaped;
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

struct ValueWriter {
    std::string& out;
    void operator()(int value) const { out += std::to_string(value); }
    void operator()(const std::optional<std::string>& text) const {
        if (text)
            appendString(out, *text);
        else
            out += "null";
    }
};
} // namespace

std::string MobileAnalytics::toJson(const AnalyticsParams& params) {
    std::string out = "{";
    for (const auto& [key, value] : params) {
        // Anything beyond the opening brace means a member has been written, so the first one gets
        // no comma.
        if (out.size() > 1) out += ',';
        appendString(out, key);
        out += ':';
        std::visit(ValueWriter{out}, value);
    }
    out += '}';
    return out;
}

} // namespace casework
