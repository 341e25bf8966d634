// Building scenes from files: every kind of value, forward references, parts, templates and assets.
#include "GameFiles.h"
#include "LoaderProbe.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneKeys.h"
#include "casework/loader/SceneSchema.h"

#include <gtest/gtest.h>

#include <set>

namespace casework::test {
namespace {

std::string errorText(const LoadErrors& errors) {
    std::string out;
    for (const LoadError& e : errors.list())
        out += e.text() + "\n";
    return out;
}

// Checks with EXPECT because an ASSERT needs a function returning void. On failure the collected
// errors are printed and a null pointer comes back, so callers ASSERT on the result before using
// it.
std::unique_ptr<Game> openOrFail(const GameFiles& files) {
    LoadErrors errors;
    auto game = Game::open(files.manifest(), errors);
    EXPECT_TRUE(game) << errorText(errors);
    return game;
}

// Probe comes first yet refers to "later", which is declared further down, so references can only
// be resolved once the objects exist. Its clip "hello" comes from the included shared/audio.json.
// The curve names the asset "bump", which has one key written with two numbers and one with four.
const char* const kScene = R"({
  "name": "Level",
  "include": ["shared/audio.json"],
  "assets": {"bump": {"type": "CurveAsset", "curve": {"keys": [[0, 0], [1, 2, 0.5, 0.5]]}}},
  "objects": [
    {"name": "Probe", "id": "probe", "tag": "Player", "layer": 3, "position": [1, 2, 3],
     "rotation": {"euler": [0, 90, 0]}, "scale": [2, 2, 2],
     "components": [{"type": "LoaderProbe", "count": 3, "speed": 0.25, "next": null, "other": "later",
                     "label": "later#UiText", "clip": "hello", "curve": "bump",
                     "entries": [{"id": "a", "target": "probe",
                                  "onStart": [{"target": "probe", "call": "LoaderProbe.Add", "arg": 5}]}],
                     "onDone": [{"target": "later", "call": "SetActive", "arg": false}]}]},
    {"include": "parts/part.json"},
    {"name": "Later", "id": "later", "active": false, "components": [{"type": "UiText", "text": "hé"}],
     "children": [{"name": "Kid"}, {"name": "Kid", "id": "kid2"}]}
  ],
  "templates": [{"name": "Button", "id": "buttonTemplate",
                 "components": [{"type": "UiButton", "onClick": [{"target": "buttonTemplate", "call": "SetActive", "arg": false}]}]}]
})";

TEST(SceneLoading, BuildsEveryKindOfValueWithForwardReferencesPartsAndTemplates) {
    // The part's object refers back to "probe", an id of the including file, so ids reach across a
    // scene and its parts.
    GameFiles files({{"scene.json", kScene},
                     {"shared/audio.json", R"({"assets": {"hello": {"type": "AudioClip", "length": 1.5}}})"},
                     {"parts/part.json", R"({"objects": [{"name": "FromPart", "id": "fromPart",
                        "components": [{"type": "LoaderProbe", "other": "probe"}]}]})"}});
    auto game = openOrFail(files);
    ASSERT_TRUE(game);
    World world(game->settings().world);
    game->attach(world);
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(0, error)) << error;

    SceneObject* probeObject = world.findByPath("Probe");
    ASSERT_TRUE(probeObject);
    EXPECT_EQ(probeObject->tag(), "Player");
    EXPECT_EQ(probeObject->layer(), 3);
    EXPECT_EQ(probeObject->localPosition(), glm::vec3(1, 2, 3));
    // A yaw of 90 degrees takes +Z to (sin 90, 0, cos 90) = (1, 0, 0). The tolerance absorbs float
    // rounding in the quaternion.
    const glm::vec3 forward = probeObject->localRotation() * glm::vec3(0, 0, 1); // turned to the right
    EXPECT_NEAR(forward.x, 1.0f, 1e-5f);
    EXPECT_NEAR(forward.z, 0.0f, 1e-5f);
    auto* probe = probeObject->get<LoaderProbe>();
    ASSERT_TRUE(probe);
    EXPECT_EQ(probe->count, 3);
    EXPECT_EQ(probe->speed, 0.25f);
    // A null and a missing key are two cases: Probe writes null and gets an empty optional,
    // FromPart leaves the key out and keeps "initial".
    EXPECT_FALSE(probe->next.has_value()) << "null is absent, not the initial value";
    EXPECT_EQ(probe->other.get(), world.findByPath("Later"));
    // The part after # picks a component of the referenced object by type, so the field gets the
    // UiText itself.
    EXPECT_EQ(probe->label.get(), world.findByPath("Later")->get<UiText>());
    EXPECT_EQ(probe->label->textUtf8(), "hé");
    ASSERT_TRUE(probe->clip);
    // Compares addresses: the field must point at the asset the world holds, not at a copy of it.
    EXPECT_EQ(probe->clip, world.assets().find("hello"));
    EXPECT_EQ(probe->clip->length, 1.5f);
    ASSERT_EQ(probe->curve.keys.size(), 2u);
    EXPECT_EQ(probe->curve.keys[1].outTangent, 0.5f);
    ASSERT_EQ(probe->entries.size(), 1u);
    EXPECT_EQ(probe->entries[0].target.get(), probeObject);
    // The label tells where the list was authored: scene name, object path, then component type
    // and the path of the field with its index.
    EXPECT_EQ(probe->entries[0].onStart.label, "Level/Probe LoaderProbe.entries[0].onStart");
    // Runs the authored call LoaderProbe.Add with 5 on the probe itself, so seen goes from 0 to 5.
    // Later is inactive because of its own "active": false; onDone, which would also switch it
    // off, is not invoked here.
    probe->entries[0].onStart.invoke();
    EXPECT_EQ(probe->seen, 5);
    EXPECT_FALSE(world.findByPath("Later")->activeSelf());

    // The part's object sits where its include was; a field left out keeps its initial value.
    EXPECT_EQ(world.roots()[1]->name(), "FromPart");
    EXPECT_EQ(world.roots()[1]->get<LoaderProbe>()->count, 7);
    EXPECT_EQ(world.roots()[1]->get<LoaderProbe>()->next, "initial");
    // The index in a path counts from zero among siblings of that name: Kid[1] is the second Kid.
    EXPECT_EQ(world.findByPath("Later/Kid[1]"), world.findByPath("Later")->child(1));

    // Templates are outside the scene: not among the roots, never started, and copyable with remapping.
    EXPECT_EQ(world.roots().size(), 3u);
}

