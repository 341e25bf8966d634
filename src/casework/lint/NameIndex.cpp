#include "casework/lint/NameIndex.h"

#include "casework/engine/core/NearMatch.h"

#include <algorithm>
#include <functional>
#include <unordered_set>

namespace casework {
namespace {

std::uint32_t keyOf(std::string_view variant) {
    const std::uint64_t h = std::hash<std::string_view>()(variant);
    return static_cast<std::uint32_t>(h ^ (h >> 32));
}

// The keys of `folded` and of every string made from it by deleting one byte, or up to two when `deep`;
// each once, those of fewer deletions first (a lookup that reaches its bound has seen the nearest).
std::vector<std::uint32_t> keysOf(const std::string& folded, bool deep) {
    std::vector<std::uint32_t> out{keyOf(folded)};
    std::string once, twice;
    for (std::size_t i = 0; i < folded.size(); ++i)
        out.push_back(keyOf(folded.substr(0, i) + folded.substr(i + 1)));
    for (std::size_t i = 0; deep && i < folded.size(); ++i) {
        once = folded.substr(0, i) + folded.substr(i + 1);
        // Deleting i then a later position: each pair of positions once.
        for (std::size_t j = i; j < once.size(); ++j) {
            twice.assign(once, 0, j);
            twice.append(once, j + 1);
            out.push_back(keyOf(twice));
        }
    }
    std::unordered_set<std::uint32_t> seen;
    out.erase(std::remove_if(out.begin(), out.end(), [&](std::uint32_t k) { return !seen.insert(k).second; }),
              out.end());
    return out;
}

} // namespace

void NameIndex::add(const std::string& name) {
    const auto [it, fresh] = ids_.emplace(name, static_cast<std::uint32_t>(order_.size()));
    if (fresh) order_.push_back(&it->first);
}

const std::vector<NameIndex::Entry>& NameIndex::entries() const {
    if (indexed_ == order_.size()) return entries_;
    for (; indexed_ < order_.size(); ++indexed_) {
        const std::string& name = *order_[indexed_];
        // No typed name a hint is given for (NearMatch::kLongestName) comes near a longer one.
        if (name.size() > NearMatch::kLongestName + NearMatch::kMaxEdits) continue;
        const std::string folded = NearMatch::fold(name);
        for (std::uint32_t key : keysOf(folded, folded.size() <= kDeepName))
            entries_.push_back({key, static_cast<std::uint32_t>(indexed_)});
    }
    std::sort(entries_.begin(), entries_.end());
    entries_.shrink_to_fit();
    return entries_;
}

std::string NameIndex::nearest(std::string_view wrong) const {
    if (wrong.size() > NearMatch::kLongestName) return {};
    const std::string folded = NearMatch::fold(wrong);
    const std::size_t limit = NearMatch::budget(folded.size());
    // Deep on this side too when the name may meet one indexed deep (at most kDeepName + 2 bytes).
    const std::vector<std::uint32_t> keys = keysOf(folded, folded.size() <= kDeepName + NearMatch::kMaxEdits);
    const std::vector<Entry>& all = entries();
    std::vector<std::uint32_t> seen;
    std::uint32_t best = 0;
    std::size_t bestDistance = limit + 1;
    for (std::uint32_t key : keys) {
        const auto from = std::lower_bound(all.begin(), all.end(), Entry{key, 0});
        for (auto e = from; e != all.end() && e->key == key; ++e) {
            if (std::find(seen.begin(), seen.end(), e->name) != seen.end()) continue;
            if (seen.size() == kCandidates) break;
            seen.push_back(e->name);
            const std::string& candidate = *order_[e->name];
            if (candidate == wrong) continue;
            const std::size_t d = NearMatch::distance(folded, NearMatch::fold(candidate), limit);
            if (d < bestDistance || (d == bestDistance && e->name < best)) {
                bestDistance = d;
                best = e->name;
            }
        }
    }
    return bestDistance > limit ? std::string() : *order_[best];
}

std::string NameIndex::hint(std::string_view wrong) const {
    const std::string near = nearest(wrong);
    return near.empty() ? std::string() : NearMatch::hint(wrong, near);
}

} // namespace casework
