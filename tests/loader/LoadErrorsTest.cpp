// Bad game files and the messages they must give: file, object path, component, field and what is wrong.
#include "GameFiles.h"

#include "casework/loader/Game.h"

#include <gtest/gtest.h>

namespace casework::test {
namespace {

// One row of the table. `files` goes to GameFiles, which adds a game.json naming scene.json if the
// row has none. `errors` holds full LoadError texts, positions included, so any change to the
// layout of a row's JSON can shift them. `what` also becomes the test's name, so it must stay
// distinct once its punctuation has turned into underscores.
struct BadGame {
    const char* what;
    std::map<std::string, std::string> files;
    std::vector<std::string> errors; ///< every message, in the order found
};
// Names the case in test listings (instead of a dump of its bytes, which differs from run to run).
void PrintTo(const BadGame& g, std::ostream* out) {
    *out << g.what;
}

// One object "P" (id "p") with a probe; `probe` is spliced into its component.
std::string probeScene(const std::string& probe, const std::string& more = "") {
    return R"({"name": "S", "assets": {"bump": {"type": "CurveAsset"}}, "objects": [{"name": "P", "id": "p",
        "components": [{"type": "LoaderProbe")" +
           (probe.empty() ? "" : ", " + probe) + "}]}" + more + "]}";
}

// Positions point at the key of the faulty field, not at its value: in the dangling id row the
// probe starts at column 48 and its "target" key at 72. The row without any files relies on the
// manifest that GameFiles writes, where "scene.json" starts at column 26, so rewording that
// manifest moves the expected position. In the last row the sdkKey message ends at "expected a
// string", while other type errors go on to quote the value found.
const BadGame kBadGames[] = {
    {"malformed JSON gives line and column",
     {{"scene.json", "{\n  \"name\": \"S\",\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}"}},
     {"scene.json:4:18: malformed JSON: syntax error while parsing object key - unexpected '}'; expected "
      "string literal"}},
    {"a scene file that does not exist",
     {},
     // The file that names it says where, since the missing file's own error cannot.
     {"scene.json: cannot open the file (No such file or directory)",
      "game.json:1:26: scenes[0]: names \"scene.json\", which cannot be opened"}},
    {"unknown component type, with a suggestion",
     {{"scene.json", R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "UiTxt"}]}]})"}},
     {"scene.json:1:57: A.components[0].type: unknown component type \"UiTxt\"; did you mean \"UiText\"?"}},
    {"a type name typed with a Latin letter where the registered one has a Cyrillic look-alike",
     {{"scene.json",
       R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "FingerprintComparison"}]}]})"}},
     {"scene.json:1:57: A.components[0].type: unknown component type \"FingerprintComparison\"; did you mean "
      "\"Fingerprint\xD0\xA1omparison\" (with a Cyrillic \xD0\xA1)?"}},
    {"a type name two edits away",
     {{"scene.json", R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "UiButtno2"}]}]})"}},
     {"scene.json:1:57: A.components[0].type: unknown component type \"UiButtno2\"; did you mean "
      "\"UiButton\"?"}},
    {"an asset type used as a component",
     {{"scene.json", R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Sprite"}]}]})"}},
     {"scene.json:1:57: A.components[0].type: an asset type cannot be a component: \"Sprite\""}},
    {"unknown field, with the known ones",
     {{"scene.json", probeScene(R"("cout": 1)")}},
     {"scene.json:2:48: P/LoaderProbe.cout: LoaderProbe has no field \"cout\" (its fields: enabled, count, "
      "speed, "
      "next, "
      "other, label, clip, curve, entries, onDone); did you mean \"count\"?"}},
    {"runtime state cannot be authored",
     {{"scene.json", probeScene(R"("seen": 1)")}},
     {"scene.json:2:48: P/LoaderProbe.seen: \"seen\" is runtime state of LoaderProbe and cannot be "
      "authored"}},
    {"a value of the wrong type",
     {{"scene.json", probeScene(R"("count": "three")")}},
     {"scene.json:2:48: P/LoaderProbe.count: expected an integer, found the string \"three\""}},
    {"a dangling id lists the ids of the scene",
     {{"scene.json", probeScene(R"("entries": [{"id": "x", "target": "pp"}])")}},
     {"scene.json:2:72: P/LoaderProbe.entries[0].target: no object with id \"pp\"; did you mean \"p\"?; ids "
      "in "
      "this scene: p"}},
    {"a component reference to an object without that component",
     {{"scene.json", probeScene(R"("label": "p")")}},
     {"scene.json:2:48: P/LoaderProbe.label: object \"p\" (P) has no UiText component (its components: "
      "LoaderProbe)"}},
    {"an asset of the wrong type",
     {{"scene.json", probeScene(R"("clip": "bump")")}},
     {"scene.json:2:48: P/LoaderProbe.clip: asset \"bump\" is a CurveAsset, not an AudioClip"}},
    {"a binding to an unknown operation",
     {{"scene.json", probeScene(R"("onDone": [{"target": "p", "call": "LoaderProbe.Ad", "arg": 1}])")}},
     {"scene.json:2:75: P/LoaderProbe.onDone[0].call: LoaderProbe has no operation \"Ad\" (its operations: "
      "Add)"}},
    {"a binding with an argument of the wrong type",
     {{"scene.json", probeScene(R"("onDone": [{"target": "p", "call": "LoaderProbe.Add", "arg": "x"}])")}},
     {"scene.json:2:102: P/LoaderProbe.onDone[0].arg: expected an argument of type int, found the string "
      "\"x\""}},
    {"a duplicate id names both files",
     {{"scene.json", probeScene("", R"(, {"include": "part.json"})")},
      {"part.json", R"({"objects": [{"name": "Q", "id": "p"}]})"}},
     {"part.json:1:28: Q.id: duplicate id \"p\": also the id of P in scene.json"}},
    {"an include cycle",
     {{"scene.json", R"({"name": "S", "objects": [{"include": "a.json"}]})"},
      {"a.json", R"({"objects": [{"name": "A", "children": [{"include": "b.json"}]}]})"},
      {"b.json", R"({"objects": [{"include": "a.json"}]})"}},
     {"b.json:1:15: objects[0]: include cycle: scene.json -> a.json -> b.json -> a.json"}},
    {"a scene included as a part",
     {{"scene.json", R"({"name": "S", "objects": [{"include": "other.json"}]})"},
      {"other.json", R"({"name": "Other", "objects": []})"}},
     {"other.json:1:2: name: a part file has no \"name\" (only a scene has one); is this a scene included by "
      "mistake?"}},
    {"unknown object key and a layer out of range",
     {{"scene.json", R"({"name": "S", "objects": [{"name": "A", "postion": [0, 0, 0], "layer": 40}]})"}},
     {"scene.json:1:41: A.postion: unknown key in an object (its keys: name, id, active, tag, layer, "
      "position, "
      "rotation, "
      "scale, components, children)",
      "scene.json:1:63: A.layer: a layer is 0 to 31, not 40"}},
    {"two scenes with one name, and an asset defined twice",
     {{"game.json", R"({"name": "T", "scenes": ["a.json", "b.json"]})"},
      {"a.json", R"({"name": "S", "assets": {"x": {"type": "Sprite"}}})"},
      {"b.json", R"({"name": "S", "assets": {"x": {"type": "Sprite"}}})"}},
     {"b.json:1:2: name: scene name \"S\" is also the name of a.json",
      "b.json:1:26: assets/x: asset \"x\" is also defined in a.json; asset names are unique in a game"}},
    {"a later scene's shape comes before an earlier scene's values, its assets between",
     {{"game.json", R"({"name": "T", "scenes": ["a.json", "b.json", "c.json"]})"},
      {"a.json", R"({"name": "A", "assets": {"x": {"type": "Sprite"}}, "objects": [{"name": "P",
        "components": [{"type": "LoaderProbe", "count": 1.5}]}]})"},
      {"b.json", R"({"name": "B", "objects": []})"},
      {"c.json",
       R"({"name": "A", "assets": {"x": {"type": "Sprite"}}, "objects": [{"name": "Q", "colour": 1}]})"}},
     {"c.json:1:78: Q.colour: unknown key in an object (its keys: name, id, active, tag, layer, position, "
      "rotation, scale, components, children)",
      "c.json:1:2: name: scene name \"A\" is also the name of a.json",
      "c.json:1:26: assets/x: asset \"x\" is also defined in a.json; asset names are unique in a game",
      "a.json:2:48: P/LoaderProbe.count: expected an integer, found the number 1.5"}},
    {"a bad manifest never shows the ads settings",
     {{"game.json", R"({"name": "T", "scenes": [], "settings": {"frameTime": 0}, "ads": {"sdkKey": 42}})"}},
     {"game.json:1:15: scenes: a game needs a non-empty list \"scenes\" of scene files (the first is the "
      "boot "
      "scene)",
      "game.json:1:42: settings.frameTime: expected a number of seconds from 0.001 to 1",
      "game.json:1:67: ads.sdkKey: expected a string"}},
};

