#include "tool/LineMatch.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

namespace casework {
namespace {

// Below this, two lines are not taken for the same one reworded.
constexpr double kReworded = 0.5;
// A part of a split line (or a line merged into another) has at least this share of its letter pairs in
// the other line, which is in the same dialogue.
constexpr double kContained = 0.5;

using Pairs = std::multiset<std::string>;

// The pairs of neighbouring characters of the text's words, lower case, markup tags left out.
Pairs letterPairs(const std::string& text) {
    std::string bare;
    bool inTag = false;
    for (const char c : text) {
        if (c == '<') inTag = true;
        if (!inTag) bare += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (c == '>') inTag = false;
    }
    Pairs out;
    for (std::size_t k = 0; k + 1 < bare.size(); ++k)
        if (!std::isspace(static_cast<unsigned char>(bare[k])) &&
            !std::isspace(static_cast<unsigned char>(bare[k + 1])))
            out.insert(bare.substr(k, 2));
    return out;
}

std::size_t shared(const Pairs& a, const Pairs& b) {
    std::size_t n = 0;
    for (auto it = a.begin(); it != a.end(); it = a.upper_bound(*it))
        n += std::min(a.count(*it), b.count(*it));
    return n;
}

// The share of `part`'s pairs found in `whole`.
double containedIn(const std::string& part, const std::string& whole) {
    const Pairs p = letterPairs(part);
    return p.empty() ? 0.0
                     : static_cast<double>(shared(p, letterPairs(whole))) / static_cast<double>(p.size());
}

// By the file's name in the game, not its path: the two versions live in two folders.
bool samePlace(const TextLine& a, const TextLine& b) {
    return a.dialog == b.dialog && a.file == b.file;
}

LineChange::Kind fateOf(const TextLine& a, const TextLine& b) {
    if (a.text != b.text) return LineChange::Kind::Reworded;
    return samePlace(a, b) ? LineChange::Kind::Kept : LineChange::Kind::Moved;
}

} // namespace

double textSimilarity(const std::string& a, const std::string& b) {
    if (a == b) return 1.0;
    const Pairs x = letterPairs(a), y = letterPairs(b);
    if (x.empty() || y.empty()) return 0.0;
    return 2.0 * static_cast<double>(shared(x, y)) / static_cast<double>(x.size() + y.size());
}

const char* lineChangeName(LineChange::Kind kind) {
    switch (kind) {
    case LineChange::Kind::Kept:
        return "kept";
    case LineChange::Kind::Moved:
        return "moved";
    case LineChange::Kind::Reworded:
        return "reworded";
    case LineChange::Kind::Added:
        return "added";
    case LineChange::Kind::Removed:
        return "removed";
    case LineChange::Kind::Split:
        return "split";
    case LineChange::Kind::Merged:
        return "merged";
    }
    return "";
}

std::vector<LineChange> matchLines(const std::vector<TextLine>& oldLines,
                                   const std::vector<TextLine>& newLines) {
    std::vector<std::optional<LineChange>> byNew(newLines.size());
    std::vector<bool> oldTaken(oldLines.size(), false);
    // 1. By id: the first old line with the id (a repeated id is a finding of `check --locale`).
    std::map<std::string, std::size_t> oldIds;
    for (std::size_t i = 0; i < oldLines.size(); ++i)
        if (!oldLines[i].id.empty()) oldIds.emplace(oldLines[i].id, i);
    for (std::size_t j = 0; j < newLines.size(); ++j) {
        const auto it = newLines[j].id.empty() ? oldIds.end() : oldIds.find(newLines[j].id);
        if (it == oldIds.end() || oldTaken[it->second]) continue;
        oldTaken[it->second] = true;
        const TextLine& a = oldLines[it->second];
        byNew[j] =
            LineChange{fateOf(a, newLines[j]), it->second, j, true, textSimilarity(a.text, newLines[j].text)};
    }
    // 2. By text, best pairs first, among lines of one kind (a speech never becomes an answer).
    struct Candidate {
        double score;
        std::size_t i, j;
    };
    std::vector<Candidate> candidates;
    for (std::size_t i = 0; i < oldLines.size(); ++i)
        for (std::size_t j = 0; !oldTaken[i] && j < newLines.size(); ++j)
            if (!byNew[j] && oldLines[i].kind == newLines[j].kind)
                if (const double s = textSimilarity(oldLines[i].text, newLines[j].text); s >= kReworded)
                    candidates.push_back({s, i, j});
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.score > b.score; });
    for (const Candidate& c : candidates) {
        if (oldTaken[c.i] || byNew[c.j]) continue;
        oldTaken[c.i] = true;
        const TextLine& a = oldLines[c.i];
        const bool sameId = !a.id.empty() && a.id == newLines[c.j].id;
        byNew[c.j] = LineChange{fateOf(a, newLines[c.j]), c.i, c.j, sameId, c.score};
    }
    // 3. What is left: a new line that is part of a matched old line is its split-off part; an old line that
    // is part of a matched new line was merged into it. Otherwise added and removed.
    std::vector<std::size_t> matchedOld(newLines.size(), oldLines.size());
    std::vector<std::size_t> matchedNew(oldLines.size(), newLines.size());
    for (std::size_t j = 0; j < newLines.size(); ++j)
        if (byNew[j] && byNew[j]->oldLine) {
            matchedOld[j] = *byNew[j]->oldLine;
            matchedNew[*byNew[j]->oldLine] = j;
        }
    for (std::size_t j = 0; j < newLines.size(); ++j) {
        if (byNew[j]) continue;
        byNew[j] = LineChange{LineChange::Kind::Added, std::nullopt, j, false, 0.0};
        // The other part of a split line is a neighbour: the old line's match is in this line's dialogue.
        double best = kContained;
        for (std::size_t i = 0; i < oldLines.size(); ++i) {
            if (matchedNew[i] == newLines.size() || oldLines[i].kind != newLines[j].kind ||
                !samePlace(newLines[matchedNew[i]], newLines[j]))
                continue;
            if (const double part = containedIn(newLines[j].text, oldLines[i].text); part >= best) {
                best = part;
                byNew[j] = LineChange{LineChange::Kind::Split, i, j, false,
                                      textSimilarity(oldLines[i].text, newLines[j].text)};
            }
        }
    }
    std::vector<LineChange> out;
    for (std::optional<LineChange>& c : byNew)
        out.push_back(std::move(*c));
    for (std::size_t i = 0; i < oldLines.size(); ++i) {
        if (oldTaken[i]) continue;
        LineChange gone{LineChange::Kind::Removed, i, std::nullopt, false, 0.0};
        double best = kContained;
        for (std::size_t j = 0; j < newLines.size(); ++j) {
            if (matchedOld[j] == oldLines.size() || oldLines[i].kind != newLines[j].kind ||
                oldLines[i].dialog != newLines[j].dialog || oldLines[i].file != newLines[j].file)
                continue;
            if (const double part = containedIn(oldLines[i].text, newLines[j].text); part >= best) {
                best = part;
                gone = LineChange{LineChange::Kind::Merged, i, j, false,
                                  textSimilarity(oldLines[i].text, newLines[j].text)};
            }
        }
        out.push_back(gone);
    }
    return out;
}

} // namespace casework
