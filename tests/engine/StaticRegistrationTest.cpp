// Registrations put off until a registry is first used: each runs once, in the order the initializers
// queued it, and one that reaches a registry while the queue runs finds it as the registrations before it
// left it (a type it names is defined there, ahead of that type's own turn, as at start-up before).
#include "casework/engine/core/StaticRegistration.h"
#include "casework/engine/core/TypeBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace casework::test {
namespace {

std::vector<std::string>& ran() {
    static std::vector<std::string> names;
    return names;
}

} // namespace

class QueuedFirst : public SceneScript {
    CASEWORK_TYPE(QueuedFirst, SceneScript)

public:
    static void describe(TypeBuilder<QueuedFirst>&) {}
};
class QueuedSecond : public SceneScript {
    CASEWORK_TYPE(QueuedSecond, SceneScript)

public:
    static void describe(TypeBuilder<QueuedSecond>&) {}
};

namespace {

const StaticRegistration first([] { ran().push_back("first"); });
const StaticRegistration second([] {
    StaticRegistration::runPending(); // a registry looked at from a registration: runs nothing out of turn
    ran().push_back("second after " + std::to_string(ran().size()));
    (void)QueuedSecond::staticType();
});
const StaticRegistration third([] { ran().push_back("third"); });

} // namespace

CASEWORK_REGISTER(QueuedFirst)
CASEWORK_REGISTER(QueuedSecond)

namespace {

TEST(StaticRegistration, RunsEachOnceInQueueOrder) {
    StaticRegistration::runPending();
    StaticRegistration::runPending();
    EXPECT_EQ(ran(), (std::vector<std::string>{"first", "second after 1", "third"}));
}

TEST(StaticRegistration, TypeNamedByAnEarlierRegistrationIsDefinedAtItsTurn) {
    const auto& all = TypeRegistry::instance().all();
    auto at = [&](const TypeInfo& t) {
        return std::find_if(all.begin(), all.end(), [&](const auto& p) { return p.get() == &t; }) -
               all.begin();
    };
    const auto firstAt = at(QueuedFirst::staticType()), secondAt = at(QueuedSecond::staticType());
    ASSERT_LT(firstAt, static_cast<std::ptrdiff_t>(all.size()));
    ASSERT_LT(secondAt, static_cast<std::ptrdiff_t>(all.size()));
    EXPECT_LT(secondAt, firstAt);
    EXPECT_EQ(QueuedFirst::staticType().name, "QueuedFirst");
}

} // namespace
} // namespace casework::test
