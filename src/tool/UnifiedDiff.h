#pragma once
// A unified diff of two lists of lines, limited to the first few hunks (enough to see where a run went
// another way).

#include <string>
#include <vector>

namespace casework {

/// The diff of `expected` (---) against `actual` (+++); empty when they are equal. At most `maxHunks`
/// hunks, with three lines of context. Both lists may be the tails of longer ones that agree on their first
/// `firstLine` lines: hunk headers then count from there.
std::string unifiedDiff(const std::vector<std::string>& expected, const std::vector<std::string>& actual,
                        const std::string& expectedName, const std::string& actualName, int maxHunks = 3,
                        std::size_t firstLine = 0);

} // namespace casework
