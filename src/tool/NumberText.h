#pragma once
// Numbers as the tool reads them from timelines and flags: the whole text must be the number, and a
// number must be finite. Range checks that depend on what the number is for stay with the caller, next to
// the message that names the range.

#include <charconv>
#include <cmath>
#include <string_view>

namespace casework::number_text {

/// A finite decimal number (no sign other than '-', no spaces); false when `text` is anything else or out
/// of the range of a double.
inline bool real(std::string_view text, double& out) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
}

/// A whole number within the range of a long long; false for anything else.
inline bool integer(std::string_view text, long long& out) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end;
}

/// A whole number from 0 to 2^64 - 1, digits only (no sign, no spaces); false for anything else, a
/// negative number or one past the range included (never wrapped around).
inline bool unsignedInteger(std::string_view text, unsigned long long& out) {
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return !text.empty() && text.front() != '-' && ec == std::errc() && p == end;
}

} // namespace casework::number_text
