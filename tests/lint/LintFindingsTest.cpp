// Small broken games, one mistake each, and the exact findings they give: code, file, line:column, place
// and message. The base game has none.
#include "lint/LintTestGame.h"

#include "casework/lint/NameIndex.h"
#include "support/ScratchFiles.h"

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

// One row of the table: the text `from` in kBase becomes `to`, and `findings` lists the texts the
// linter must then give, in its own order. `what` doubles as the test's name, so it has to differ
// from the other rows' once its spaces and punctuation are turned into underscores. An empty
// alsoFrom means that the row makes one change.
struct Broken {
    const char* what;
    std::string from, to; ///< the change to kBase
    std::vector<std::string> findings;
    std::string alsoFrom = "", alsoTo = ""; ///< a second change, where one mistake needs two places
};
// GoogleTest finds this by argument-dependent lookup when it prints a parameter. Without it a
// failed row would be shown as the raw bytes of the struct instead of its description.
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
    {"a speech that waits for a voice it does not have",
     R"("Who?", "AudioLink": false)",
     R"("Who?", "AudioLink": true)",
     {"scene.json:7:68: warning[CW304]: Dialogs/DialogManager.Dialogs[0].Speechs[0].AudioLink: speech 0 of "
      "dialogue \"ask\" waits for its voice but has no AudioClip (set an AudioClip or \"AudioLink\": "
      "false)"}},
    {"two answers on a panel with room for one",
     R"("Answers": [{"Text": "Yes", "IDNextDialog": "yes"}])",
     R"("AnswerPanel": "panel", "Answers": [{"Text": "Yes", "Prefab": "button", "IDNextDialog": "yes"},
 {"Text": "No", "Prefab": "button", "IDNextDialog": "yes"}])",
     {"scene.json:9:2: warning[CW305]: Dialogs/DialogManager.Dialogs[0].Answers[1]: dialogue \"ask\" offers "
      "2 "
      "answers, but its AnswerPanel has room for 1: the buttons from answer 1 on are off the panel (make the "
      "panel taller, the buttons smaller, or offer fewer answers)"},
     R"("NextLevel": "S"}]}]})",
     R"("NextLevel": "S"}]},
{"name": "Panel", "id": "panel", "components": [{"type": "UiRect", "size": [300, 100]}]}],
"templates": [{"name": "Button", "id": "button", "components": [{"type": "UiRect", "size": [300, 60]},
 {"type": "UiButton"}, {"type": "UiText"}, {"type": "AnswerButton", "Text": "button"}]}]})"},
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
    {"a dialogue id given twice",
     R"("id": "yes", "ExecutorId")",
     R"("id": "ask", "ExecutorId")",
     {"scene.json:8:30: warning[CW101]: Dialogs/DialogManager.Dialogs[0].Answers[0].IDNextDialog: answer 0 "
      "of "
      "dialogue \"ask\" leads to dialogue \"yes\", which does not exist",
      "scene.json:9:2: warning[CW306]: Dialogs/DialogManager.Dialogs[1].id: dialogue id \"ask\" is also "
      "Dialogs[0]'s: StartDialog(\"ask\") and the answers leading to it can play only one of the two (give "
      "the "
      "dialogue an id of its own)"}},
    {"an affection change in words",
     R"("Text": "Yes", "IDNextDialog")",
     R"x("Text": "Yes (+ten)", "IDNextDialog")x",
     {"scene.json:8:15: warning[CW307]: Dialogs/DialogManager.Dialogs[0].Answers[0].Text: answer 0 of "
      "dialogue "
      "\"ask\" ends in an affection change in words: \"Yes (+ten)\" is shown as the label and the affection "
      "stays 0 (write the change in digits: (+5) or (-5))"}},
    {"an entry id given twice",
     R"({"id": "win"})",
     R"({"id": "win"}, {"id": "win"})",
     {"scene.json:5:17: warning[CW204]: Runner/EventsSystem.Scenarios[0].EventsSettings[2].id: entry id "
      "\"win\" "
      "is also entry 1's in scenario \"main\": a next id only ever reaches the first, so this one never "
      "plays "
      "(give the entry an id of its own)",
      "scene.json:5:17: warning[CW201]: Runner/EventsSystem.Scenarios[0].EventsSettings[2].id: entry \"win\" "
      "of "
      "scenario \"main\" is never reached from its first entry"}},
    {"a scenario name given twice",
     R"({"id": "win"}]})",
     R"({"id": "win"}]}, {"id": "main", "EventsSettings": [{"id": "again"}]})",
     {"scene.json:5:19: warning[CW205]: Runner/EventsSystem.Scenarios[1].id: scenario \"main\" is also "
      "Scenarios[0]: choosing it starts both at once, each on its own chain of entries (give the scenario a "
      "name of its own)"}},
    {"a skin index past the skins",
     R"({"name": "Levels")",
     R"({"name": "Coat", "id": "coat", "components": [{"type": "SkinsManager", "Materials": []},
 {"type": "Timer", "OnEndTimer": [{"target": "coat", "call": "SkinsManager.SetSkin", "arg": 1}]}]},
{"name": "Levels")",
     {"scene.json:11:86: warning[CW107]: Coat/Timer.OnEndTimer[0].arg: SetSkin(1) names no skin of its "
      "SkinsManager: its Materials is empty (add the skins to Materials)"}},
    {"an evidence name that names no item",
     R"({"name": "Levels")",
     R"({"name": "Pick", "components": [{"type": "Evidence", "NeededID": "knfie"}]},
{"name": "Knife", "components": [{"type": "Item", "id": "knife"}]},
{"name": "Levels")",
     {"scene.json:10:54: warning[CW108]: Pick/Evidence.NeededID: NeededID \"knfie\" names no Item of the "
      "scene: "
      "every pick is a wrong one (did you mean \"knife\"?)"}},
    {"pulse patterns of one key each",
     R"({"name": "Levels")",
     R"({"name": "Pulse", "components": [{"type": "Pulse", "QuantityPulses": 3, "Speed": 50,
 "MultiplicationPosition": 100, "PulsesPaterns": [{"keys": [[0, 1]]}, {"keys": [[0.5, 0], [0.5, 1]]}]}]},
{"name": "Levels")",
     {"scene.json:10:52: warning[CW605]: Pulse/Pulse.QuantityPulses: QuantityPulses asks for 3 hits, but no "
      "pattern pulse can be hit: every pattern has no width (one key, or all its keys at one time, or "
      "MultiplicationPosition 0), so none spans the judging line (give a pattern keys at two times or more, "
      "and the game a Speed above 0)"}},
};

