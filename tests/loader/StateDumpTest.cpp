// State records of objects: placement, activity and every registered field, references as paths; the
// static state the game's classes register.
#include "GameFiles.h"
#include "LoaderProbe.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/StaticInspector.h"
#include "casework/engine/core/World.h"
#include "casework/engine/media/Animator.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/loader/Game.h"
#include "casework/loader/StateDump.h"
#include "casework/progress/Item.h"
#include "casework/progress/ScenesManager.h"
#include "casework/progress/StatisticsEventSystem.h"
#include "casework/services/MyTimer.h"
#include "casework/staging/SkinsManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>

namespace casework::test {
namespace {

// Each test loads a scene of its own. The members are destroyed in reverse order of declaration:
// the world first, then the game attached to it, then the files the game was opened from. Keep
// that order when adding members.
class StateDump : public ::testing::Test {
protected:
    // Returns void so that it can use ASSERT. A failed ASSERT leaves load() alone, not the test
    // that called it.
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
    // With true the children are recorded too, the parent before them, so P is records[1]; with
    // false, below, only Root is recorded.
    const std::vector<Json> records = dumpObjects(*world_->findByPath("Root"), true);
    ASSERT_EQ(records.size(), 2u);
    // The text is compared whole, so the order of keys and the form of numbers count too. P's x is
    // 1 + 0.1 = 1.1 in the world, since Root neither turns nor scales. P is active itself but not
    // in the hierarchy, because Root is inactive. A turn of 90 degrees about Z is the quaternion
    // (0, 0, sin 45, cos 45), about 0.7071 twice. Fields come in the order they were registered,
    // unset references as null.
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
    // The template's reference leads to its own child, the child's leads to Holder outside it: the
    // first must be remapped in a copy, the second must stay.
    load(
        R"({"name": "S", "objects": [{"name": "Holder", "id": "holder", "components": [{"type": "LoaderProbe", "other": "tpl"}]}],
        "templates": [{"name": "Tpl", "id": "tpl", "components": [{"type": "LoaderProbe", "other": "tplKid"}],
                       "children": [{"name": "Kid", "id": "tplKid", "components": [{"type": "LoaderProbe", "other": "holder"}]}]}]})");
    SceneObject* holder = world_->findByPath("Holder");
    SceneObject* tpl = holder->get<LoaderProbe>()->other.get();
    // A template has no place in the scene, so its path is marked with the word template.
    EXPECT_EQ(dumpObject(*holder)["components"][0]["fields"]["other"], "template Tpl");
    SceneObject& copy = world_->instantiate(*tpl, holder);
    const std::vector<Json> records = dumpObjects(copy, true);
    EXPECT_EQ(records[0]["path"], "Holder/Tpl");
    EXPECT_EQ(records[0]["components"][0]["fields"]["other"], "Holder/Tpl/Kid")
        << "inside the copy: remapped";
    EXPECT_EQ(records[1]["components"][0]["fields"]["other"], "Holder") << "outside the copy: kept";

    // Destroying the copy detaches it; references to it and to what was inside it keep telling where it was.
    SceneObject* kid = copy.child(0);
    holder->get<LoaderProbe>()->label = Ref<UiText>(kid->add<UiText>());
    holder->get<LoaderProbe>()->other = Ref<SceneObject>(&copy);
    world_->destroy(copy);
    world_->frame(0.02f);
    const Json fields = dumpObject(*holder)["components"][0]["fields"];
    EXPECT_EQ(fields["label"], "Holder/Tpl/Kid#UiText (destroyed)");
    EXPECT_EQ(fields["other"], "Holder/Tpl (destroyed)");
    // The kid's record can still be taken after a frame has passed: its old path remains, but it
    // counts as destroyed and inactive.
    const Json gone = dumpObject(*kid);
    EXPECT_EQ(gone["path"], "Holder/Tpl/Kid");
    EXPECT_EQ(gone["destroyed"], true);
    EXPECT_EQ(gone["activeInHierarchy"], false);
}

// Same-named copies are told apart as timelines name them: the second "B" is "Root/B[1]", in its record
// and in references to it; the first keeps its plain name.
TEST_F(StateDump, SameNamedSiblingsPrintTheirIndex) {
    load(R"({"name": "S", "objects": [{"name": "Root", "children": [
        {"name": "B"}, {"name": "C"},
        {"name": "B", "id": "second", "components": [{"type": "LoaderProbe", "other": "second"}]}]}]})");
    const std::vector<Json> records = dumpObjects(*world_->findByPath("Root"), true);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[1]["path"], "Root/B");
    EXPECT_EQ(records[3]["path"], "Root/B[1]");
    EXPECT_EQ(records[3]["components"][0]["fields"]["other"], "Root/B[1]");
    // The index counts same-named siblings only: the second B is child 2 of Root, yet B[1].
    EXPECT_EQ(world_->findByPath("Root/B[1]"), world_->findByPath("Root")->child(2));

    // Roots kept across loads come first among the roots a path searches: the scene's Root is then the
    // second of its name.
    SceneObject& scenes = *world_->findByPath("Root");
    // The reference to the scene's Root is taken before this object exists, because once kept is
    // moved ahead the plain path "Root" finds kept.
    SceneObject& kept = world_->createObject("Root");
    world_->keepAcrossLoads(kept);
    EXPECT_EQ(world_->findByPath("Root"), &kept);
    EXPECT_EQ(dumpObject(kept)["path"], "Root");
    EXPECT_EQ(dumpObject(*scenes.child(2))["path"], "Root[1]/B[1]");
    EXPECT_EQ(world_->findByPath("Root[1]/B[1]"), scenes.child(2));
}

