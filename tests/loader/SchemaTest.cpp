// The schemas an editor binds: shared shapes defined once, initial values as defaults, the manifest
// covered (docs/scripts.md, generated from the same registry, is checked by the tool tests).
#include "casework/loader/SceneSchema.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace casework::test {
namespace {

// Every "$ref" in `j`, and every object that has "call" among its properties (an inlined binding).
void walk(const Json& j, std::vector<std::string>& refs, int& inlinedBindings) {
    if (j.is_object()) {
        if (j.contains("$ref")) refs.push_back(j["$ref"].get<std::string>());
        if (j.contains("properties") && j["properties"].contains("call")) ++inlinedBindings;
    }
    if (j.is_structured())
        for (const Json& v : j)
            walk(v, refs, inlinedBindings);
}

TEST(Schema, SharedShapesAreDefinedOnceAndEveryReferenceResolves) {
    for (const Json& schema : {sceneSchema(), manifestSchema()}) {
        std::vector<std::string> refs;
        int bindings = 0;
        walk(schema, refs, bindings);
        EXPECT_EQ(bindings, 1) << "the binding shape is written once, in $defs/callbacks";
        for (const std::string& ref : refs) {
            ASSERT_TRUE(ref.starts_with("#/$defs/")) << ref;
            EXPECT_TRUE(schema["$defs"].contains(ref.substr(8))) << ref;
        }
    }
    const Json timer = sceneSchema()["$defs"]["component:Timer"];
    EXPECT_EQ(timer["properties"]["OnEndTimer"]["$ref"], "#/$defs/callbacks");
}

TEST(Schema, FieldsCarryTheirInitialValuesAndTypesTheirSummaries) {
    const Json defs = sceneSchema()["$defs"];
    EXPECT_EQ(defs["component:Timer"]["title"], "Timer");
    EXPECT_EQ(defs["component:Timer"]["description"],
              "Fires a callback list once, a set time after its first frame.");
    EXPECT_EQ(defs["component:Timer"]["properties"]["enabled"]["default"], true);
    // A record's field left out keeps its C++ initial value: the Cyrillic-named flag is on by default.
    EXPECT_EQ(defs["DialogManager.Dialog"]["properties"]["Hide\xD0\x92ialogue"]["default"], true);
    EXPECT_EQ(defs["DialogManager.Speech"]["properties"]["AudioLink"]["default"], true);
    EXPECT_FALSE(defs["EventsSystem.EventSettings"]["properties"]["Event"].contains("default"))
        << "an unset reference says nothing worth a default";
}

TEST(Schema, FieldsCarryTheirMeaningAfterWhatAReferenceNames) {
    const Json defs = sceneSchema()["$defs"];
    EXPECT_EQ(defs["component:Timer"]["properties"]["TimeWait"]["description"],
              "seconds from the first frame to the callbacks");
    EXPECT_EQ(defs["component:TapToContinue"]["properties"]["InputManager"]["description"],
              "id of an object with a InputManager: the scene's touch source");
    // The reference splits them again: the target is the type, the rest the meaning.
    const std::string markdown = schemaMarkdown();
    EXPECT_NE(
        markdown.find("| `TimeWait` | number | `0.0` | seconds from the first frame to the callbacks |"),
        std::string::npos);
    EXPECT_NE(markdown.find(
                  "| `InputManager` | id of an object with a InputManager |  | the scene's touch source |"),
              std::string::npos);
}

// The composer takes a dialogue script in place of a DialogManager's list, so the demo's dialogue parts
// ({"Dialogs": {"include": "dialogue-level1.dlg"}}) must be valid to an editor too.
TEST(Schema, ADialogManagersDialogsMayBeADialogueScript) {
    const Json dialogs = sceneSchema()["$defs"]["component:DialogManager"]["properties"]["Dialogs"];
    ASSERT_TRUE(dialogs.contains("oneOf")) << dialogs.dump();
    EXPECT_EQ(dialogs["oneOf"][0]["items"]["$ref"], "#/$defs/DialogManager.Dialog");
    EXPECT_EQ(dialogs["oneOf"][1]["required"], Json::array({"include"}));
    EXPECT_EQ(dialogs["oneOf"][1]["additionalProperties"], false);
    EXPECT_TRUE(dialogs.contains("description")) << "the field's meaning stays on the field";
}

TEST(Schema, TheManifestSchemaAcceptsTheDemosManifest) {
    const Json schema = manifestSchema();
    const Json& manifest = schema["$defs"][schema["$ref"].get<std::string>().substr(8)];
    std::ifstream in(std::string(CASEWORK_SOURCE_DIR) + "/examples/demo/game.json");
    const Json demo = Json::parse(in);
    for (const auto& [key, value] : demo.items()) {
        ASSERT_TRUE(manifest["properties"].contains(key)) << key;
        if (!value.is_object()) continue;
        for (const auto& entry : value.items())
            EXPECT_TRUE(manifest["properties"][key]["properties"].contains(entry.key()))
                << key << "." << entry.key();
    }
    EXPECT_EQ(manifest["required"], Json::array({"name", "scenes"}));
    EXPECT_EQ(manifest["properties"]["settings"]["properties"]["seed"]["default"], 1);
}

} // namespace
} // namespace casework::test