// The rows run under the suite name Broken/LintFindings, while the plain TESTs below form a suite
// called LintFindings on the default fixture. A filter of LintFindings.* therefore picks the plain
// tests and leaves out the rows; *LintFindings.* picks both.
class LintFindings : public ::testing::TestWithParam<Broken> {};

// Makes the row's change in a copy of kBase, lints the result and compares the whole texts.
// lintScene also reads the game one scene at a time and fails the row if the two ways differ, so
// each row checks both.
TEST_P(LintFindings, GiveTheirCodePositionAndMessage) {
    const Broken& b = GetParam();
    std::string scene = kBase;
    // The first match is the one replaced, so `from` has to be long enough to hit the right place.
    // The bare text "id": "main" or "Text": would be found at its first use, whichever object that
    // is in.
    const std::size_t at = scene.find(b.from);
    // A row whose `from` no longer occurs in kBase stops here. Going on would hand npos to
    // replace, which throws out_of_range, and the row would fail without saying that its text is
    // out of date.
    ASSERT_NE(at, std::string::npos);
    scene.replace(at, b.from.size(), b.to);
    // The second search runs on the text as the first change left it, so alsoFrom could also match
    // something that `to` brought in. The row with two answers uses this: its first change adds
    // the answers and names the panel, its second adds that panel, 100 high, and the button
    // template, 60 high. Two buttons need 120, so there is room for one.
    if (!b.alsoFrom.empty()) {
        const std::size_t also = scene.find(b.alsoFrom);
        ASSERT_NE(also, std::string::npos);
        scene.replace(also, b.alsoFrom.size(), b.alsoTo);
    }
    // The findings are compared as text, which covers file, line, column, code, place and message
    // in one go and makes a failure readable as it stands.
    std::vector<std::string> texts;
    for (const Finding& f : lintScene(scene))
        texts.push_back(f.text());
    // Vectors are equal only with the same texts in the same order, so a surplus finding fails the
    // row as much as a lacking one. That is why a mistake with a side effect lists both: a
    // misspelt NextEventsID gives CW104 for the id and CW201 for the entry nobody reaches any
    // more.
    EXPECT_EQ(texts, b.findings);
}

