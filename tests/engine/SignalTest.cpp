// Signal: subscription identity, most-recent unsubscription and what a raise sees of changes made during it.
#include "casework/engine/core/Signal.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace casework {
namespace {

using ::testing::ElementsAreArray;

// Checks which handlers a Signal calls, and in what order, when subscriptions change between
// raises or in the middle of one. Handlers append their name and argument to the shared calls log,
// so order and values are read off one list; being global, the log is cleared at the start of each
// test that uses it and again between raises compared separately. The parameterised suite gives
// each case fresh handlers and compares two raises. The last test reads the Recorder journal
// instead, because there a World decides when the subscriber goes away.
std::vector<std::string> calls;

struct Handler {
    std::string name;
    std::function<void(Handler&)> during;
    void Run(int v) {
        calls.push_back(name + std::to_string(v));
        // Runs after the entry is logged, so whatever the hook causes follows the call that caused
        // it: a nested raise(9) gives "a1" before "a9".
        if (during) during(*this);
    }
    void Other(int v) { calls.push_back(name + "other" + std::to_string(v)); }
    // Takes a pointer ahead of the signal's own argument, for a subscription that binds &record
    // when it is made.
    void Tagged(int* record, int v) { calls.push_back(name + "tagged" + std::to_string(v + *record)); }
};

TEST(Signal, RaiseWithoutSubscribersDoesNothingAndSameHandlerMayBeSubscribedTwice) {
    calls.clear();
    Signal<int> s;
    s.raise(1);
    Handler a{"a"};
    s.subscribe<&Handler::Run>(&a);
    s.subscribe<&Handler::Run>(&a);
    // Each subscription is an entry of its own, so the same pair subscribed twice is called twice.
    s.raise(2);
    EXPECT_THAT(calls, ElementsAreArray({"a2", "a2"}));
    // Takes away one of the two equal entries and not both, which is why the size goes from 2 to
    // 1.
    EXPECT_TRUE(s.unsubscribe<&Handler::Run>(&a));
    EXPECT_EQ(s.size(), 1u);
    EXPECT_FALSE(
        s.unsubscribe<&Handler::Other>(&a)); // another operation of the same instance is another handler
}

TEST(Signal, UnsubscribeRemovesTheMostRecentMatchingSubscription) {
    calls.clear();
    Signal<int> s;
    Handler a{"a"}, b{"b"};
    s.subscribe<&Handler::Run>(&a);
    s.subscribe<&Handler::Run>(&b);
    s.subscribe<&Handler::Run>(&a);
    // The entries are a, b, a, and the third one goes. Dropping the first instead would leave b, a
    // and log "b1" before "a1".
    s.unsubscribe<&Handler::Run>(&a);
    s.raise(1);
    EXPECT_THAT(calls, ElementsAreArray({"a1", "b1"})); // the first "a" stays, before "b"
}

TEST(Signal, UnsubscribeAllRemovesEveryHandlerOfOneInstanceOnly) {
    calls.clear();
    Signal<int> s;
    Handler a{"a"}, b{"b"};
    int record = 0;
    s.subscribe<&Handler::Run>(&a);
    s.subscribe<&Handler::Run>(&b);
    s.subscribe<&Handler::Other>(&a);
    s.subscribe<&Handler::Run>(&a);
    s.subscribe<&Handler::Tagged>(&a, &record);
    // Matching is by instance alone: both Run entries, Other and Tagged with its bound pointer
    // make 4.
    EXPECT_EQ(s.unsubscribeAll(&a), 4u);
    // The result is the number of entries removed, so a repeat call reports 0 and leaves b in
    // place.
    EXPECT_EQ(s.unsubscribeAll(&a), 0u);
    s.raise(1);
    EXPECT_THAT(calls, ElementsAreArray({"b1"}));
}

TEST(Signal, UnsubscribeAllDuringARaiseTakesEffectFromTheNextRaise) {
    calls.clear();
    Signal<int> s;
    Handler a{"a"}, b{"b"};
    // Has to be b that is subscribed first: a's two entries are then still waiting in the running
    // raise when they are removed.
    b.during = [&s, &a](Handler&) { s.unsubscribeAll(&a); };
    s.subscribe<&Handler::Run>(&b);
    s.subscribe<&Handler::Run>(&a);
    s.subscribe<&Handler::Other>(&a);
    s.raise(1);
    EXPECT_THAT(calls, ElementsAreArray({"b1", "a1", "aother1"})) << "removed during the raise: still called";
    calls.clear();
    // The hook of b is still set, so unsubscribeAll runs again here, this time with no entry of a
    // to find.
    s.raise(2);
    EXPECT_THAT(calls, ElementsAreArray({"b2"}));
    EXPECT_EQ(s.size(), 1u);
}

// What one raise calls when its handlers change the subscriptions while it runs.
struct DuringRaiseCase {
    const char* what;
    // Subscribes the handlers and sets their hooks. The hooks keep references to the signal and
    // handlers, which are locals of the test body and outlive both raises.
    std::function<void(Signal<int>&, Handler& a, Handler& b, Handler& c)> setup;
    // Log of raise(1), including the calls of any raise nested in it.
    std::vector<std::string> firstRaise;
    // Log of raise(2), made after all hooks are cleared.
    std::vector<std::string> secondRaise;
};
// gtest finds this by argument-dependent lookup and prints the description where it would
// otherwise dump the bytes of the struct.
void PrintTo(const DuringRaiseCase& c, std::ostream* out) {
    *out << c.what;
}

class SignalDuringRaise : public ::testing::TestWithParam<DuringRaiseCase> {};

TEST_P(SignalDuringRaise, SeesTheSubscriptionsAsTheyWereWhenItBegan) {
    calls.clear();
    Signal<int> s;
    Handler a{"a"}, b{"b"}, c{"c"};
    GetParam().setup(s, a, b, c);
    s.raise(1);
    EXPECT_THAT(calls, ElementsAreArray(GetParam().firstRaise)) << GetParam().what;
    calls.clear();
    // With the hooks off, the second raise shows just the subscriptions that the first one left
    // behind.
    a.during = b.during = c.during = nullptr;
    s.raise(2);
    EXPECT_THAT(calls, ElementsAreArray(GetParam().secondRaise)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Table, SignalDuringRaise,
    ::testing::Values(DuringRaiseCase{"a handler removes itself",
                                      [](Signal<int>& s, Handler& a, Handler& b, Handler&) {
                                          a.during = [&s](Handler& self) {
                                              // Erasing from the list being walked could move b
                                              // into the place of a and skip it; the expected "b1"
                                              // rules that out.
                                              s.unsubscribe<&Handler::Run>(&self);
                                          };
                                          s.subscribe<&Handler::Run>(&a);
                                          s.subscribe<&Handler::Run>(&b);
                                      },
                                      {"a1", "b1"},
                                      {"b2"}},
                      DuringRaiseCase{"a handler removes a later one, which is still called by this raise",
                                      [](Signal<int>& s, Handler& a, Handler& b, Handler&) {
                                          // When this runs b has not been called yet, so "b1" can
                                          // come only from the subscriptions held when the raise
                                          // began.
                                          a.during = [&s, &b](Handler&) { s.unsubscribe<&Handler::Run>(&b); };
                                          s.subscribe<&Handler::Run>(&a);
                                          s.subscribe<&Handler::Run>(&b);
                                      },
                                      {"a1", "b1"},
                                      {"a2"}},
                      DuringRaiseCase{"a handler adds another, which only the next raise calls",
                                      [](Signal<int>& s, Handler& a, Handler&, Handler& c) {
                                          a.during = [&s, &c](Handler& self) {
                                              // The log must lack "c1", though c is subscribed
                                              // before the raise has finished.
                                              s.subscribe<&Handler::Run>(&c);
                                              self.during = nullptr;
                                          };
                                          s.subscribe<&Handler::Run>(&a);
                                      },
                                      {"a1"},
                                      {"a2", "c2"}},
                      DuringRaiseCase{"a nested raise calls what was added before it began",
                                      [](Signal<int>& s, Handler& a, Handler& b, Handler& c) {
                                          a.during = [&s, &c](Handler& self) {
                                              self.during = nullptr;
                                              // Comes before the nested raise, which therefore
                                              // reaches c and logs "c9". The outer raise began
                                              // without c, so it carries on with "b1" and stops
                                              // there.
                                              s.subscribe<&Handler::Run>(&c);
                                              s.raise(9);
                                          };
                                          s.subscribe<&Handler::Run>(&a);
                                          s.subscribe<&Handler::Run>(&b);
                                      },
                                      {"a1", "a9", "b9", "c9", "b1"},
                                      {"a2", "b2", "c2"}}));

TEST(Signal, HandlerThatDestroysItsOwnTargetIsStillCalledUntilTheDestructionTakesEffect) {
    World world;
    test::journal().clear();
    auto& target = *world.createObject("T").add<test::Recorder>();
    auto& other = *world.createObject("O").add<test::Recorder>();
    Signal<> s;
    s.subscribe<&test::Recorder::Poke>(&target);
    s.subscribe<&test::Recorder::Poke>(&other);
    // Drops whatever creating the two components logged, so that the expected list starts with the
    // frame.
    test::journal().clear();
    target.onFrameHook = [&](test::Recorder& self) {
        self.onFrameHook = nullptr;
        // Takes effect only once the frame's callbacks are done: "O.onFrame" stands before
        // "T.onDisable" and "T.onDestroy" in the expected journal.
        world.destroy(self.object());
        s.raise(); // destroyed at the end of the frame: still called now
    };
    world.frame(0.02f);
    s.raise(); // now gone: its subscription is skipped, the other one runs
    EXPECT_THAT(test::journal(),
                ElementsAreArray({"T.onStart", "O.onStart", "T.onFixedStep", "O.onFixedStep", "T.onFrame",
                                  "T.Poke", "O.Poke", "O.onFrame", "T.onDisable", "T.onDestroy", "O.Poke"}));
}

} // namespace
} // namespace casework
