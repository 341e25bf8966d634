/*
 * Matches a mistyped name to a defined one without comparing it with the whole list. add() files a
 * name under its folded spelling and under that spelling with one byte removed; nearest() builds
 * the same keys for the typed name, so names that share a key become candidates, and
 * editDistance() ranks them. hint() turns the winner into a question and uses fold() and
 * lookAlikes() to say when the difference lies in the alphabet.
 */
#include "casework/lint/NameIndex.h"

#include <algorithm>

namespace casework {
namespace {

// Cyrillic letters (UTF-8) and the Latin letters they are mistaken for.
struct LookAlike {
    const char* cyrillic;
    char latin;
};
constexpr LookAlike kLookAlikes[] = {
    {"А", 'A'}, {"В", 'B'}, {"Е", 'E'}, {"К", 'K'}, {"М", 'M'}, {"Н", 'H'}, {"О", 'O'},
    {"Р", 'P'}, {"С", 'C'}, {"Т", 'T'}, {"Х", 'X'}, {"а", 'a'}, {"е", 'e'}, {"о", 'o'},
    {"р", 'p'}, {"с", 'c'}, {"у", 'y'}, {"х", 'x'}, {"і", 'i'}, {"ј", 'j'}, {"ѕ", 's'},
};

const LookAlike* lookAlikeAt(std::string_view text, std::size_t i) {
    for (const LookAlike& l : kLookAlikes) {
        const std::string_view c(l.cyrillic);
        if (text.substr(i, c.size()) == c) return &l;
    }
    return nullptr;
}

// Edits between two names, a swap of neighbouring letters counting as one ("aks" -> "ask").
std::size_t editDistance(std::string_view a, std::string_view b) {
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The cheapest of dropping a letter of a, adding a letter of b, or replacing one,
            // which is free when they are equal.
            d[i][j] = std::min(
                {d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] == b[j - 1] ? 0 : 1)});
            // For "aks" and "ask" the last two letters cross, so the cell takes d[1][1] + 1 = 1
            // instead of the 2 that two replacements cost.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

// The key itself and every string with one byte left out.
template <class F>
void forEachNeighbour(const std::string& key, F&& f) {
    f(key);
    for (std::size_t i = 0; i < key.size(); ++i)
        f(key.substr(0, i) + key.substr(i + 1));
}

} // namespace

std::string NameIndex::fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (const LookAlike* l = lookAlikeAt(text, i)) {
            out += l->latin;
            i += std::string_view(l->cyrillic).size();
        } else {
            out += text[i++];
        }
    }
    return out;
}

std::string NameIndex::lookAlikes(std::string_view text) {
    std::vector<std::string> found;
    // Stepping by single bytes is enough, since a UTF-8 letter cannot match from its middle.
    for (std::size_t i = 0; i < text.size(); ++i)
        if (const LookAlike* l = lookAlikeAt(text, i))
            if (std::find(found.begin(), found.end(), l->cyrillic) == found.end())
                found.push_back(l->cyrillic);
    if (found.empty()) return {};
    if (found.size() == 1) return "a Cyrillic " + found[0];
    std::string out = "Cyrillic " + found[0];
    for (std::size_t i = 1; i < found.size(); ++i)
        out += (i + 1 == found.size() ? " and " : ", ") + found[i];
    return out;
}

void NameIndex::add(const std::string& name) {
    if (!names_.insert(name).second) return;
    const std::size_t index = order_.size();
    order_.push_back(name);
    forEachNeighbour(fold(name), [&](const std::string& key) {
        std::vector<std::size_t>& slot = neighbours_[key];
        // A doubled letter gives the same key twice ("aab" gives "ab" twice); indices only grow,
        // so a repeat of this name is at the back.
        if (slot.empty() || slot.back() != index) slot.push_back(index);
    });
}

std::string NameIndex::nearest(std::string_view wrong) const {
    const std::string folded = fold(wrong);
    // One edit for folded names of up to 5 bytes, two from 6 on: 4 / 3 = 1 and 6 / 3 = 2, while 2
    // / 3 = 0 is raised to 1.
    const std::size_t limit = std::max<std::size_t>(1, std::min<std::size_t>(2, folded.size() / 3));
    std::size_t best = std::string::npos, bestDistance = limit + 1;
    // A few candidates per neighbour are enough: the neighbourhoods of one typed name are small.
    constexpr std::size_t kPerKey = 8;
    forEachNeighbour(folded, [&](const std::string& key) {
        auto it = neighbours_.find(key);
        if (it == neighbours_.end()) return;
        for (std::size_t k = 0; k < it->second.size() && k < kPerKey; ++k) {
            const std::size_t i = it->second[k];
            // A shared key only suggests closeness, so the real distance is measured, on folded
            // names so that look-alike letters cost nothing.
            const std::size_t d = editDistance(folded, fold(order_[i]));
            if (d < bestDistance || (d == bestDistance && i < best)) {
                bestDistance = d;
                best = i;
            }
        }
    });
    return best == std::string::npos ? std::string() : order_[best];
}

std::string NameIndex::hint(std::string_view wrong) const {
    const std::string near = nearest(wrong);
    if (near.empty()) return {};
    std::string out = "did you mean \"" + near + "\"";
    // Equal after folding means that just the alphabet differs. The defined name's Cyrillic
    // letters are named first, the typed one's only if the defined name has none.
    if (fold(near) == fold(wrong)) {
        if (const std::string letters = lookAlikes(near); !letters.empty())
            out += " (with " + letters + ")";
        else if (const std::string typed = lookAlikes(wrong); !typed.empty())
            out += " (with Latin letters; this one has " + typed + ")";
    }
    return out + "?";
}

} // namespace casework
