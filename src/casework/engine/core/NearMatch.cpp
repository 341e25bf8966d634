/*
 * Finds which of a list of known names a mistyped one is closest to and words the result as a
 * question. Both sides are first folded, so that look-alike letters cost no edits, then compared
 * by a bounded edit distance whose limit tightens as better candidates turn up. The wording step
 * folds the two original names again to tell a pure look-alike mix-up from an ordinary typo. The
 * functions keep no state between calls; the letter table is constant.
 */
#include "casework/engine/core/NearMatch.h"

#include <fmt/format.h>

#include <algorithm>

namespace casework {
namespace {

// Cyrillic letters (UTF-8) and the Latin letters they are mistaken for.
struct LookAlike {
    std::string_view cyrillic;
    char latin;
};
constexpr LookAlike kLookAlikes[] = {
    {"А", 'A'}, {"В", 'B'}, {"Е", 'E'}, {"К", 'K'}, {"М", 'M'}, {"Н", 'H'}, {"О", 'O'},
    {"Р", 'P'}, {"С", 'C'}, {"Т", 'T'}, {"Х", 'X'}, {"а", 'a'}, {"е", 'e'}, {"о", 'o'},
    {"р", 'p'}, {"с", 'c'}, {"у", 'y'}, {"х", 'x'}, {"і", 'i'}, {"ј", 'j'}, {"ѕ", 's'},
};

const LookAlike* lookAlikeAt(std::string_view text, std::size_t i) {
    // Every look-alike is a two-byte letter starting 0xD0 or 0xD1: most bytes are ruled out at once.
    const auto lead = static_cast<unsigned char>(text[i]);
    // The caller keeps i below text.size(). A lead byte cut off at the end of the text matches
    // nothing, because substr then yields one byte.
    if (lead != 0xD0 && lead != 0xD1) return nullptr;
    for (const LookAlike& l : kLookAlikes)
        if (text.substr(i, l.cyrillic.size()) == l.cyrillic) return &l;
    return nullptr;
}

std::size_t gap(std::size_t a, std::size_t b) {
    return a > b ? a - b : b - a;
}

} // namespace

std::size_t NearMatch::distance(std::string_view a, std::string_view b, std::size_t limit) {
    const std::size_t over = limit + 1;
    // Each length difference costs at least one edit. This check also keeps lo within b.size() in
    // the rows below.
    if (gap(a.size(), b.size()) > limit) return over;
    // Three rows of the table (two back, for a swap), each computed only in the band |i - j| <= limit;
    // the cell just past each end of a band is kept at `over`, so that the next row reads no stale value.
    const std::size_t width = b.size() + 2;
    std::vector<std::size_t> cells(3 * width, over);
    std::size_t* back = cells.data();
    std::size_t* prev = back + width;
    std::size_t* row = prev + width;
    for (std::size_t j = 0; j <= std::min(b.size(), limit); ++j)
        prev[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // With limit 2, i = 5 and a 6-byte b, the band is columns 3 to 6.
        const std::size_t lo = i > limit ? i - limit : 0, hi = std::min(b.size(), i + limit);
        if (lo > 0) row[lo - 1] = over;
        row[hi + 1] = over;
        std::size_t best = over;
        for (std::size_t j = lo; j <= hi; ++j) {
            std::size_t d =
                j == 0
                    ? i
                    : std::min({prev[j] + 1, row[j - 1] + 1, prev[j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // Two swapped neighbours cost one edit from two rows back: "ab" against "ba" gives
            // back[0] + 1 = 1, where two replacements would give 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d = std::min(d, back[j - 2] + 1);
            row[j] = std::min(d, over);
            best = std::min(best, row[j]);
        }
        // Later rows cannot get back under the limit: a swap reaches past this row, but the row
        // before it holds at least `limit`, and the swap adds one.
        if (best == over) return over;
        // Rotates the rows: the finished one becomes prev, and the oldest is overwritten next. An
        // empty `a` skips the loop, leaving row 0 as the answer.
        std::swap(back, prev);
        std::swap(prev, row);
    }
    return prev[b.size()];
}

std::string NearMatch::fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const LookAlike* l = lookAlikeAt(text, i)) {
            out += l->latin;
            i += l->cyrillic.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string NearMatch::lookAlikes(std::string_view text) {
    std::vector<std::string_view> found;
    // Stepping by single bytes is enough, since the second byte of a UTF-8 letter is never 0xD0 or
    // 0xD1.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (const LookAlike* l = lookAlikeAt(text, i))
            if (std::find(found.begin(), found.end(), l->cyrillic) == found.end())
                found.push_back(l->cyrillic);
    if (found.empty()) return {};
    if (found.size() == 1) return fmt::format("a Cyrillic {}", found[0]);
    std::string out = fmt::format("Cyrillic {}", found[0]);
    for (std::size_t i = 1; i < found.size(); ++i)
        out += fmt::format("{}{}", i + 1 == found.size() ? " and " : ", ", found[i]);
    return out;
}

// The result points into `candidates`, so it is valid only while that vector is unchanged.
const std::string* NearMatch::nearest(std::string_view wrong, const std::vector<std::string>& candidates) {
    if (wrong.size() > kLongestName) return nullptr;
    const std::string folded = fold(wrong);
    const std::size_t limit = budget(folded.size());
    const std::string* best = nullptr;
    std::size_t bestDistance = limit + 1;
    for (const std::string& c : candidates) {
        // A folded name is at most as long as the name: what is too long even before folding cannot be near.
        if (c.size() + limit < folded.size() || c == wrong) continue;
        // Only a strictly better distance is of use, so the limit shrinks with each find and the
        // first of equals stays. It cannot wrap below zero, as a distance of 0 ends the loop.
        const std::size_t d = distance(folded, fold(c), bestDistance - 1);
        if (d < bestDistance) {
            bestDistance = d;
            best = &c;
            if (d == 0) break;
        }
    }
    return best;
}

std::string NearMatch::hint(std::string_view wrong, std::string_view near) {
    std::string out = fmt::format("did you mean \"{}\"", shortened(near));
    if (fold(near) == fold(wrong)) {
        if (const std::string letters = lookAlikes(near); !letters.empty())
            out += " (with " + letters + ")";
        else if (const std::string typed = lookAlikes(wrong); !typed.empty())
            out += " (with Latin letters; this one has " + typed + ")";
    }
    return out + "?";
}

std::string NearMatch::suggest(std::string_view wrong, const std::vector<std::string>& candidates) {
    const std::string* near = nearest(wrong, candidates);
    return near ? hint(wrong, *near) : std::string();
}

std::string NearMatch::shortened(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    std::size_t cut = bytes;
    // Backs up over continuation bytes: if a two-byte letter occupies bytes 79 and 80, a cut at 80
    // moves to 79.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return fmt::format("{}... ({} bytes)", text.substr(0, cut), text.size());
}

} // namespace casework
