#pragma once
// NameIndex: the names of one kind a game defines (dialogue ids, scene names, ...), answering "is it
// defined?" and "which defined name was probably meant?" in time independent of how many names there are,
// so that thousands of dangling ids are reported in linear time.
//
// Near matches are those of NearMatch (within two edits, a swap of neighbours counting as one, look-alike
// Cyrillic letters folded and named in the hint). They are found through deletion neighbourhoods: two
// names within two edits share a string made by deleting at most two bytes from each, so every name is
// indexed under the hashes of those strings and a typed name looks up its own. Names longer than
// kDeepName bytes are indexed with single deletions only (their neighbourhood grows with the square of
// their length): a one-edit typo of one is still found, a two-edit one only when each side's deletion
// meets the other's (a swap, an insertion with a deletion).
//
// Memory: the names, and from the first near-match lookup on, 8 bytes per indexed string (1 + n +
// n(n-1)/2 for a name of n bytes up to kDeepName, 1 + n beyond); a lookup checks at most kCandidates
// names. An index that is only asked contains() never builds the neighbourhoods.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace casework {

class NameIndex {
public:
    /// Names up to this many bytes (folded) are indexed with two deletions.
    static constexpr std::size_t kDeepName = 24;
    /// Names compared with a typed one at most, so a lookup is bounded however the names collide.
    static constexpr std::size_t kCandidates = 256;

    void add(const std::string& name);
    bool contains(std::string_view name) const { return ids_.contains(std::string(name)); }
    bool empty() const { return ids_.empty(); }
    std::size_t size() const { return ids_.size(); }

    /// `did you mean "x"?`, with `(with a Cyrillic С)` when the two differ only by look-alike letters;
    /// empty when nothing is near.
    std::string hint(std::string_view wrong) const;
    /// The nearest defined name (the first added of equals), or empty.
    std::string nearest(std::string_view wrong) const;

private:
    struct Entry {
        std::uint32_t key; ///< hash of a deletion variant of a folded name
        std::uint32_t name;
        bool operator<(const Entry& o) const { return key != o.key ? key < o.key : name < o.name; }
    };
    const std::vector<Entry>& entries() const;

    std::unordered_map<std::string, std::uint32_t> ids_;
    std::vector<const std::string*> order_; // the keys of ids_, in the order added
    // Built on the first near-match lookup after an add: most indexes only answer contains(), and a game
    // adds all its names before it looks any up.
    mutable std::vector<Entry> entries_;
    mutable std::size_t indexed_ = 0; // names in entries_
};

} // namespace casework