TEST_F(StateDump, ButtonsShowTheirListenersAndAnimatorsTheirParameters) {
    load(R"({"name": "S", "objects": [
        {"name": "B", "id": "b", "components": [
            {"type": "UiButton", "onClick": [{"target": "b", "call": "SetActive", "arg": true}]},
            {"type": "Animator"}]}]})");
    SceneObject& b = *world_->findByPath("B");
    // Listeners added by code have no target or call name to print, so they show up as a count
    // beside the authored list.
    b.get<UiButton>()->addListener([] {});
    b.get<UiButton>()->addListener([] {});
    b.get<Animator>()->setFloat("Blend", 0.33f);
    b.get<Animator>()->setBool("sexy", true);
    b.get<Animator>()->setTrigger("wave");
    const Json record = dumpObject(b);
    const Json button = record["components"][0]["fields"];
    EXPECT_EQ(button["onClick"].size(), 1u); // authored
    EXPECT_EQ(button["addedListeners"], 2);  // added by code
    const Json animator = record["components"][1]["fields"];
    // 0.33f prints as 0.33, not as the longer digits of its value widened to double. Triggers have
    // no value and are listed by name, apart from the parameters.
    EXPECT_EQ(animator["parameters"].dump(), R"({"Blend":0.33,"sexy":true})");
    EXPECT_EQ(animator["triggers"].dump(), R"(["wave"])");
    // The extra entries, such as addedListeners and triggers, belong inside fields; this fails if
    // one of them lands next to it.
    for (const Json& component : record["components"])
        EXPECT_EQ(component.size(), 2u) << "type and fields only: " << component.dump();
}

TEST_F(StateDump, AnAudioPlayerShowsPlayingUntilItsClipIsOver) {
    load(R"({"name": "S", "assets": {"beep": {"type": "AudioClip", "length": 1.0}},
        "objects": [{"name": "A", "components": [{"type": "AudioPlayer", "clip": "beep"}]}]})");
    SceneObject& a = *world_->findByPath("A");
    a.get<AudioPlayer>()->play();
    const auto playing = [&] { return dumpObject(a)["components"][0]["fields"]["playing"]; };
    EXPECT_EQ(playing(), true);
    world_->frame(0.5f);
    EXPECT_EQ(playing(), true);
    // The clip has now run for 0.5 + 0.6 = 1.1 seconds, past its length of 1.0.
    world_->frame(0.6f);
    EXPECT_EQ(playing(), false) << "the clip is over: nothing has asked the player, the dump does";
}