// GoogleTest would number the rows by default; the function given as the last argument names them
// after `what`, so that a failing row can be told from its name and run alone.
INSTANTIATE_TEST_SUITE_P(Broken, LintFindings, ::testing::ValuesIn(kBroken),
                         [](const ::testing::TestParamInfo<Broken>& info) {
                             // A parameter name may hold only ASCII letters, digits and
                             // underscores and must be unique in the suite. Every other character
                             // becomes one underscore: "not there (and which" turns into
                             // not_there__and_which, with two underscores for the space and the
                             // bracket.
                             std::string name;
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(*c) ? *c : '_';
                             return name;
                         });

// The ground the table stands on: with no finding in kBase itself, whatever a row reports comes
// from its change. The demo is held to the same, so a new rule that reports something in it shows
// up here.
TEST(LintFindings, TheBaseGameAndTheDemoHaveNone) {
    // An empty list alone could also mean that the scene did not load, but lintGame records a
    // failure of its own in that case.
    EXPECT_TRUE(lintScene(kBase).empty());
    LoadErrors errors;
    // The demo is opened in the source tree and not copied, since nothing here changes it.
    // CASEWORK_SOURCE_DIR has to be defined by the build as a string.
    std::unique_ptr<Game> demo =
        Game::open(std::string(CASEWORK_SOURCE_DIR) + "/examples/demo/game.json", errors);
    // An ASSERT and not an EXPECT, because the linter below is given *demo and a null pointer must
    // not get that far.
    ASSERT_TRUE(demo);
    // The texts are joined so that a failure prints the findings themselves, which a bare check
    // for emptiness would not.
    std::string findings;
    for (const Finding& f : Linter(*demo).run())
        findings += f.text() + "\n";
    EXPECT_EQ(findings, "");
}

// What one scene's rules need of the others: the first scene routes to the last by a name written twice
// in its file (the last one counts, as the parse keeps it) and to the second by a name whose key is
// written with an escape, a part two scenes include reports its finding once,
// and an asset counts as used where another scene names it, or not at all (lintGame also reads the game
// one scene at a time, as `casework check` does, and compares).
TEST(LintFindings, ScenesSeeTheWholeGame) {
    // kBase with another start than `{"name": "S"` and more objects at the end of its list.
    auto scene = [](const std::string& start, const std::string& next, const std::string& more) {
        // The 12 characters cut from the front are {"name": "S", which `start` replaces. The 14
        // taken off the size are those 12 and the closing ]} at the end, so that `more` can be
        // added to the objects before the list and the scene are closed again. A change to the
        // first or last characters of kBase has to be followed here.
        std::string out = start + kBase.substr(12, kBase.size() - 14) + ", " + more + "]}";
        // 16 is the length of "NextLevel": "S" with its quotes, colon and space. The same place
        // gets an AdditionalSceneId of B, so every scene built here refers to the second one,
        // whose name key is written with an escape.
        out.replace(out.find(R"("NextLevel": "S")"), 16,
                    "\"NextLevel\": \"" + next + "\", \"AdditionalSceneId\": \"B\"");
        return out;
    };
    // The scenes a.json and c.json both include this part, and the fault in it must still be
    // listed once.
    const std::string help = R"({"include": "part.json"})";
    // The call names a dialogue "help", while the scenes that include the part have "ask" and
    // "yes", neither close enough for a hint. The eight spaces before "onClick" belong to the raw
    // string and count towards the column: "arg" starts at 2:74, and indenting this line
    // differently would move it.
    const std::string part = R"({"objects": [{"name": "Help", "components": [{"type": "UiButton",
        "onClick": [{"target": "d", "call": "DialogManager.StartDialog", "arg": "help"}]}]}]})";
    std::vector<std::string> texts;
    // The routes are a to C, b to A and c to B. They resolve only if c.json is known by its second
    // name, C and not X, and if b.json's escaped key is read as "name"; otherwise CW105 would join
    // the list. Of the two sprites in c.json, "gem" is the text of a label in a.json, and "dust"
    // is named nowhere.
    for (const Finding& f : lintGame(
             {{"game.json", R"({"name": "T", "scenes": ["a.json", "b.json", "c.json"]})"},
              {"a.json",
               scene(R"({"name": "A")", "C",
                     help + R"(, {"name": "Label", "components": [{"type": "UiText", "text": "gem"}]})")},
              {"b.json", scene(R"({"n\u0061me": "B")", "A", R"({"name": "Spare"})")},
              {"c.json",
               scene(R"({"name": "X", "assets": {"gem": {"type": "Sprite"}, "dust": {"type": "Sprite"}},
"name": "C")",
                     "B", help)},
              {"part.json", part}}))
        texts.push_back(f.text());
    // The first finding carries the name of the part and not that of a scene including it. That
    // nothing else is listed matters just as much: no CW105 for the routes and no CW701 for "gem".
    EXPECT_EQ(texts,
              (std::vector<std::string>{
                  "part.json:2:74: warning[CW101]: Help/UiButton.onClick[0].arg: StartDialog(\"help\") "
                  "names no dialogue of its DialogManager",
                  "c.json:1:53: warning[CW701]: assets/dust: the Sprite \"dust\" is defined but nothing "
                  "uses it (remove it, or refer to it by name)"}));
}

