// Declared statics: the start value set at once and at every reset, and the inspector entry in order.
#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/Signal.h"
#include "casework/engine/core/World.h"
#include "support/Recorder.h"

#include <gtest/gtest.h>

namespace casework::test {
namespace {

// Declares namespace-scope variables through StaticState and checks that both creating a World and
// calling resetAll bring back their start values. The inspector entry is compared as one JSON
// string, which covers names, values and declaration order at once. The signal has no place in
// that string, so it is checked through empty(), and Probe gives it a subscription to lose.
struct Probe {
    void Hear(int) {}
};

int counter;
float seconds;
std::optional<std::string> target;
Ref<Quiet> holder;
Signal<int> changed;

// Initialised after the variables above, which stand earlier in the same translation unit.
[[maybe_unused]] const StaticState::Statics& statics =
    StaticState::declare("StaticStateProbe")
        .value("counter", counter, 7)
        .value("seconds", seconds, 0.1f)
        .value("target", target, std::nullopt)
        .value("holder", holder, nullptr)
        .value("twice", counter, 7, [](int v) { return v * 2; })
        .cleared(changed);

std::string shown() {
    for (const auto& [name, state] : StaticInspector::describeAll())
        if (name == "StaticStateProbe") return state.dump();
    return "not registered";
}

TEST(StaticState, DeclaredStaticsStartResetAndShowInOrder) {
    World world; // its creation resets every static
    EXPECT_EQ(counter, 7);
    // "twice" shows counter through its lambda: 7 gives 14, and 3 gives 6 further down.
    EXPECT_EQ(shown(), R"({"counter":7,"seconds":0.1,"target":null,"holder":null,"twice":14})");

    counter = 3;
    seconds = 2.5f;
    target = "Level2";
    SceneObject& o = world.createObject("Holder");
    holder = Ref<Quiet>(o.add<Quiet>());
    Probe probe;
    changed.subscribe<&Probe::Hear>(&probe);
    EXPECT_EQ(shown(), R"({"counter":3,"seconds":2.5,"target":"Level2","holder":"Holder#Quiet",)"
                       R"("twice":6})");

    StaticState::resetAll();
    EXPECT_EQ(shown(), R"({"counter":7,"seconds":0.1,"target":null,"holder":null,"twice":14})");
    EXPECT_TRUE(changed.empty());
}

} // namespace
} // namespace casework::test
