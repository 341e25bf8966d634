// The guided search's corpus: which runs it keeps for their stored numbers.
#include "tool/ExploreSearch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace casework;

// Offered in order to one corpus, each run stores only numbers (it reaches no item): it is kept for a key
// not seen before, a new highest or lowest, or the same one stored sooner, and not for anything within the
// peaks already held.
TEST(ExploreCorpus, KeepsARunForANewPeakOrTheSamePeakStoredSooner) {
    struct Case {
        const char* what;
        ValuePeaks peaks;
        bool kept;
    };
    ExploreCorpus corpus;
    const std::vector<std::string> lines = {"@f10 answer \"A\""};
    for (const Case& c : std::vector<Case>{
             {"a first key", {{"ValueLoveScale", {5, 5, 20, 20}}}, true},
             {"within it", {{"ValueLoveScale", {5, 5, 30, 30}}}, false},
             {"a new highest", {{"ValueLoveScale", {5, 10, 20, 40}}}, true},
             {"that highest later", {{"ValueLoveScale", {5, 10, 20, 50}}}, false},
             {"that highest sooner", {{"ValueLoveScale", {5, 10, 20, 35}}}, true},
             {"a new lowest", {{"ValueLoveScale", {0, 5, 60, 20}}}, true},
             {"another key", {{"ValueLoveScale", {5, 5, 20, 20}}, {"LevelTry", {1, 1, 5, 5}}}, true},
             {"nothing stored", {}, false},
         })
        EXPECT_EQ(corpus.offer({}, c.peaks, lines), c.kept) << c.what;
    EXPECT_EQ(corpus.size(), 5u);
    EXPECT_TRUE(corpus.offer({"scene Case"}, {}, lines)) << "a new item, as before";
}

} // namespace