// An image in a folder beside the game's whose name extends it ("g2" starts with "g") is outside the game's
// folder, though the file is there.
TEST(LintFindings, AnImageBesideTheGameFolderIsOutsideIt) {
    // The process id keeps test processes that run at the same time out of each other's folders.
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("casework-lint-beside-" + std::to_string(::getpid()));
    // Ids are used again, so a folder left by a run that was cut short could still be here.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "g");
    std::filesystem::create_directories(root / "g2");
    // The image is really written, so that the finding can be about the place of the file and not
    // about its absence. A check that compared the paths as plain text would let it pass, as the
    // path of g2 begins with that of g.
    std::ofstream(root / "g2/clue.svg") << "<svg xmlns='http://www.w3.org/2000/svg'/>";
    std::ofstream(root / "g/game.json") << R"({"name": "T", "scenes": ["scene.json"]})";
    std::ofstream(root / "g/scene.json")
        << R"({"name": "S", "assets": {"clue": {"type": "Sprite", "image": "../g2/clue.svg"}}, "objects": []})";
    LoadErrors errors;
    std::unique_ptr<Game> game = Game::open(root / "g/game.json", errors);
    std::vector<std::string> texts;
    // A plain `if` and not an ASSERT here, because an ASSERT returns at once and would leave the
    // folder behind. The load is asserted after the removal below. The loop keeps CW702 alone,
    // since the sprite is also used by nothing, which has a finding of its own.
    if (game)
        for (const Finding& f : Linter(*game).run())
            if (f.code == "CW702") texts.push_back(f.text());
    std::filesystem::remove_all(root);
    ASSERT_TRUE(game);
    // The wording must be that of an image outside the folder. An image inside it that is lacking
    // has the same code, CW702, but says "does not exist".
    EXPECT_EQ(
        texts,
        (std::vector<std::string>{
            "scene.json:1:53: warning[CW702]: assets/clue.image: the image \"../g2/clue.svg\" of "
            "\"clue\" is outside the game's folder (the path is relative to the folder of game.json)"}));
}

