// State records of objects: placement, activity and every registered field, references as paths.
#include "GameFiles.h"
#include "LoaderProbe.h"

#include "loader/Game.h"
#include "loader/StateDump.h"
#include "platform/SceneObject.h"
#include "platform/StaticInspector.h"
#include "platform/World.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace casework::test {
namespace {

class StateDump : public ::testing::Test {
protected:
    void load(const std::string& scene) {
        files_ = std::make_unique<GameFiles>(GameFiles::Files{{"scene.json", scene}});
        LoadErrors errors;
        game_ = Game::open(files_->manifest(), errors);
        ASSERT_TRUE(game_) << (errors.empty() ? "" : errors.list().front().text());
        world_ = std::make_unique<World>(game_->settings().world);
        game_->attach(*world_);
        std::string error;
        ASSERT_TRUE(world_->loadSceneNow(0, error)) << error;
    }
    std::unique_ptr<GameFiles> files_;
    std::unique_ptr<Game> game_;
    std::unique_ptr<World> world_;
};

TEST_F(StateDump, RecordsPlacementActivityAndFields) {
    load(
        R"({"name": "S", "objects": [{"name": "Root", "id": "root", "active": false, "position": [1, 0, 0], "children": [
        {"name": "P", "layer": 4, "tag": "T", "position": [0.1, 2, 0], "rotation": {"euler": [0, 0, 90]}, "scale": [2, 2, 2],
         "components": [{"type": "LoaderProbe", "count": 3, "other": "root", "onDone": [{"target": "root", "call": "SetActive", "arg": true}]}]}]}],
        "templates": []})");
    const std::vector<Json> records = dumpObjects(*world_->findByPath("Root"), true);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(
        records[1].dump(),
        R"({"path":"Root/P","name":"P","activeSelf":true,"activeInHierarchy":false,"destroyed":false,"layer":4,)"
        R"("tag":"T","siblingIndex":0,"localPosition":[0.1,2.0,0.0],"position":[1.1,2.0,0.0],)"
        R"("rotation":[0.0,0.0,0.70710677,0.70710677],"euler":[0.0,0.0,90.0],"scale":[2.0,2.0,2.0],)"
        R"("components":[{"type":"LoaderProbe","fields":{"enabled":true,"count":3,"speed":1.5,"next":"initial",)"
        R"("other":"Root","label":null,"clip":null,"curve":{"keys":[]},"entries":[],)"
        R"("onDone":[{"target":"Root","call":"SetActive","arg":true}],"seen":0}}]})");
    EXPECT_EQ(dumpObjects(*world_->findByPath("Root"), false).size(), 1u);
}

TEST_F(StateDump, ShowsACopysRemappedReferencesAndDestroyedTargets) {
    load(
        R"({"name": "S", "objects": [{"name": "Holder", "id": "holder", "components": [{"type": "LoaderProbe", "other": "tpl"}]}],
        "templates": [{"name": "Tpl", "id": "tpl", "components": [{"type": "LoaderProbe", "other": "tplKid"}],
                       "children": [{"name": "Kid", "id": "tplKid", "components": [{"type": "LoaderProbe", "other": "holder"}]}]}]})");
    SceneObject* holder = world_->findByPath("Holder");
    SceneObject* tpl = holder->get<LoaderProbe>()->other.get();
    EXPECT_EQ(dumpObject(*holder)["components"][0]["fields"]["other"], "template Tpl");
    SceneObject& copy = world_->instantiate(*tpl, holder);
    const std::vector<Json> records = dumpObjects(copy, true);
    EXPECT_EQ(records[0]["path"], "Holder/Tpl");
    EXPECT_EQ(records[0]["components"][0]["fields"]["other"], "Holder/Tpl/Kid")
        << "inside the copy: remapped";
    EXPECT_EQ(records[1]["components"][0]["fields"]["other"], "Holder") << "outside the copy: kept";

    holder->get<LoaderProbe>()->label = Ref<UiText>(copy.child(0)->add<UiText>());
    world_->destroy(*copy.child(0));
    world_->frame(0.02f);
    const Json after = dumpObject(*holder);
    // A destroyed object has left the hierarchy: it is shown by its name, marked.
    EXPECT_EQ(after["components"][0]["fields"]["label"], "Kid#UiText (destroyed)");
}

TEST_F(StateDump, NumbersReadBackAsTheSameFloat) {
    load(R"({"name": "S", "objects": [{"name": "A"}]})");
    SceneObject* a = world_->findByPath("A");
    for (float f : {0.1f, 1.0f / 3.0f, 1e-7f, 123456.789f, -2.5e30f}) {
        a->setLocalPosition({f, 0.0f, 0.0f});
        const std::string text = dumpObject(*a)["localPosition"][0].dump();
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), f) << text;
    }
}

TEST(StaticInspectorRegistry, DescribesEveryRegisteredClassSortedByName) {
    StaticInspector::add("ZProbeStatics", [] { return Json{{"n", 2}}; });
    StaticInspector::add("AProbeStatics", [] { return Json{{"n", 1}}; });
    EXPECT_FALSE(StaticInspector::add("AProbeStatics", [] { return Json(); }));
    std::vector<std::string> names;
    for (const auto& [name, state] : StaticInspector::describeAll())
        if (name.find("ProbeStatics") != std::string::npos) names.push_back(name + "=" + state.dump());
    EXPECT_EQ(names, (std::vector<std::string>{"AProbeStatics={\"n\":1}", "ZProbeStatics={\"n\":2}"}));
}

} // namespace
} // namespace casework::test
