// Small broken games, one mistake each, and the exact findings they give: code, file, line:column, place
// and message. The base game has none.
#include "lint/LintTestGame.h"

#include "casework/lint/NameIndex.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace casework::test {
namespace {

// One key per line where a case changes it, so that positions can be read off the text.
const std::string kBase = R"({"name": "S", "objects": [
{"name": "Runner", "components": [{"type": "EventsSystem", "ScenarioIndex": "main", "Scenarios": [{"id": "main", "EventsSettings": [
{"id": "start", "Event": "d", "NextEventsID": "win",
 "KivoEvents": [{"target": "d", "call": "DialogManager.StartDialog", "arg": "ask"}]},
{"id": "win"}]}]}]},
{"name": "Dialogs", "id": "d", "components": [{"type": "DialogManager", "Executors": [{"id": "butler"}], "Dialogs": [
{"id": "ask", "ExecutorId": "butler", "Speechs": [{"Text": "Who?", "AudioLink": false}],
 "Answers": [{"Text": "Yes", "IDNextDialog": "yes"}]},
{"id": "yes", "ExecutorId": "butler", "LastDiologue": true, "Speechs": [{"Text": "Good.", "AudioLink": false}]}]}]},
{"name": "Levels", "components": [{"type": "ScenesManager", "NextLevel": "S"}]}]})";

struct Broken {
    const char* what;
    std::string from, to; ///< the change to kBase
    std::vector<std::string> findings;
};
void PrintTo(const Broken& b, std::ostream* out) {
    *out << b.what;
}

