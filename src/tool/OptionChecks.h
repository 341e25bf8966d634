#pragma once
// Checks for the tool's command-line numbers that CLI11's own validators let through: CLI11 compares a
// number with its range, and NaN compares false with everything, so `--seconds nan` passed every range;
// an unsigned option took `-1` as 2^64 - 1 and a number past 2^64 as the largest one.

#include "tool/NumberText.h"

#include <CLI/CLI.hpp>

#include <string>

namespace casework::option_checks {

/// A finite decimal number (no nan, no inf, nothing after it).
inline const CLI::Validator kFinite(
    [](std::string& text) {
        double value = 0;
        return number_text::real(text, value) ? std::string() : "not a finite number: " + text;
    },
    "NUMBER");

/// A whole number from 0 to 18446744073709551615, as the text says it (never wrapped around).
inline const CLI::Validator kUnsigned64(
    [](std::string& text) {
        unsigned long long value = 0;
        return number_text::unsignedInteger(text, value)
                   ? std::string()
                   : "not a whole number from 0 to 18446744073709551615: " + text;
    },
    "UINT64");

} // namespace casework::option_checks
