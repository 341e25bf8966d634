// The guided search's corpus: which runs it keeps for their stored numbers, and how it climbs from them.
#include "tool/ExploreSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace casework;

// Offered in order to one corpus, each run stores only numbers (it reaches no item): it is kept for a key
// not seen before, a new highest or lowest, or the same one stored sooner, and not for anything within the
// peaks already held. Such runs are champions, not entries: a mutated run from one keeps its lines up to
// the frame that stored the peak.
TEST(ExploreCorpus, KeepsARunForANewPeakOrTheSamePeakStoredSoonerAndClimbsFromIt) {
    struct Case {
        const char* what;
        ValuePeaks peaks;
        bool kept;
    };
    ExploreCorpus corpus;
    const std::vector<std::string> lines = {"@f10 answer \"A\"", "@f20 answer \"B\"", "@f30 answer \"C\"",
                                            "@f40 answer \"D\""};
    for (const Case& c : std::vector<Case>{
             {"a first key", {{"ValueLoveScale", {5, 5, 20, 20}}}, true},
             {"within it", {{"ValueLoveScale", {5, 5, 30, 30}}}, false},
             {"a new highest", {{"ValueLoveScale", {5, 10, 20, 40}}}, true},
             {"that highest later", {{"ValueLoveScale", {5, 10, 20, 50}}}, false},
             {"that highest sooner", {{"ValueLoveScale", {5, 10, 20, 20}}}, true},
             {"nothing stored", {}, false},
         })
        EXPECT_EQ(corpus.offer({}, c.peaks, lines), c.kept) << c.what;
    EXPECT_EQ(corpus.size(), 0u) << "champions are not entries";

    // Both champions stored their peak at f20: every climb keeps the first two lines.
    int climbs = 0;
    for (std::uint64_t seed = 0; seed < 64; ++seed) {
        const std::vector<std::string> prefix = corpus.prefixFor(seed);
        if (prefix.empty()) continue;
        ++climbs;
        ASSERT_GE(prefix.size(), 2u) << seed;
        EXPECT_EQ(std::vector<std::string>(prefix.begin(), prefix.begin() + 2),
                  std::vector<std::string>(lines.begin(), lines.begin() + 2))
            << seed;
    }
    EXPECT_GT(climbs, 32) << "three runs in four start from the corpus";
    EXPECT_TRUE(corpus.offer({"scene Case"}, {}, lines)) << "a new item, as before";
    EXPECT_EQ(corpus.size(), 1u);
}

} // namespace