const Broken kBroken[] = {
    {"a StartDialog argument with two letters swapped",
     R"("arg": "ask")",
     R"("arg": "aks")",
     {"scene.json:4:70: warning[CW101]: "
      "Runner/EventsSystem.Scenarios[0].EventsSettings[0].KivoEvents[0].arg: "
      "StartDialog(\"aks\") names no dialogue of its DialogManager (did you mean \"ask\"?)",
      "scene.json:7:2: warning[CW301]: Dialogs/DialogManager.Dialogs[0].id: dialogue \"ask\" is never "
      "started: "
      "no StartDialog and no answer names it"}},
    {"an answer leading to a misspelt dialogue",
     R"("IDNextDialog": "yes")",
     R"("IDNextDialog": "yess")",
     {"scene.json:8:30: warning[CW101]: Dialogs/DialogManager.Dialogs[0].Answers[0].IDNextDialog: answer 0 "
      "of "
      "dialogue \"ask\" leads to dialogue \"yess\", which does not exist (did you mean \"yes\"?)",
      "scene.json:9:2: warning[CW301]: Dialogs/DialogManager.Dialogs[1].id: dialogue \"yes\" is never "
      "started: "
      "no StartDialog and no answer names it"}},
    {"a misspelt executor",
     R"("id": "ask", "ExecutorId": "butler")",
     R"("id": "ask", "ExecutorId": "buttler")",
     {"scene.json:7:15: warning[CW102]: Dialogs/DialogManager.Dialogs[0].ExecutorId: dialogue \"ask\" is "
      "spoken by executor \"buttler\", which is not in Executors (did you mean \"butler\"?)"}},
    {"a next entry id with two letters swapped, which also leaves the entry unreached",
     R"("NextEventsID": "win")",
     R"("NextEventsID": "wni")",
     {"scene.json:3:31: warning[CW104]: Runner/EventsSystem.Scenarios[0].EventsSettings[0].NextEventsID: "
      "entry "
      "\"start\" goes on to \"wni\", which is no entry of scenario \"main\" (did you mean \"win\"?)",
      "scene.json:5:2: warning[CW201]: Runner/EventsSystem.Scenarios[0].EventsSettings[1].id: entry \"win\" "
      "of "
      "scenario \"main\" is never reached from its first entry"}},
    {"a routing target that the manifest does not list",
     R"("NextLevel": "S")",
     R"("NextLevel": "Level2")",
     {"scene.json:10:61: warning[CW105]: Levels/ScenesManager.NextLevel: NextLevel \"Level2\" is no scene of "
      "the game's manifest"}},
    {"an id typed with a Latin letter where the dialogue has a Cyrillic one",
     R"("id": "ask", "ExecutorId")",
     "\"id\": \"\xD0\xB0sk\", \"ExecutorId\"",
     {"scene.json:4:70: warning[CW101]: "
      "Runner/EventsSystem.Scenarios[0].EventsSettings[0].KivoEvents[0].arg: "
      "StartDialog(\"ask\") names no dialogue of its DialogManager (did you mean \"\xD0\xB0sk\" (with a "
      "Cyrillic \xD0\xB0)?)",
      "scene.json:7:2: warning[CW301]: Dialogs/DialogManager.Dialogs[0].id: dialogue \"\xD0\xB0sk\" is never "
      "started: no StartDialog and no answer names it"}},
    {"a colour tag left open",
     R"("Text": "Who?")",
     R"("Text": "<color=#ff0000ff>Who?")",
     {"scene.json:7:52: warning[CW303]: Dialogs/DialogManager.Dialogs[0].Speechs[0].Text: speech 0 of "
      "dialogue "
      "\"ask\": a <color=...> is never closed with </color> (use only <color=#rrggbbaa>...</color>)"}},
    {"the only answer needs a rewarded ad",
     R"({"Text": "Yes", "IDNextDialog")",
     R"({"Type": "AnswerWithAdvertising", "Text": "Yes", "IDNextDialog")",
     {"scene.json:8:2: warning[CW401]: Dialogs/DialogManager.Dialogs[0].Answers: every answer of dialogue "
      "\"ask\" needs a rewarded ad: when no ad fills, the player is stuck (add an answer of type Answer)"}},
    {"the last entry goes back to the first",
     R"({"id": "win"})",
     R"({"id": "win", "NextEventsID": "start"})",
     {"scene.json:5:15: warning[CW203]: Runner/EventsSystem.Scenarios[0].EventsSettings[1].NextEventsID: "
      "entry "
      "\"win\" goes back to \"start\": scenario \"main\" loops forever, and nothing branches, ends or "
      "restarts "
      "the level (end the loop with an entry without NextEventsID, or bind SetScenarioIndex, EndLevel or "
      "RestartLevel)"}},
    {"a dialogue step with no last dialogue",
     R"("LastDiologue": true)",
     R"("LastDiologue": false)",
     {"scene.json:3:17: warning[CW202]: Runner/EventsSystem.Scenarios[0].EventsSettings[0].Event: the step "
      "of "
      "entry \"start\" never ends: no dialogue of its DialogManager is marked LastDiologue"}},
    {"an asset nothing uses",
     R"({"name": "S", "objects")",
     R"({"name": "S", "assets": {"clue": {"type": "Sprite"}}, "objects")",
     {"scene.json:1:26: warning[CW701]: assets/clue: the Sprite \"clue\" is defined but nothing uses it "
      "(remove "
      "it, or refer to it by name)"}},
    {"a picture whose image file is not there (and which nothing uses)",
     R"({"name": "S", "objects")",
     R"({"name": "S", "assets": {"clue": {"type": "Sprite", "image": "clue.svg"}}, "objects")",
     {"scene.json:1:53: warning[CW702]: assets/clue.image: the image file \"clue.svg\" of \"clue\" does not "
      "exist "
      "(the path is relative to the folder of game.json)",
      "scene.json:1:26: warning[CW701]: assets/clue: the Sprite \"clue\" is defined but nothing uses it "
      "(remove "
      "it, or refer to it by name)"}},
};

class LintFindings : public ::testing::TestWithParam<Broken> {};

TEST_P(LintFindings, GiveTheirCodePositionAndMessage) {
    const Broken& b = GetParam();
    std::string scene = kBase;
    const std::size_t at = scene.find(b.from);
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, b.from.size(), b.to);
    std::vector<std::string> texts;
    for (const Finding& f : lintScene(scene))
        texts.push_back(f.text());
    EXPECT_EQ(texts, b.findings);
}

INSTANTIATE_TEST_SUITE_P(Broken, LintFindings, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(*c) ? *c : '_';
                             return name;
                         });

TEST(LintFindings, TheBaseGameAndTheDemoHaveNone) {
    EXPECT_TRUE(lintScene(kBase).empty());
    LoadErrors errors;
    std::unique_ptr<Game> demo =
        Game::open(std::string(CASEWORK_SOURCE_DIR) + "/examples/demo/game.json", errors);
    ASSERT_TRUE(demo);
    std::string findings;
    for (const Finding& f : Linter(*demo).run())
        findings += f.text() + "\n";
    EXPECT_EQ(findings, "");
}

