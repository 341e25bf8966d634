#pragma once
// Numbers as the tool reads them from timelines and flags: the whole text must be the number, and a
// number must be finite. Range checks that depend on what the number is for stay with the caller, next to
// the message that names the range. And one number as the tool writes it into timelines (tenths()).

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>
#include <version>

namespace casework::number_text {

/// What real() reads where the C++ library has no floating-point std::from_chars (libc++ 13, the one of
/// the WebAssembly toolchain): the same numbers to the same bits. The text is checked against the form
/// from_chars reads ([-]digits[.digits][(e|E)[+|-]digits], a digit before or after the point), which leaves
/// out what strtod would read besides (spaces, '+', hexadecimal, inf, nan); strtod then rounds correctly,
/// as from_chars does. Out of range is what from_chars calls so: a result that rounds to infinity, or to
/// zero from a number that is not zero (a subnormal result is read). errno is not consulted, since C
/// libraries differ on whether a subnormal result sets it. Built and tested on every target
/// (tests/tool/NumberTextTest.cpp compares it with from_chars where that exists).
inline bool realWithoutFromChars(std::string_view text, double& out) {
    std::size_t i = 0, digits = 0;
    bool nonZero = false;
    auto skipDigits = [&](bool mantissa) {
        std::size_t n = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++n)
            nonZero = nonZero || (mantissa && text[i] != '0');
        return n;
    };
    if (i < text.size() && text[i] == '-') ++i;
    digits += skipDigits(true);
    if (i < text.size() && text[i] == '.') {
        ++i;
        digits += skipDigits(true);
    }
    if (digits == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        if (skipDigits(false) == 0) return false;
    }
    if (i != text.size()) return false;
    const std::string terminated(text); // strtod reads up to a NUL, and the view may have none
    const double value = std::strtod(terminated.c_str(), nullptr);
    if (!std::isfinite(value) || (value == 0.0 && nonZero)) return false;
    out = value;
    return true;
}

/// A finite decimal number (no sign other than '-', no spaces); false when `text` is anything else or out
/// of the range of a double.
inline bool real(std::string_view text, double& out) {
#if defined(__cpp_lib_to_chars)
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && p == end && std::isfinite(out);
#else
    return realWithoutFromChars(text, out);
#endif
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

/// `value` with one decimal, the text fmt's "{:.1f}" writes (a position in a timeline the tool writes), at
/// a small part of its cost: a float times ten is exact in a double, so rounding that to a whole number
/// (ties to even, as fmt rounds the exact value) gives the tenths. Numbers too big for that, and infinities
/// and NaN, are written by fmt.
inline std::string tenths(float value) {
    const double scaled = static_cast<double>(value) * 10.0;
    if (!(std::fabs(scaled) < 1e15)) return fmt::format("{:.1f}", value);
    const auto n = static_cast<long long>(std::fabs(std::nearbyint(scaled)));
    std::string out = std::signbit(value) ? "-" : "";
    out += std::to_string(n / 10);
    out += '.';
    out += static_cast<char>('0' + n % 10);
    return out;
}

} // namespace casework::number_text