// The table row is the parameter, so each bad game runs and fails as a test of its own.
class LoadErrorsTest : public ::testing::TestWithParam<BadGame> {};

// Runs the same folder through both ways of loading, Game::open for the whole game and
// Game::openEach scene by scene, and expects the same texts from both. `files` lives to the end of
// the test, since both calls read from its folder.
TEST_P(LoadErrorsTest, ReportsEveryErrorAndBuildsNothing) {
    const BadGame& bad = GetParam();
    GameFiles files(bad.files);
    LoadErrors errors;
    std::unique_ptr<Game> game = Game::open(files.manifest(), errors);
    EXPECT_FALSE(game);
    std::vector<std::string> texts;
    for (const LoadError& e : errors.list())
        texts.push_back(e.text());
    // Comparing whole lists makes the order part of the requirement and also fails on an
    // additional error, not just on a missing one.
    EXPECT_EQ(texts, bad.errors);

    // Read one scene at a time, the same errors in the same order; no scene after the first error is shown.
    LoadErrors eachErrors;
    std::vector<int> shown;
    // The callback runs while loading is still going on, so the check inside it sees the errors
    // found up to that moment. A scene handed over after an error would fail there, even though
    // the final list might still be right.
    EXPECT_FALSE(Game::openEach(files.manifest(), eachErrors, [&](const Game&, int index) {
        EXPECT_TRUE(eachErrors.empty());
        shown.push_back(index);
    }));
    std::vector<std::string> eachTexts;
    for (const LoadError& e : eachErrors.list())
        eachTexts.push_back(e.text());
    EXPECT_EQ(eachTexts, bad.errors);
    // One is the most this table allows. In the row with two scenes of one name, a.json has no
    // error of its own and may be shown before b.json fails; a game with a single bad scene has
    // nothing to show.
    EXPECT_LE(shown.size(), 1u);
}