// The issue's own example: one dialogue renamed in the demo, whose dialogues are a script (.dlg). Every
// finding points at the script's line and column.
TEST(LintFindings, ARenamedDialogueOfTheDemoIsFoundInItsScript) {
    const std::filesystem::path demo = std::filesystem::path(CASEWORK_SOURCE_DIR) / "examples/demo";
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("casework-lint-demo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(copy);
    std::filesystem::copy(demo, copy, std::filesystem::copy_options::recursive);
    const std::filesystem::path script = copy / "parts/dialogue-level1.dlg";
    std::string text;
    {
        std::ifstream in(script);
        text.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t at = text.find("== l1-more ");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 10, "== l1-mroe");
    std::ofstream(script) << text;

    LoadErrors errors;
    std::unique_ptr<Game> game = Game::open(copy / "game.json", errors);
    ASSERT_TRUE(game);
    std::string findings;
    for (const Finding& f : Linter(*game).run())
        findings += f.text() + "\n";
    std::filesystem::remove_all(copy);
    EXPECT_EQ(
        findings,
        "parts/dialogue-level1.dlg:11:40: warning[CW101]: "
        "Dialogs/DialogManager.Dialogs[1].Answers[0].IDNextDialog: answer 0 of dialogue \"l1-ask\" leads "
        "to dialogue \"l1-more\", which does not exist (did you mean \"l1-mroe\"?)\n"
        "parts/dialogue-level1.dlg:13:39: warning[CW101]: "
        "Dialogs/DialogManager.Dialogs[1].Answers[2].IDNextDialog: answer 2 of dialogue \"l1-ask\" leads "
        "to dialogue \"l1-more\", which does not exist (did you mean \"l1-mroe\"?)\n"
        "parts/dialogue-level1.dlg:15:4: warning[CW301]: Dialogs/DialogManager.Dialogs[2].id: dialogue "
        "\"l1-mroe\" is never started: no StartDialog and no answer names it\n");
}

TEST(LintFindings, HintsNameALookAlikeLetter) {
    NameIndex names;
    names.add("Love\xD0\xA1ounter"); // with a Cyrillic С
    names.add("ask");
    EXPECT_EQ(names.hint("LoveCounter"), "did you mean \"Love\xD0\xA1ounter\" (with a Cyrillic \xD0\xA1)?");
    EXPECT_EQ(names.hint("aks"), "did you mean \"ask\"?");
    EXPECT_EQ(names.hint("tell"), "");
    // Two edits, for a name long enough to take them: two substitutions; an insertion and a deletion.
    names.add("l1-ask");
    EXPECT_EQ(names.hint("l1-axx"), "did you mean \"l1-ask\"?");
    EXPECT_EQ(names.hint("l1asks"), "did you mean \"l1-ask\"?");
    EXPECT_EQ(names.hint("l1-a"), ""); // two edits of a short name are noise
    NameIndex latin;
    latin.add("LoveCounter");
    EXPECT_EQ(latin.hint("Love\xD0\xA1ounter"),
              "did you mean \"LoveCounter\" (with Latin letters; this one has a Cyrillic \xD0\xA1)?");
}

TEST(LintFindings, NearMatchesOfManyAndOfHugeNamesStayBounded) {
    // A 512 KiB id is defined and looked up: no hint is sought for a name no one types, and its
    // neighbourhood is never built.
    NameIndex names;
    const std::string huge(512 * 1024, 'd');
    names.add(huge);
    EXPECT_TRUE(names.contains(huge));
    EXPECT_EQ(names.hint(huge + "x"), "");
    // Thousands of names sharing most of their letters: each lookup compares a bounded number of them and
    // still finds the one meant.
    for (int i = 0; i < 20000; ++i)
        names.add("d" + std::to_string(i));
    EXPECT_EQ(names.hint("d1234x"), "did you mean \"d1234\"?");
    EXPECT_EQ(names.hint("dd12345"), "did you mean \"d12345\"?");
    // Names longer than the deep index still find one-edit typos and swaps.
    const std::string longName = "interrogation-of-the-night-porter";
    names.add(longName);
    EXPECT_EQ(names.hint("interrogation-of-the-nihgt-porter"), "did you mean \"" + longName + "\"?");
    EXPECT_EQ(names.hint("interrogation-of-the-night-portr"), "did you mean \"" + longName + "\"?");
}

} // namespace
} // namespace casework::test
