#pragma once
// NameIndex: the names of one kind a game defines (dialogue ids, scene names, ...), answering "is it
// defined?" and "which defined name was probably meant?" in time independent of how many names there are,
// so that thousands of dangling ids are reported in linear time.
//
// Near matches are names within two edits of a typed one (insertions, deletions, substitutions and swaps
// of neighbours; found through single-deletion neighbourhoods). A Cyrillic letter that looks like a Latin
// one counts as that letter, so "LoveCounter" typed with a Latin C finds "LoveСounter", and the hint says
// which letter differs.

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace casework {

class NameIndex {
public:
    void add(const std::string& name);
    bool contains(std::string_view name) const { return names_.contains(std::string(name)); }
    bool empty() const { return names_.empty(); }
    std::size_t size() const { return names_.size(); }

    /// `did you mean "x"?`, with `(with a Cyrillic С)` when the two differ only by look-alike letters;
    /// empty when nothing is near.
    std::string hint(std::string_view wrong) const;
    /// The nearest defined name, or empty.
    std::string nearest(std::string_view wrong) const;

    /// Latin letters for the Cyrillic letters that look like them ("С" -> "C"); other text unchanged.
    static std::string fold(std::string_view text);
    /// The look-alike Cyrillic letters in `text`, as "a Cyrillic С" or "Cyrillic С and В"; empty if none.
    static std::string lookAlikes(std::string_view text);

private:
    std::unordered_set<std::string> names_;
    std::vector<std::string> order_;                                       // first added wins ties
    std::unordered_map<std::string, std::vector<std::size_t>> neighbours_; // folded key or one deletion
};

} // namespace casework