// The issue's own example: one dialogue renamed in the demo, whose dialogues are a script (.dlg). Every
// finding points at the script's line and column.
TEST(LintFindings, ARenamedDialogueOfTheDemoIsFoundInItsScript) {
    // The demo is copied because the fault is written into its files, and the other tests read the
    // example itself.
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("casework-lint-demo-" + std::to_string(::getpid()));
    std::filesystem::remove_all(copy);
    copyExample("demo", copy);
    // The rename touches the heading alone. The answers that lead to l1-more keep the old name, so
    // one change gives three findings: CW101 for answers 0 and 2 of l1-ask, and CW301 for the
    // dialogue, which nothing starts under its new name. The two names differ by one swap of
    // neighbouring letters, hence the hints.
    replaceInFile(copy / "parts/dialogue-level1.dlg", "== l1-more ", "== l1-mroe ");

    // The result is a string that no longer needs the files, so the copy can go before the
    // comparison, and it goes whether or not that fails.
    const std::string findings = lintFindingsText(copy / "game.json");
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

// Faults written in the demo's own files: an affection change in words in its dialogue script, a dialogue
// id given twice there, and the lab report's rewarded video without the button that skips it. Each is
// found at its line and column in the file it was written in.
TEST(LintFindings, FaultsInTheDemoAreFoundWhereTheyWereWritten) {
    const std::filesystem::path copy =
        std::filesystem::temp_directory_path() / ("casework-lint-faults-" + std::to_string(::getpid()));
    std::filesystem::remove_all(copy);
    copyExample("demo", copy);
    // Paths are given relative to the copy, which keeps the changes below from reaching the
    // example in the source tree.
    auto replace = [&](const std::string& file, const std::string& from, const std::string& to) {
        replaceInFile(copy / file, from, to);
    };
    // The bracket still ends the answer as an affection change would, but holds no digits, so it
    // stays part of the label and the affection does not move.
    replace("parts/dialogue-level1.dlg", "* You are lying! (-3)", "* You are lying! (-three)");
    // One change with two effects. The script now has l1-ask twice, which is CW306 at the second
    // heading, and no l1-more is left, so the two answers leading there get CW101. They carry no
    // hint this time, as no remaining name is near enough.
    replace("parts/dialogue-level1.dlg", "== l1-more ", "== l1-ask ");
    // The button stays but no longer ends the event of adRewarded, which leaves the reward as the
    // one way out of that step. The finding is placed at the Event of the entry "report" that
    // waits for it, not at the button that was changed.
    replace("scenes/level1.json",
            R"({"type": "UiButton", "onClick": [{"target": "adRewarded", "call": "Event.EndEvent"}]})",
            R"({"type": "UiButton"})");

    const std::string findings = lintFindingsText(copy / "game.json");
    std::filesystem::remove_all(copy);
    // Three changes, five findings. Those of the script come in the order of its lines, whichever
    // change caused them, and the scene's own file follows.
    EXPECT_EQ(
        findings,
        "parts/dialogue-level1.dlg:11:40: warning[CW101]: "
        "Dialogs/DialogManager.Dialogs[1].Answers[0].IDNextDialog: answer 0 of dialogue \"l1-ask\" leads "
        "to dialogue \"l1-more\", which does not exist\n"
        "parts/dialogue-level1.dlg:12:3: warning[CW307]: Dialogs/DialogManager.Dialogs[1].Answers[1].Text: "
        "answer 1 of dialogue \"l1-ask\" ends in an affection change in words: \"You are lying! (-three)\" "
        "is shown as the label and the affection stays 0 (write the change in digits: (+5) or (-5))\n"
        "parts/dialogue-level1.dlg:13:39: warning[CW101]: "
        "Dialogs/DialogManager.Dialogs[1].Answers[2].IDNextDialog: answer 2 of dialogue \"l1-ask\" leads "
        "to dialogue \"l1-more\", which does not exist\n"
        "parts/dialogue-level1.dlg:15:4: warning[CW306]: Dialogs/DialogManager.Dialogs[2].id: dialogue id "
        "\"l1-ask\" is also Dialogs[1]'s: StartDialog(\"l1-ask\") and the answers leading to it can play "
        "only one of the two (give the dialogue an id of its own)\n"
        "scenes/level1.json:120:19: warning[CW401]: "
        "Runner/EventsSystem.Scenarios[1].EventsSettings[8].Event: "
        "the step of entry \"report\" ends only with a rewarded video watched to its reward: a player who "
        "closes the video early is stuck (give the step a way on without the reward: a button or a Timer "
        "bound to its Event.EndEvent)\n");
}

// Tests the index without a game around it: names are added, then hint is asked about a name that
// is not among them and gives either a finished phrase or an empty string.
TEST(LintFindings, HintsNameALookAlikeLetter) {
    NameIndex names;
    // The two bytes are the UTF-8 form of one letter. A hex escape runs on for as long as hex
    // digits follow; here the next character is "o", so it ends where it should.
    names.add("Love\xD0\xA1ounter"); // with a Cyrillic С
    names.add("ask");
    // Both names look alike on the screen, so the plain question would seem to offer what was
    // already typed. The hint therefore says which letter differs.
    EXPECT_EQ(names.hint("LoveCounter"), "did you mean \"Love\xD0\xA1ounter\" (with a Cyrillic \xD0\xA1)?");
    // Two neighbouring letters swapped are near enough even in a name of three letters.
    EXPECT_EQ(names.hint("aks"), "did you mean \"ask\"?");
    // No name is near, and the answer is an empty string instead of the least bad guess.
    EXPECT_EQ(names.hint("tell"), "");
    // Two edits, for a name long enough to take them: two substitutions; an insertion and a deletion.
    names.add("l1-ask");
    // The s and the k are each replaced by an x.
    EXPECT_EQ(names.hint("l1-axx"), "did you mean \"l1-ask\"?");
    // The hyphen has to be put in after l1 and the last s taken out, which makes two edits
    // although both names have six letters.
    EXPECT_EQ(names.hint("l1asks"), "did you mean \"l1-ask\"?");
    EXPECT_EQ(names.hint("l1-a"), ""); // two edits of a short name are noise
    // A second index, so that the Latin spelling is the only candidate. The odd letter is now in
    // the name that was looked up, and the hint words it the other way round.
    NameIndex latin;
    latin.add("LoveCounter");
    EXPECT_EQ(latin.hint("Love\xD0\xA1ounter"),
              "did you mean \"LoveCounter\" (with Latin letters; this one has a Cyrillic \xD0\xA1)?");
}

TEST(LintFindings, NearMatchesOfManyAndOfHugeNamesStayBounded) {
    // A 512 KiB id is defined and looked up: no hint is sought for a name no one types, and its
    // neighbourhood is never built.
    NameIndex names;
    // Half a mebibyte of one letter. An index that stored every variant with a letter or two left
    // out would need an enormous amount of memory for this single name.
    const std::string huge(512 * 1024, 'd');
    names.add(huge);
    // Leaving a name out of the search for near ones must not lose it for the exact lookup, or
    // references to it would be reported as naming nothing.
    EXPECT_TRUE(names.contains(huge));
    // One added letter would be a near miss in a short name; at this length the answer is no hint.
    EXPECT_EQ(names.hint(huge + "x"), "");
    // Thousands of names sharing most of their letters: each lookup compares a bounded number of them and
    // still finds the one meant.
    for (int i = 0; i < 20000; ++i)
        names.add("d" + std::to_string(i));
    // The names d12340 to d12349 are in the index too and are also one edit away, by replacing the
    // x. The expected answer is the name that is left when the x is dropped.
    EXPECT_EQ(names.hint("d1234x"), "did you mean \"d1234\"?");
    // The numbers end at 19999, so d12345 is the only name one edit away: the doubled d goes.
    EXPECT_EQ(names.hint("dd12345"), "did you mean \"d12345\"?");
    // Names longer than the deep index still find one-edit typos and swaps.
    const std::string longName = "interrogation-of-the-night-porter";
    // Added to the same crowded index, so the long name has to be found beside the 20000 short
    // ones.
    names.add(longName);
    // The g and the h of "night" are swapped; in the next lookup the e of "porter" is missing.
    // Both are a single slip in a name of 33 characters.
    EXPECT_EQ(names.hint("interrogation-of-the-nihgt-porter"), "did you mean \"" + longName + "\"?");
    EXPECT_EQ(names.hint("interrogation-of-the-night-portr"), "did you mean \"" + longName + "\"?");
}

} // namespace
} // namespace casework::test
