#pragma once
// NearMatch: which known name a mistyped one probably meant. Every "did you mean" of the project comes
// from here: the loader's unknown fields, types and ids, the linter's dangling ids (through NameIndex, its
// index over many names), the timeline's unknown verbs.
//
// Contract
// - A name is near when it is at most `budget(length)` edits from the typed one: a letter inserted, left
//   out or replaced, or two neighbours swapped, each one edit (optimal string alignment distance). Names
//   of 6 bytes and more get two edits, shorter ones one (two edits of a three-letter name match anything).
// - Cyrillic letters that look like Latin ones count as those letters, so "FingerprintComparison" typed
//   with a Latin C finds "FingerprintСomparison", and the hint names the letter that differs:
//   `did you mean "FingerprintСomparison" (with a Cyrillic С)?`.
// - Bounded whatever the input: a typed name longer than kLongestName bytes gets no hint (no one types
//   it), and `distance` works in a band of 2 x limit + 1 cells per row with an early exit, so comparing
//   two names costs at most O(kLongestName x kMaxEdits) time, whatever their length.
//
//   NearMatch::suggest("anser", {"answer", "click"})   // "did you mean \"answer\"?"

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

class NearMatch {
public:
    /// The most edits any hint bridges.
    static constexpr std::size_t kMaxEdits = 2;
    /// Typed names longer than this many bytes get no hint.
    static constexpr std::size_t kLongestName = 256;

    /// Edits allowed between a typed name of `length` bytes (folded) and the one it meant.
    static std::size_t budget(std::size_t length) { return length < 6 ? 1 : kMaxEdits; }
    /// Edits from `a` to `b` when at most `limit`, else `limit + 1`. O(|a| x limit) time, O(|b|) memory.
    static std::size_t distance(std::string_view a, std::string_view b, std::size_t limit);

    /// Latin letters for the Cyrillic letters that look like them ("С" -> "C"); other text unchanged.
    static std::string fold(std::string_view text);
    /// The look-alike Cyrillic letters in `text`, as "a Cyrillic С" or "Cyrillic С and В"; empty if none.
    static std::string lookAlikes(std::string_view text);

    /// The candidate nearest to `wrong` within its budget (the first of equals), or null. One banded
    /// comparison per candidate whose length is near enough.
    static const std::string* nearest(std::string_view wrong, const std::vector<std::string>& candidates);
    /// `did you mean "near"?`, saying which look-alike letters tell the two apart when folding is all that
    /// joins them: `(with a Cyrillic С)`, or `(with Latin letters; this one has a Cyrillic С)`.
    static std::string hint(std::string_view wrong, std::string_view near);
    /// The hint for the nearest of `candidates`; empty when none is near.
    static std::string suggest(std::string_view wrong, const std::vector<std::string>& candidates);

    /// `text` as a message quotes it: whole when at most `bytes` long, else its first `bytes` (never
    /// splitting a UTF-8 letter) and "... (N bytes)", so that a 1 MB name does not fill a terminal.
    static std::string shortened(std::string_view text, std::size_t bytes = 80);
};

} // namespace casework
