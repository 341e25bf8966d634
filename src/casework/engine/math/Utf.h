#pragma once
// Conversions between UTF-8 (files, transcripts) and UTF-16 (on-screen texts, whose lengths and cuts are
// counted in 16-bit units).

#include <string>
#include <string_view>

namespace casework {

/// Decodes UTF-8; an invalid byte sequence becomes U+FFFD.
std::u16string utf8ToUtf16(std::string_view text);
/// Byte offset of the first invalid UTF-8 sequence of `text` (overlong forms, surrogates and values past
/// U+10FFFF included), or npos when it is all valid.
std::size_t firstInvalidUtf8(std::string_view text);
/// Appends the UTF-8 encoding of the Unicode scalar value `c`.
void appendUtf8(std::string& out, char32_t c);
/// Encodes UTF-16; a lone surrogate (a text cut inside a pair) becomes U+FFFD, so output is valid UTF-8.
std::string utf16ToUtf8(std::u16string_view text);

} // namespace casework
