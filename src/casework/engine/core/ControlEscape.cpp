#include "casework/engine/core/ControlEscape.h"

#include <fmt/format.h>

namespace casework {

std::string escapeControls(std::string_view text) {
    auto isC1Lead = [&](std::size_t i) {
        return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
               static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9f;
    };
    // U+2028 and U+2029 end a line for some terminals and viewers, and the bidirectional controls
    // (U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069) reorder what is shown after them: a name
    // holding one could make a line read as another.
    auto invisible = [&](std::size_t i) -> unsigned {
        if (i + 2 >= text.size() || static_cast<unsigned char>(text[i]) != 0xe2) return 0;
        const auto b1 = static_cast<unsigned char>(text[i + 1]), b2 = static_cast<unsigned char>(text[i + 2]);
        const unsigned cp = 0x2000u | ((b1 & 0x3fu) << 6) | (b2 & 0x3fu);
        const bool formatting =
            cp == 0x200e || cp == 0x200f || (cp >= 0x2028 && cp <= 0x202e) || (cp >= 0x2066 && cp <= 0x2069);
        return (b1 == 0x80 || b1 == 0x81) && b2 >= 0x80 && b2 <= 0xbf && formatting ? cp : 0;
    };
    auto needs = [&](std::size_t i) {
        const auto c = static_cast<unsigned char>(text[i]);
        return c < 0x20 || c == 0x7f || isC1Lead(i) || invisible(i) != 0;
    };
    std::size_t i = 0;
    while (i < text.size() && !needs(i))
        ++i;
    if (i == text.size()) return std::string(text);
    std::string out(text.substr(0, i));
    for (; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c < 0x20 || c == 0x7f)
            out += fmt::format("\\x{:02x}", c);
        else if (isC1Lead(i))
            out += fmt::format("\\u{:04x}", static_cast<unsigned char>(text[++i]));
        else if (const unsigned cp = invisible(i); cp != 0)
            out += fmt::format("\\u{:04x}", cp), i += 2;
        else
            out += text[i];
    }
    return out;
}

} // namespace casework
