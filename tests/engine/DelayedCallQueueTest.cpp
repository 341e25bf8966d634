// The delayed-call queue hands calls out earliest due first, then in scheduling order, however they arrive
// and whatever is dropped meanwhile: checked against a sorted list on a seeded mix of in-order and
// out-of-order calls, taken and dropped between arrivals.
#include "casework/engine/core/DelayedCallQueue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace casework {
namespace {

bool firesBefore(const DelayedCall& a, const DelayedCall& b) {
    return a.due != b.due ? a.due < b.due : a.order < b.order;
}

TEST(DelayedCallQueue, TakesCallsByDueTimeThenOrderAgainstASortedList) {
    std::mt19937 random(7);
    DelayedCallQueue queue;
    std::vector<DelayedCall> expected; // what is in the queue, kept sorted
    std::uint64_t order = 0;
    double now = 0;
    for (int round = 0; round < 2000; ++round) {
        const int kind = static_cast<int>(random() % 10);
        if (kind < 5) { // mostly in firing order (the same delay from now), sometimes earlier
            now += 0.01 * static_cast<double>(random() % 3);
            const double delay = kind == 0 ? -0.5 : kind == 1 ? 0.001 * (random() % 50) : 1.0;
            const DelayedCall c{nullptr, nullptr, now + delay, ++order};
            queue.push(c);
            expected.insert(std::upper_bound(expected.begin(), expected.end(), c, firesBefore), c);
        } else if (kind < 9 && !expected.empty()) {
            DelayedCall taken{};
            const double due = expected.front().due;
            EXPECT_FALSE(queue.takeDue(std::nextafter(due, -1e9), taken)) << "round " << round;
            ASSERT_TRUE(queue.takeDue(due, taken));
            EXPECT_EQ(taken.order, expected.front().order) << "round " << round;
            expected.erase(expected.begin());
        } else if (kind == 9) {
            auto drop = [](const DelayedCall& c) { return c.order % 7 == 0; };
            queue.dropIf(drop);
            std::erase_if(expected, drop);
        }
    }
    DelayedCall taken{};
    for (; !expected.empty(); expected.erase(expected.begin())) {
        ASSERT_TRUE(queue.takeDue(1e9, taken));
        EXPECT_EQ(taken.order, expected.front().order);
    }
    EXPECT_FALSE(queue.takeDue(1e9, taken));
}

} // namespace
} // namespace casework