TEST(SceneLoading, TemplatesAreCopiedWithTheirSelfReferencesRemapped) {
    GameFiles files(GameFiles::Files{{"scene.json", R"({"name": "S",
        "objects": [{"name": "Holder", "components": [{"type": "LoaderProbe", "other": "tpl"}]}],
        "templates": [{"name": "Tpl", "id": "tpl", "components": [{"type": "LoaderProbe", "other": "tpl"}]}]})"}});
    auto game = openOrFail(files);
    ASSERT_TRUE(game);
    World world(game->settings().world);
    game->attach(world);
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(0, error)) << error;
    SceneObject* tpl = world.findByPath("Holder")->get<LoaderProbe>()->other.get();
    ASSERT_TRUE(tpl);
    EXPECT_TRUE(tpl->isTemplate());
    // The template refers to itself. A plain copy of that reference would still lead to tpl;
    // remapping makes it lead to the copy.
    SceneObject& copy = world.instantiate(*tpl);
    EXPECT_EQ(copy.get<LoaderProbe>()->other.get(), &copy);
}

TEST(SceneLoading, SharedAssetsAreLoadedOnceAndSceneAssetsFollowTheCurrentBuild) {
    const std::string shared = R"({"assets": {"hello": {"type": "AudioClip", "length": 2}}})";
    const std::string scene = R"({"name": "NAME", "include": ["audio.json"],
        "assets": {"ITEM": {"type": "AudioClip", "length": 1}},
        "objects": [{"name": "P", "components": [{"type": "LoaderProbe", "clip": "hello"}]}]})";
    // The text is taken by value, so each call fills in a fresh copy of the scene; both
    // placeholders are four characters long.
    auto named = [&](std::string text, const std::string& name, const std::string& item) {
        text.replace(text.find("NAME"), 4, name);
        text.replace(text.find("ITEM"), 4, item);
        return text;
    };
    GameFiles files({{"audio.json", shared},
                     {"a.json", named(scene, "A", "onlyA")},
                     {"b.json", named(scene, "B", "onlyB")}},
                    "\"a.json\", \"b.json\"");
    auto game = openOrFail(files);
    ASSERT_TRUE(game);
    World world(game->settings().world);
    game->attach(world);
    std::string error;
    ASSERT_TRUE(world.loadSceneNow(0, error)) << error;
    const AudioClip* first = world.findByPath("P")->get<LoaderProbe>()->clip;
    ASSERT_TRUE(world.loadSceneNow(1, error)) << error;
    // Both scenes include audio.json; an equal address shows that the second load took the clip
    // already there.
    EXPECT_EQ(world.findByPath("P")->get<LoaderProbe>()->clip, first);
    // These are hello, onlyA and onlyB: loading scene B keeps what scene A brought in.
    EXPECT_EQ(world.assets().size(), 3u);
    ASSERT_TRUE(world.loadSceneNow(0, error)) << error; // a scene loaded again reuses its assets
    EXPECT_EQ(world.assets().size(), 3u);
}

TEST(SceneLoading, SchemaDescribesRegisteredTypesAndTheirFields) {
    const Json schema = sceneSchema();
    EXPECT_EQ(schema["$schema"], "https://json-schema.org/draft/2020-12/schema");
    const Json& probe = schema["$defs"]["component:LoaderProbe"];
    EXPECT_EQ(probe["properties"]["type"]["const"], "LoaderProbe");
    EXPECT_TRUE(probe["properties"].contains("entries"));
    EXPECT_FALSE(probe["properties"].contains("seen")) << "runtime fields are not authored";
    // An unknown or misspelt key is therefore refused by the schema.
    EXPECT_EQ(probe["additionalProperties"], false);
    EXPECT_TRUE(schema["$defs"].contains("LoaderProbe.Entry"));
    EXPECT_TRUE(schema["$defs"].contains("asset:AudioClip"));

    // The schema accepts exactly the keys the composer accepts.
    const auto keysOf = [](const Json& properties) {
        std::set<std::string> keys;
        for (const auto& [key, value] : properties.items())
            keys.insert(key);
        return keys;
    };
    const auto setOf = [](const auto& keys) { return std::set<std::string>(keys.begin(), keys.end()); };
    // Sets drop the order of keys but show a difference in either direction: a key only the schema
    // has fails, and so does one only the composer has.
    EXPECT_EQ(keysOf(schema["$defs"]["object"]["properties"]), setOf(scenekeys::kObjectKeys));
    EXPECT_EQ(keysOf(schema["properties"]), setOf(scenekeys::kSceneFileKeys));
}

} // namespace
} // namespace casework::test
