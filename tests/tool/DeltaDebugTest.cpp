// Delta debugging keeps exactly the lines a failure needs, in their order, asks no candidate twice, and
// needs far fewer replays than dropping one line per pass would.
#include "tool/DeltaDebug.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

std::vector<std::string> lines(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back("@f" + std::to_string(i + 1) + " tap L" + std::to_string(i));
    return out;
}

bool holds(const std::vector<std::string>& candidate, const std::vector<std::string>& needed) {
    return std::all_of(needed.begin(), needed.end(), [&](const std::string& n) {
        return std::find(candidate.begin(), candidate.end(), n) != candidate.end();
    });
}

TEST(DeltaDebug, KeepsExactlyTheLinesTheFailureNeeds) {
    const std::vector<std::string> input = lines(100);
    struct Case {
        std::vector<std::string> needed;
    };
    for (const Case& c : {Case{{}}, Case{{input[0]}}, Case{{input[99]}},
                          Case{{input[3], input[47], input[98]}}, Case{input}}) {
        std::set<std::vector<std::string>> asked;
        int replays = 0;
        const std::vector<std::string> kept = casework::deltaDebug(input, [&](const std::vector<std::string>&
                                                                                  k) {
            EXPECT_TRUE(asked.insert(k).second) << "asked twice";
            EXPECT_TRUE(std::is_sorted(k.begin(), k.end(), [&](const std::string& a, const std::string& b) {
                return std::find(input.begin(), input.end(), a) < std::find(input.begin(), input.end(), b);
            })) << "out of order";
            ++replays;
            return holds(k, c.needed);
        });
        EXPECT_EQ(kept, c.needed);
        if (c.needed.size() <= 3) {
            EXPECT_LT(replays, 100) << c.needed.size();
        }
    }
}

// A failure that needs two lines together (neither half fails alone) is still shrunk to those two.
TEST(DeltaDebug, ShrinksAFailureThatNeedsLinesFromBothHalves) {
    const std::vector<std::string> input = lines(9);
    const std::vector<std::string> kept = casework::deltaDebug(input, [&](const std::vector<std::string>& k) {
        return holds(k, {input[1], input[7]}) && k.size() < 9;
    });
    EXPECT_EQ(kept, (std::vector<std::string>{input[1], input[7]}));
}

} // namespace