// gtest accepts just letters, digits and underscores in these names and requires them to be unique
// within the suite. Other characters are replaced, so "an include cycle" is listed as
// an_include_cycle.
INSTANTIATE_TEST_SUITE_P(BadFiles, LoadErrorsTest, ::testing::ValuesIn(kBadGames),
                         [](const ::testing::TestParamInfo<BadGame>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(*c) ? *c : '_';
                             return name;
                         });

// Four faults of different kinds sit in one scene: a number with a fraction, a misspelt id, an
// unknown type in a call and a duplicate id. None of them may keep the loader from reaching the
// others.
TEST(LoadErrors, FindsEveryPlantedErrorInOneRun) {
    GameFiles files(GameFiles::Files{{"scene.json", R"({"name": "S", "objects": [
        {"name": "Runner", "id": "runner", "components": [{"type": "LoaderProbe", "count": 1.5,
          "entries": [{"id": "a", "target": "runer"}, {"id": "b", "onStart": [{"target": "runner", "call": "Nope.Go"}]}]}]},
        {"name": "Other", "id": "runner"}]})"}});
    LoadErrors errors;
    EXPECT_FALSE(Game::open(files.manifest(), errors));
    std::vector<std::string> texts;
    for (const LoadError& e : errors.list())
        texts.push_back(e.text());
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "scene.json:4:27: Other.id: duplicate id \"runner\": also the id of Runner in scene.json",
                  "scene.json:2:83: Runner/LoaderProbe.count: expected an integer, found the number 1.5",
                  "scene.json:3:35: Runner/LoaderProbe.entries[0].target: no object with id \"runer\"; did "
                  "you mean "
                  "\"runner\"?; ids in this scene: runner",
                  "scene.json:3:100: Runner/LoaderProbe.entries[1].onStart[0].call: unknown type \"Nope\" in "
                  "\"Nope.Go\"; check the spelling (types are case-sensitive)",
              }));
}

// Positions count lines and bytes of the file as written: a deep field after escaped keys and strings
// with escaped quotes, in an array item on a later line, inside a tab-indented part file.
TEST(LoadErrors, NameTheLineAndColumnOfADeepField) {
    GameFiles files(GameFiles::Files{
        {"scene.json",
         R"({"name": "S", "objects": [{"name": "P", "id": "p", "components": [{"type": "LoaderProbe",
  "label \u0421": 1}]}, {"include": "part.json"}]})"},
        {"part.json",
         "{\"objects\": [{\"name\": \"Q \\\"q\\\"\",\n\t\"components\": [{\"type\": \"LoaderProbe\",\n"
         "\t\t\"entries\": [{\"id\": \"a\"},\n\t\t\t{\"id\": \"b\", \"target\": \"nobody\"}]}]}]}"}});
    LoadErrors errors;
    EXPECT_FALSE(Game::open(files.manifest(), errors));
    // An ASSERT, since the checks below index into the list. The scene's own error comes before
    // that of the part it includes.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors.list()[0].file, "scene.json");
    EXPECT_EQ(errors.list()[0].at.line, 2u);
    EXPECT_EQ(errors.list()[0].at.column, 3u);
    // The first 40 characters reach just into the field name, enough to check the file, the
    // position and the object's name with its quotes unescaped, without tying this test to the
    // rest of the message.
    EXPECT_EQ(errors.list()[1].text().substr(0, 40), "part.json:4:16: Q \"q\"/LoaderProbe.entrie");
}

} // namespace
} // namespace casework::test
