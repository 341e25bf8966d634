// CASEWORK_ASSERT: a checked assertion stops the program naming the invariant; an unchecked one costs
// nothing, not even the evaluation of its condition.
#include "casework/engine/core/Assert.h"

#include <gtest/gtest.h>

namespace casework {
namespace {

int evaluations = 0;
bool counted(bool value) {
    ++evaluations;
    return value;
}

TEST(AssertDeathTest, ABrokenCheckedInvariantAbortsNamingIt) {
    EXPECT_DEATH(CASEWORK_ASSERT_CHECKED(counted(1 + 1 == 3)),
                 "AssertTest.cpp:[0-9]+: invariant broken: counted");
    evaluations = 0;
    CASEWORK_ASSERT_CHECKED(counted(true));
    EXPECT_EQ(evaluations, 1);
}

TEST(Assert, AnUncheckedAssertionDoesNotEvaluateItsCondition) {
    evaluations = 0;
    CASEWORK_ASSERT_UNCHECKED(counted(false));
    EXPECT_EQ(evaluations, 0);
}

} // namespace
} // namespace casework
