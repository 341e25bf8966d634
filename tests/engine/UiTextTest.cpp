// UiText edits in place: what an overwrite writes, what it reports, and how the version counts changes.
#include "casework/engine/ui/UiText.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/core/WorldObserver.h"

#include <gtest/gtest.h>

namespace casework {
namespace {

struct ChangeCounter : WorldObserver {
    int changes = 0;
    void textChanged(const UiText&) override { ++changes; }
};

TEST(UiText, OverwriteKeepsTheLengthReportsOnlyChangesAndCountsThem) {
    World world;
    ChangeCounter seen;
    world.setObserver(&seen);
    auto& t = *world.createObject("T").add<UiText>();
    t.setText(u"abcdef");
    const std::uint64_t start = t.version();
    struct Case {
        std::size_t pos;
        std::u16string_view units;
        std::u16string_view after;
        bool changes;
    };
    const Case cases[] = {
        {1, u"XY", u"aXYdef", true},   {1, u"XY", u"aXYdef", false}, // the same again: no change
        {4, u"1234", u"aXYd12", true},                               // cut short at the end
        {6, u"Z", u"aXYd12", false},                                 // past the end
        {0, u"", u"aXYd12", false},
    };
    int expected = seen.changes;
    for (const Case& c : cases) {
        t.overwrite(c.pos, c.units);
        expected += c.changes ? 1 : 0;
        EXPECT_EQ(t.text(), c.after) << c.pos;
        EXPECT_EQ(seen.changes, expected) << c.pos;
    }
    EXPECT_EQ(t.version() - start, 2u);
    world.setObserver(nullptr);
}

} // namespace
} // namespace casework
