#include "tool/ExploreSearch.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

namespace casework {
namespace {

constexpr std::uint64_t kRetime = 30; // a retimed line moves by up to this many frames either way

// splitmix64, as the bot draws.
class Draw {
public:
    explicit Draw(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        return z ^ (z >> 31);
    }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

private:
    std::uint64_t state_;
};

std::string actionOf(const std::string& line) {
    const std::size_t space = line.find(' ');
    return space == std::string::npos ? std::string() : line.substr(space + 1);
}

// A line a timeline may be cut before: not the middle of a stroke, whose finger would stay down.
bool cutBefore(const std::string& line) {
    const std::string action = actionOf(line);
    return action.rfind("touch move", 0) != 0 && action.rfind("touch up", 0) != 0;
}

// Where to cut `lines`: before an answer half the time when there is one, else anywhere a cut may go
// (lines.size(): after the last line).
std::size_t cutPoint(const std::vector<std::string>& lines, Draw& draw) {
    std::vector<std::size_t> answers, any;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!cutBefore(lines[i])) continue;
        any.push_back(i);
        if (actionOf(lines[i]).rfind("answer ", 0) == 0) answers.push_back(i);
    }
    any.push_back(lines.size());
    if (!answers.empty() && draw.below(2) == 0) return answers[draw.below(answers.size())];
    return any[draw.below(any.size())];
}

} // namespace

std::uint64_t actionFrame(const std::string& line) {
    std::uint64_t frame = 0;
    if (line.rfind("@f", 0) == 0) std::from_chars(line.data() + 2, line.data() + line.size(), frame);
    return frame;
}

bool ExploreCorpus::offer(const std::vector<std::string>& covered, const ValuePeaks& peaks,
                          const std::vector<std::string>& lines) {
    bool fresh = false;
    for (const std::string& item : covered)
        fresh = covered_.insert(item).second || fresh;
    if (fresh) entries_.push_back(lines);
    bool rose = false;
    for (const auto& [key, peak] : peaks) {
        const auto [known, first] = peaks_.try_emplace(key);
        Peak& p = known->second;
        // The same peak stored sooner is progress too: a climb keeps fewer lines before it, so more of
        // the run is left to change (a peak met on a last answer leaves none).
        if (first || peak.low < p.value.low || (peak.low == p.value.low && peak.lowAt < p.low.frame)) {
            p.value.low = peak.low;
            p.low = {lines, peak.lowAt};
            rose = true;
        }
        if (first || peak.high > p.value.high || (peak.high == p.value.high && peak.highAt < p.high.frame)) {
            p.value.high = peak.high;
            p.high = {lines, peak.highAt};
            rose = true;
        }
    }
    if (rose) {
        champions_.clear();
        for (const auto& [key, p] : peaks_) {
            champions_.push_back(&p.low);
            champions_.push_back(&p.high);
        }
    }
    return fresh || rose;
}

std::vector<std::string> ExploreCorpus::climb(const Champion& champion, std::uint64_t seed) const {
    Draw draw(seed ^ 0xc2b2ae3d27d4eb4full);
    const std::vector<std::string>& entry = champion.lines;
    std::size_t from = 0;
    while (from < entry.size() && actionFrame(entry[from]) <= champion.frame)
        ++from;
    const std::vector<std::string> rest(entry.begin() + static_cast<std::ptrdiff_t>(from), entry.end());
    const std::size_t cut = from + cutPoint(rest, draw);
    return {entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(cut)};
}

std::vector<std::string> ExploreCorpus::prefixFor(std::uint64_t seed) const {
    Draw draw(seed ^ 0x5bd1e9955bd1e995ull);
    // One run in four plays from scratch: the corpus never keeps the search from what a fresh run finds.
    // Whether to climb is drawn apart, so that the other mutations draw as they would without champions.
    Draw climbing(seed ^ 0x27d4eb2f165667c5ull);
    if ((entries_.empty() && champions_.empty()) || draw.below(4) == 0) return {};
    if (!champions_.empty() && (entries_.empty() || climbing.below(2) == 0))
        return climb(*champions_[climbing.below(champions_.size())], seed);
    const std::vector<std::string>& entry = entries_[draw.below(entries_.size())];
    const std::size_t cut = cutPoint(entry, draw);
    std::vector<std::string> out(entry.begin(), entry.begin() + static_cast<std::ptrdiff_t>(cut));
    switch (draw.below(3)) {
    case 0: // extend
        return out;
    case 1: { // splice: the other entry's lines after the cut's frame
        const std::vector<std::string>& other = entries_[draw.below(entries_.size())];
        const std::uint64_t after = out.empty() ? 0 : actionFrame(out.back());
        std::size_t from = 0;
        while (from < other.size() && (actionFrame(other[from]) <= after || !cutBefore(other[from])))
            ++from;
        // Moved to follow the cut with the gap the bot leaves between choices at most: a long wait in
        // the middle would hold the game where the bot would have played on.
        const std::uint64_t to = after + 1 + draw.below(kRetime);
        for (std::size_t i = from; i < other.size(); ++i) {
            const std::uint64_t frame = actionFrame(other[i]) - actionFrame(other[from]) + to;
            out.push_back(fmt::format("@f{} {}", frame, actionOf(other[i])));
        }
        return out;
    }
    default: { // retime the cut line and the rest after it
        out.assign(entry.begin(), entry.end());
        const auto shift =
            static_cast<std::int64_t>(draw.below(2 * kRetime + 1)) - static_cast<std::int64_t>(kRetime);
        const std::uint64_t floor = cut == 0 ? 1 : actionFrame(entry[cut - 1]);
        for (std::size_t i = cut; i < out.size(); ++i) {
            const auto moved = static_cast<std::int64_t>(actionFrame(out[i])) + shift;
            const auto frame =
                static_cast<std::uint64_t>(std::max<std::int64_t>(moved, static_cast<std::int64_t>(floor)));
            out[i] = fmt::format("@f{} {}", frame, actionOf(out[i]));
        }
        return out;
    }
    }
}

} // namespace casework
