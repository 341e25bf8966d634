// Resettable stages, skins chosen across scenes, item layers, item points and the carried item's icon.
#include "casework/engine/core/Asset.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/media/LineStrip.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/progress/Item.h"
#include "casework/progress/StatisticsEventSystem.h"
#include "casework/staging/IconLoader.h"
#include "casework/staging/ItemPoint.h"
#include "casework/staging/SkinsManager.h"
#include "casework/staging/StageManager.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

namespace casework {
namespace {

using test::journal;
using ::testing::ElementsAre;

// Scenes are built in code and judged through the object tree, the shared journal and captured log
// lines. Where a component does its work on creation, its object is switched off first, the fields
// are filled, and switching it on then runs that work against finished data. Objects given up by a
// reset or a rebuild are counted only after a frame has run. The chosen skin and the carried item
// live in static fields, so a choice made through one object reaches components created later
// elsewhere in the world.
class StagesAndItemsTest : public ::testing::Test {
protected:
    // The journal is shared by all tests in the process, so without this the creation counts would
    // include chairs from an earlier test.
    void SetUp() override { journal().clear(); }
    World world{WorldSettings{.fixedDeltaTime = 0.02f}};

    // Steps the world by the same 0.02 s as its fixed step. One frame is enough for destroyed
    // objects to leave the tree.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            world.frame(0.02f);
    }
    /// A stage "Room" at `position` with a child "Chair" at local (1, 0, 0) and a recorder on the chair.
    SceneObject& room(glm::vec3 position) {
        SceneObject& r = world.createObject("Room");
        r.setPosition(position);
        SceneObject& chair = world.createObject("Chair", &r);
        chair.setLocalPosition({1, 0, 0});
        chair.add<test::Recorder>();
        return r;
    }
    // Counts whole entries that match exactly, so "Chair.onCreate" does not pick up other events
    // of the chair.
    long count(const std::string& entry) const {
        return std::count(journal().begin(), journal().end(), entry);
    }
};

TEST_F(StagesAndItemsTest, ResetsGiveFreshCopiesOfTheStartStateWhereTheLiveStageStood) {
    SceneObject& start = room({5, 0, 0});
    SceneObject& managerObject = world.createObject("Stages");
    // The manager copies its stages when it is created, so it must stay inactive until the list is
    // filled.
    managerObject.setActive(false);
    auto& manager = *managerObject.add<StageManager>();
    manager.Stages.push_back({Ref<SceneObject>(&start), {}});
    managerObject.setActive(true); // created: the hidden copy is taken now
    // Two fields differ only in case: `prefab` is the hidden copy that resets start from, `Prefab`
    // is the live stage.
    const Ref<SceneObject> hidden = manager.Stages[0].prefab;
    ASSERT_TRUE(hidden.present());
    EXPECT_FALSE(hidden->activeSelf());
    EXPECT_EQ(hidden->parent(), nullptr);
    EXPECT_EQ(hidden->position(), glm::vec3(5, 0, 0));
    EXPECT_EQ(count("Chair.onCreate"), 1); // the hidden copy's scripts never ran
    frames();

    // The second round resets a stage that is itself a fresh copy. Its target differs from both
    // the start (5, 0, 0) and the first move, so a remembered position would show up.
    for (const glm::vec3 moved : {glm::vec3(7, 0, 0), glm::vec3(-2, 3, 0)}) {
        const Ref<SceneObject> live = manager.Stages[0].Prefab; // kept: the reset drops the stage's own Ref
        live->setPosition(moved);
        live->child(0)->setLocalPosition({9, 9, 9}); // changes to the live stage are lost by a reset
        live->child(0)->setName("Broken chair");
        manager.ReloadSettings(0);
        frames();
        EXPECT_TRUE(live->destroyed());
        const SceneObject& fresh = *manager.Stages[0].Prefab;
        EXPECT_TRUE(fresh.activeSelf());
        EXPECT_EQ(fresh.parent(), nullptr);
        EXPECT_EQ(fresh.position(), moved);
        ASSERT_EQ(fresh.childCount(), 1u);
        EXPECT_EQ(fresh.child(0)->name(), "Chair");
        EXPECT_EQ(fresh.child(0)->localPosition(), glm::vec3(1, 0, 0));
        EXPECT_EQ(hidden->child(0)->localPosition(), glm::vec3(1, 0, 0)); // the hidden copy never changes
        EXPECT_FALSE(hidden->activeSelf());
    }
    EXPECT_EQ(count("Chair.onCreate"), 3); // the original and the two fresh copies
    // Both resets copied from the same hidden object; it is neither used up nor replaced.
    EXPECT_EQ(manager.Stages[0].prefab, hidden);
}

// With two entries, -1 and 2 lie just outside the valid indices 0 and 1 and are ignored without a
// log line. Index 1 is valid but has no stage: one error comes from creating the manager, the
// second from trying to reset that entry.
TEST_F(StagesAndItemsTest, ResetOutsideTheStagesOrWithoutAStageChangesNothing) {
    test::LogCapture capture(world.log());
    SceneObject& start = room({0, 0, 0});
    SceneObject& managerObject = world.createObject("Stages");
    managerObject.setActive(false);
    auto& manager = *managerObject.add<StageManager>();
    manager.Stages.push_back({Ref<SceneObject>(&start), {}});
    manager.Stages.push_back({});
    managerObject.setActive(true);
    manager.ReloadSettings(-1);
    manager.ReloadSettings(2);
    manager.ReloadSettings(1);
    frames();
    EXPECT_FALSE(start.destroyed());
    EXPECT_EQ(manager.Stages[0].Prefab.get(), &start);
    EXPECT_THAT(
        capture.lines,
        ElementsAre("error: StageManager on \"Stages\": Stages[1].Prefab is missing",
                    "error: StageManager on \"Stages\": Stages[1] has no copy to reset from (its Prefab was "
                    "missing when the manager was created)"));
}

// A manager applies the static index once, when it is created. SetSkin(1) therefore leaves the
// first renderer on `plain`, while the second character, created afterwards, starts with `red`.
TEST_F(StagesAndItemsTest, SetSkinAppliesOnlyToManagersCreatedLater) {
    Material plain, red;
    // Builds a character whose materials are in place before activation, since the skin is picked
    // at that moment.
    auto character = [&](const char* name) -> SkinnedMeshRenderer& {
        SceneObject& o = world.createObject(name);
        o.setActive(false);
        auto& renderer = *o.add<SkinnedMeshRenderer>();
        o.add<SkinsManager>()->Materials = {&plain, &red};
        o.setActive(true);
        return renderer;
    };
    SkinnedMeshRenderer& first = character("First");
    EXPECT_EQ(first.material, &plain);
    first.object().get<SkinsManager>()->SetSkin(1);
    EXPECT_EQ(first.material, &plain);
    EXPECT_EQ(character("Second").material, &red);
    SkinsManager::IndexSkin = 2; // outside Materials: the material stays as it is
    // Two materials give indices 0 and 1, so 2 selects nothing and the renderer keeps the null it
    // started with.
    EXPECT_EQ(character("Third").material, nullptr);
}

// Uses no fixture because it has to control the worlds' lifetimes: the inner scope ends the first
// world before the second is created, and the index set to 3 must not carry over.
TEST(SkinsManagerStatics, ANewRunStartsAtSkinZero) {
    {
        World run;
        SkinsManager::IndexSkin = 3;
    }
    World next;
    EXPECT_EQ(SkinsManager::IndexSkin, 0);
}

// The item's own object keeps its layer; only its descendants change. GetChilds goes down a single
// level and leaves out the objects it was given: {b, a} yields b1, b2, a1.
TEST_F(StagesAndItemsTest, SetLayerMovesEveryLevelBelowTheItemLevelByLevel) {
    SceneObject& root = world.createObject("Box");
    auto& item = *root.add<Item>();
    item.SetLayer(5); // no children: nothing changes
    EXPECT_EQ(root.layer(), 0);

    SceneObject& a = world.createObject("a", &root);
    SceneObject& b = world.createObject("b", &root);
    SceneObject& a1 = world.createObject("a1", &a);
    SceneObject& b1 = world.createObject("b1", &b);
    SceneObject& b2 = world.createObject("b2", &b);
    EXPECT_THAT(Item::GetChilds({&b, &a}), ElementsAre(&b1, &b2, &a1)); // list order, then sibling order
    item.SetLayer(5);
    EXPECT_EQ(root.layer(), 0);
    for (const SceneObject* node : {&a, &b, &a1, &b1, &b2})
        EXPECT_EQ(node->layer(), 5) << node->name();
}

// The template's own position, rotation and scale are read as local values under the point, so
// moving the point moves the item with it.
TEST_F(StagesAndItemsTest, MyPointPlacesTheCopyAtTheTemplatesPlacementRelativeToThePoint) {
    SceneObject& templ = world.createTemplate("Key");
    templ.setPosition({1, 2, 3});
    templ.setRotation(math::angleAxis(30.0f, {0, 1, 0}));
    templ.setLocalScale({2, 2, 2});
    auto& key = *templ.add<Item>();
    key.id = "key";
    SceneObject& point = world.createObject("Shelf");
    point.setPosition({10, 0, 0});
    point.setActive(false);
    auto& itemPoint = *point.add<ItemPoint>();
    itemPoint.Item = Ref<Item>(&key);
    point.setActive(true); // created: the first build
    ASSERT_EQ(point.childCount(), 1u);
    const SceneObject& copy = *point.child(0);
    EXPECT_EQ(copy.localPosition(), glm::vec3(1, 2, 3));
    // The point at (10, 0, 0) is neither turned nor scaled, so local (1, 2, 3) lands at (11, 2,
    // 3).
    EXPECT_EQ(copy.position(), glm::vec3(11, 2, 3));
    EXPECT_TRUE(math::rotationsEqual(copy.localRotation(), math::angleAxis(30.0f, {0, 1, 0})));
    EXPECT_EQ(copy.localScale(), glm::vec3(2, 2, 2));
    EXPECT_EQ(copy.get<Item>()->id, "key");
    EXPECT_FALSE(copy.isTemplate());
}

// Activation builds once and the two calls build again, so three items are made before a frame
// runs. Each rebuild has to discard what the previous one placed, or several keys would remain.
TEST_F(StagesAndItemsTest, ReCreateTwiceInOneFrameLeavesOneItem) {
    SceneObject& templ = world.createTemplate("Key");
    auto& key = *templ.add<Item>();
    SceneObject& point = world.createObject("Shelf");
    point.setActive(false);
    auto& itemPoint = *point.add<ItemPoint>();
    itemPoint.Item = Ref<Item>(&key);
    world.createObject("Dust", &point); // an authored child goes too
    point.setActive(true);
    itemPoint.ReCreate();
    itemPoint.ReCreate();
    // Counted after a frame, when the discarded children have left the tree.
    frames();
    ASSERT_EQ(point.childCount(), 1u);
    EXPECT_EQ(point.child(0)->name(), "Key");
}

// In SaveItem mode the point copies the item held in the static StatisticsEventSystem::Item
// instead of one set on the point. The copy needs a live object, but the icon can still be shown
// after that object is destroyed.
TEST_F(StagesAndItemsTest, SaveItemCopiesTheLiveCarriedItemAndIconLoaderShowsEvenADestroyedOnesIcon) {
    Sprite icon, placeholder;
    SceneObject& pointObject = world.createObject("Pedestal");
    pointObject.setActive(false);
    auto& point = *pointObject.add<ItemPoint>();
    point.TypeGineric = ItemPoint::Type::SaveItem;
    SceneObject& imageObject = world.createObject("Icon");
    auto& image = *imageObject.add<UiImage>();
    // A recognisable starting sprite, so that a loader overwriting it with null would be noticed.
    image.sprite = &placeholder;
    imageObject.setActive(false);
    auto& loader = *imageObject.add<IconLoader>();
    loader.Image = Ref<UiImage>(&image);

    pointObject.setActive(true); // nothing carried: the point stays empty, the image unchanged
    imageObject.setActive(true);
    EXPECT_EQ(pointObject.childCount(), 0u);
    EXPECT_EQ(image.sprite, &placeholder);

    SceneObject& chosen = world.createObject("Badge");
    chosen.setPosition({4, 4, 4});
    chosen.setLocalScale({3, 3, 3});
    chosen.setRotation(math::angleAxis(45.0f, {0, 0, 1}));
    auto& badge = *chosen.add<Item>();
    badge.sprite = &icon;
    StatisticsEventSystem::Item = Ref<Item>(&badge);
    point.ReCreate();
    ASSERT_EQ(pointObject.childCount(), 1u);
    // Unlike a template's copy, this one drops the source's position (4, 4, 4) and scale (3, 3, 3)
    // and keeps only its rotation.
    EXPECT_EQ(pointObject.child(0)->localPosition(), glm::vec3(0.0f));
    EXPECT_EQ(pointObject.child(0)->localScale(), glm::vec3(1.0f));
    EXPECT_TRUE(
        math::rotationsEqual(pointObject.child(0)->localRotation(), math::angleAxis(45.0f, {0, 0, 1})));

    world.destroy(chosen); // its scene is gone
    frames();
    point.ReCreate();
    frames();
    // The rebuild removes the earlier copy even though there is no live item to put in its place.
    EXPECT_EQ(pointObject.childCount(), 0u);
    SceneObject& later = world.createObject("Icon 2");
    later.setActive(false);
    auto& laterImage = *later.add<UiImage>();
    later.add<IconLoader>()->Image = Ref<UiImage>(&laterImage);
    later.setActive(true);
    EXPECT_EQ(laterImage.sprite, &icon);
}

// Covers two ways to an endless copy: a slot naming the item that contains it, and a slot that
// takes whatever item is carried when that item contains the slot.
TEST_F(StagesAndItemsTest, AnItemThatWouldCopyItselfWithoutEndLeavesItsInnerPointEmpty) {
    test::LogCapture log(world.log());
    // A box whose own slot is filled with the box itself.
    SceneObject& box = world.createObject("Box");
    box.setActive(false);
    auto& boxItem = *box.add<Item>();
    SceneObject& slot = world.createObject("Slot", &box);
    slot.add<ItemPoint>()->Item = Ref<Item>(&boxItem);
    box.setActive(true);
    EXPECT_EQ(slot.childCount(), 0u);

    // A carried chest with a slot for the carried item: the pedestal gets one chest, whose slot stays empty.
    SceneObject& chest = world.createObject("Chest");
    chest.setActive(false);
    auto& chestItem = *chest.add<Item>();
    world.createObject("Lid", &chest).add<ItemPoint>()->TypeGineric = ItemPoint::Type::SaveItem;
    // The chest must be activated before it becomes the carried item; otherwise its own lid would
    // meet the self-copy too and upset the count of two log lines.
    chest.setActive(true); // nothing carried yet: the lid stays empty
    StatisticsEventSystem::Item = Ref<Item>(&chestItem);
    SceneObject& pedestal = world.createObject("Pedestal");
    pedestal.setActive(false);
    pedestal.add<ItemPoint>()->TypeGineric = ItemPoint::Type::SaveItem;
    pedestal.setActive(true);
    // The pedestal stands outside the chest, so its copy is allowed; the recursion is stopped one
    // level down, at the copied lid.
    ASSERT_EQ(pedestal.childCount(), 1u);
    const SceneObject* copiedLid = pedestal.child(0)->child(0);
    ASSERT_NE(copiedLid, nullptr);
    EXPECT_EQ(copiedLid->childCount(), 0u);
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[0], "error: ItemPoint on \"Box/Slot\": the item \"Box\" contains an item point that "
                            "copies it again; the point stays empty");
    // The path names the lid under the pedestal, which shows that the copy's point refused and not
    // the original chest's.
    EXPECT_EQ(log.lines[1], "error: ItemPoint on \"Pedestal/Chest/Lid\": the item \"Chest\" contains an item "
                            "point that copies it again; the point stays empty");
}

} // namespace
} // namespace casework