TEST_F(StateDump, FloatsPrintAsTheShortestTextThatReadsBack) {
    load(R"({"name": "S", "objects": [{"name": "A"}]})");
    SceneObject* a = world_->findByPath("A");
    // Covers the edges of float: 1/3 needs eight digits, 16777216 is 2^24, 1e-45 reads back as the
    // smallest subnormal and 3.4028235e+38 is the largest finite value. Whole numbers keep their
    // ".0".
    const std::pair<float, const char*> cases[] = {
        {0.1f, "0.1"},
        {1.0f / 3.0f, "0.33333334"},
        {1e-7f, "1e-07"},
        {123456.789f, "123456.79"},
        {-0.0f, "-0.0"},
        {-2.5e30f, "-2.5e+30"},
        {16777216.0f, "16777216.0"},
        {1e-45f, "1e-45"},
        {3.4028235e38f, "3.4028235e+38"},
    };
    for (const auto& [value, expected] : cases) {
        a->setLocalPosition({value, 0.0f, 0.0f});
        const std::string text = dumpObject(*a)["localPosition"][0].dump();
        EXPECT_EQ(text, expected);
        const float back = std::strtof(text.c_str(), nullptr);
        EXPECT_EQ(back, value) << text;
        // Since -0.0 == 0.0 holds, a lost sign would pass the comparison above.
        EXPECT_EQ(std::signbit(back), std::signbit(value)) << text;
    }
}

TEST_F(StateDump, StaticsShowTheGamesClasses) {
    load(
        R"({"name": "S", "assets": {"key-icon": {"type": "Sprite"}}, "objects": [{"name": "Shelf", "children": [
        {"name": "Key", "id": "key", "components": [{"type": "Item", "id": "brass key", "sprite": "key-icon"}]}]}]})");
    StatisticsEventSystem::ValueLoveScale = 5;
    StatisticsEventSystem::Item = Ref<Item>(world_->findByPath("Shelf/Key")->get<Item>());
    ScenesManager::nextLevel = "Level2";
    MyTimer::Timer = 0.1f;
    SkinsManager::IndexSkin = 2;
    // Takes a fresh snapshot at each call, because the item's state changes further down.
    const auto statics = [] {
        std::map<std::string, std::string> out;
        for (const auto& [name, state] : StaticInspector::describeAll())
            out[name] = state.dump();
        return out;
    };
    // Not const, because operator[] may insert: a class missing from the registry yields an empty
    // string and fails its comparison.
    std::map<std::string, std::string> seen = statics();
    EXPECT_EQ(seen["AdsManager"], R"({"instance":null})");
    EXPECT_EQ(seen["AnalyticsEventsHandler"], R"({"instance":null})");
    EXPECT_EQ(seen["MyTimer"], R"({"Timer":0.1,"Finished":false})");
    EXPECT_EQ(seen["ScenesManager"],
              R"({"nextLevel":"Level2","additionalSceneId":null,"scenesManager":null})");
    EXPECT_EQ(seen["SkinsManager"], R"({"IndexSkin":2})");
    // The item prints as a small record with its own id, "brass key", not the object's id "key";
    // its last entry tells the object and component it is.
    EXPECT_EQ(seen["StatisticsEventSystem"],
              R"({"ValueLoveScale":5,"ValueLoveLevel":1,"AdditionalScene":true,)"
              R"("Item":{"id":"brass key","sprite":"key-icon","destroyed":false,"object":"Shelf/Key#Item"},)"
              R"("statisticsEventSystem":null})");

    // The carried item outlives its scene: still readable, marked destroyed where it was.
    world_->destroy(*world_->findByPath("Shelf"));
    world_->frame(0.02f);
    // The delimiter x is needed because the text itself contains a closing parenthesis followed by
    // a quote, which would end a plain raw string.
    EXPECT_NE(
        statics()["StatisticsEventSystem"].find(
            R"x("Item":{"id":"brass key","sprite":"key-icon","destroyed":true,"object":"Shelf/Key#Item (destroyed)"})x"),
        std::string::npos)
        << statics()["StatisticsEventSystem"];
}

TEST(StaticInspectorRegistry, DescribesEveryRegisteredClassSortedByName) {
    // Added in reverse order, so that the sorting shows.
    StaticInspector::add("ZProbeStatics", [] { return Json{{"n", 2}}; });
    StaticInspector::add("AProbeStatics", [] { return Json{{"n", 1}}; });
    // A second entry under a taken name is refused and the first stays: the result below still has
    // n as 1.
    EXPECT_FALSE(StaticInspector::add("AProbeStatics", [] { return Json(); }));
    std::vector<std::string> names;
    // The registry also holds the game's classes, so only the names added here are picked out.
    for (const auto& [name, state] : StaticInspector::describeAll())
        if (name.find("ProbeStatics") != std::string::npos) names.push_back(name + "=" + state.dump());
    EXPECT_EQ(names, (std::vector<std::string>{"AProbeStatics={\"n\":1}", "ZProbeStatics={\"n\":2}"}));
}

} // namespace
} // namespace casework::test
