// The game in other languages, run as a writer runs the tool: line ids written once into the files,
// the table extracted, translated, checked and played.
#include "support/ToolFixture.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

namespace {

using casework::test::readAll;
using casework::test::ToolRun;

// Gives each test a small game of its own whose lines come from two places: a dialogue script, and
// a JSON part that the scene includes. The runner starts only the dialogue "hello"; the quiz is
// there for its lines to be given ids, extracted and checked.
class Strings : public casework::test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        // The 0.02 s frame sets the times in the transcripts expected below, where frame 4 is
        // t=0.080.
        file("game/game.json", R"({"name": "Talk", "scenes": ["scene.json"],
            "settings": {"frameTime": 0.02, "fixedDeltaTime": 0.02}})");
        file("game/scene.json", R"({"name": "S", "objects": [
  {"name": "Voice", "id": "voice", "components": [{"type": "AudioPlayer"}, {"type": "AudioManager", "audioSource": "voice"}]},
  {"name": "Box", "id": "box"},
  {"name": "Text", "id": "text", "components": [{"type": "UiText"}]},
  {"name": "Talk", "id": "talk", "components": [{"type": "DialogManager", "AudioManager": "voice",
    "Executors": [{"id": "w", "BlackboardText": "box", "Text": "text"}], "Dialogs": {"include": "talk.dlg"}}]},
  {"name": "Runner", "components": [{"type": "EventsSystem", "ScenarioIndex": "main", "Scenarios": [{"id": "main",
    "EventsSettings": [{"id": "go", "KivoEvents": [{"target": "talk", "call": "DialogManager.StartDialog", "arg": "hello"}]}]}]}]},
  {"include": "parts/quiz.json"}]})");
        // The three lines differ in what giving an id means: the first has brackets to extend, the
        // second already has an id, and the third has no brackets. The comment and the run of
        // spaces before a bracket have to survive the rewrite.
        file("game/talk.dlg", "# the first words\n"
                              "== hello [last]\n"
                              "w: Look! [start=-1 speed=0.5]\n"
                              "w: A <b>clue</b>, here.   [start=-1 speed=0.2 id=hello.2]\n"
                              "w: Hmm\n");
        // One speech and two answers without ids. The limit of 12 on the speech is what the length
        // check below uses.
        file("game/parts/quiz.json", R"({"objects": [{"name": "Quiz", "components": [{"type": "DialogManager",
  "Dialogs": [{"id": "q", "ExecutorId": "w", "Speechs": [{"Text": "Which one?", "MaxLength": 12}],
    "Answers": [{"Text": "The left one"}, {"Text": "The right one", "AddingScaleLove": 2}]}]}]}]})");
    }
    std::string game() const { return (dir_ / "game/game.json").string(); }
};

TEST_F(Strings, IdsAreWrittenOnceIntoEachLinesOwnFileAndNeverChanged) {
    const ToolRun r = run("strings ids " + game());
    EXPECT_EQ(r.code, 0) << r.err;
    // The three ids in the part are for a speech and two answers; the script gets two because one
    // of its three lines has an id already.
    EXPECT_EQ(r.out, "parts/quiz.json: 3 line ids given\ntalk.dlg: 2 line ids given\n");
    // A given id stays; a new one never takes an id in use (hello.2 is taken, so the third is hello.3).
    EXPECT_EQ(readAll(dir_ / "game/talk.dlg"), "# the first words\n"
                                               "== hello [last]\n"
                                               "w: Look! [start=-1 speed=0.5 id=hello.1]\n"
                                               "w: A <b>clue</b>, here.   [start=-1 speed=0.2 id=hello.2]\n"
                                               "w: Hmm [id=hello.3]\n");
    // Speeches and answers are numbered apart, q.1 against q.a1 and q.a2. The id goes in as the
    // first member, and the rest of the text, line breaks included, stays as it was written.
    EXPECT_EQ(readAll(dir_ / "game/parts/quiz.json"),
              R"({"objects": [{"name": "Quiz", "components": [{"type": "DialogManager",
  "Dialogs": [{"id": "q", "ExecutorId": "w", "Speechs": [{"LineId": "q.1", "Text": "Which one?", "MaxLength": 12}],
    "Answers": [{"LineId": "q.a1", "Text": "The left one"}, {"LineId": "q.a2", "Text": "The right one", "AddingScaleLove": 2}]}]}]}]})");
    const std::string script = readAll(dir_ / "game/talk.dlg");
    // A second run finds nothing to do and has to leave the script byte for byte the same.
    const ToolRun again = run("strings ids " + game());
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.out, "every line has an id already\n");
    EXPECT_EQ(readAll(dir_ / "game/talk.dlg"), script);
    EXPECT_EQ(run("check " + game()).code, 0);
}

TEST_F(Strings, AnIdCopiedOntoTheSecondPartOfASplitLineIsReported) {
    file("game/talk.dlg", "== hello [last]\n"
                          "w: A clue, [id=hello.2]\n"
                          "w: here. [id=hello.2]\n"
                          "w: A clue, [id=hello.2]\n");
    // A copied id is reported on stderr but does not fail the command.
    const ToolRun r = run("strings ids " + game());
    EXPECT_EQ(r.code, 0) << r.err;
    // The third line repeats the first one's text: one line said twice, not a split.
    EXPECT_EQ(r.err, "talk.dlg:3: the id hello.2 is also on talk.dlg:2 with another text (a line split by "
                     "copying it?): give this part its own id, then carry the translations with casework "
                     "strings migrate\n");
}

TEST_F(Strings, ExtractTranslateThenCheckReportsTheStaleAndTheMissingLine) {
    // The table is keyed by line id, so the ids have to be written before it is extracted.
    ASSERT_EQ(run("strings ids " + game()).code, 0);
    const ToolRun en = run("strings extract " + game());
    ASSERT_EQ(en.code, 0) << en.err;
    // Rows end in CRLF, and a text that holds a comma is put in quotes. The context tells the
    // translator where the line stands; the last answer's (+2) comes from its AddingScaleLove.
    EXPECT_EQ(en.out, "id,speaker,text,context,max_length,translation\r\n"
                      "hello.1,w,Look!,hello: speech 1 of 3,,\r\n"
                      "hello.2,w,\"A <b>clue</b>, here.\",hello: speech 2 of 3,,\r\n"
                      "hello.3,w,Hmm,hello: speech 3 of 3,,\r\n"
                      "q.1,w,Which one?,q: speech 1 of 1,12,\r\n"
                      "q.a1,(player),The left one,q: answer 1 of 2,,\r\n"
                      "q.a2,(player),The right one,q: answer 2 of 2 (+2),,\r\n");
    // The translator fills in the last column of every row, keeping the markup.
    std::istringstream rows(en.out);
    std::string fr, row;
    // getline leaves the CR at the end of each row. The header keeps it and gets its newline back;
    // the other rows drop it, take the translation after their last comma and end in CRLF again.
    // Row 2 is hello.2, whose source has a bold pair, so its translation becomes "<b>FR</b> 2"
    // while row 1 gets "FR 1".
    for (int n = 0; std::getline(rows, row); ++n)
        fr += n == 0 ? row + "\n"
                     : row.substr(0, row.size() - 1) + (n == 2 ? "<b>FR</b> " : "FR ") + std::to_string(n) +
                           "\r\n";
    file("fr.csv", fr);
    const std::string check = "check " + game() + " --locale " + (dir_ / "fr.csv").string();
    const ToolRun clean = run(check);
    EXPECT_EQ(clean.code, 0) << clean.err;
    EXPECT_EQ(clean.err, "");
    EXPECT_NE(clean.out.find(": 6 of 6 lines translated, 0 findings"), std::string::npos) << clean.out;

    // Then the writer changes a line and adds one.
    std::string script = readAll(dir_ / "game/talk.dlg");
    // Five is the length of "Look!". The id in the brackets is not touched, which is how the
    // table's row can still be matched and found stale.
    script.replace(script.find("Look!"), 5, "Look there!");
    file("game/talk.dlg", script + "w: And this.\n");
    // The added line needs an id before the check can name it; 1 to 3 are in use, so it becomes
    // hello.4.
    ASSERT_EQ(run("strings ids " + game()).code, 0);
    const ToolRun r = run(check);
    EXPECT_EQ(r.code, 0) << r.err;
    const std::string table = (dir_ / "fr.csv").string();
    const std::string talk = (dir_ / "game/talk.dlg").string(); // from the current folder
    // The missing line is reported at its place in the script, the sixth line of the file, and the
    // stale one at its row in the table, the second after the header.
    EXPECT_EQ(r.err, talk + ":6:1: warning[CW501]: \"hello.4\" is missing from " + table +
                         " (the authored text is played; casework strings extract lists every line)\n" +
                         table +
                         ":2:1: warning[CW503]: \"hello.1\" was translated from \"Look!\", but the line now "
                         "reads \"Look there!\" (stale) (translate the new text, then copy it into the text "
                         "column)\n");
    // A stale line still counts as translated: of seven lines only hello.4 has no translation.
    EXPECT_NE(r.out.find(": 6 of 7 lines translated, 2 findings"), std::string::npos) << r.out;
    // With --werror the same findings are printed as errors and the exit code turns from 0 to 65.
    const ToolRun strict = run(check + " --werror");
    EXPECT_EQ(strict.code, 65);
    EXPECT_EQ(strict.err.find(talk + ":6:1: error[CW501]: "), 0u) << strict.err;
}

TEST_F(Strings, CheckNamesEveryKindOfTranslationProblemAtItsRow) {
    ASSERT_EQ(run("strings ids " + game()).code, 0);
    // The columns are found by name, so an additional one in front does no harm. The last two rows
    // are correct and must raise nothing. Row 4 is judged although row 5 would fit the limit: the
    // first row for an id is the one that counts, and the second is reported as a duplicate.
    file("fr.csv", "notes,id,text,translation\n"
                   ",hello.1,Look!,\n"                                       // 2: untranslated
                   ",hello.2,\"A <b>clue</b>, here.\",\"Un indice, ici.\"\n" // 3: markup lost
                   ",q.1,Which one?,Laquelle des deux ?\n"                   // 4: over 12
                   ",q.1,Which one?,Laquelle ?\n"                            // 5: a second row
                   ",gone.1,Bye,Salut\n"                                     // 6: no such line
                   ",q.a1,The left one,\"<i>Celle</i> de gauche\"\n"         // 7: markup added
                   ",q.a2,The right one,Celle de droite\n"
                   ",hello.3,Hmm,Hum\n");
    const ToolRun r = run("check " + game() + " --locale " + (dir_ / "fr.csv").string());
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.err);
    std::string codes;
    // Shortens each finding to its code and row: "fr.csv:2:1: warning[CW502]" becomes "CW502@2".
    // Ten is the length of ": warning[" and five that of a code. The colons around the row are
    // sought from the right, so one in the folder's path does not disturb it.
    for (std::string line; std::getline(lines, line);) {
        const std::size_t at = line.find(": warning[");
        ASSERT_NE(at, std::string::npos) << line;
        const std::size_t place = line.rfind(':', at - 1);
        codes += line.substr(at + 10, 5) + "@" +
                 line.substr(line.rfind(':', place - 1) + 1, place - line.rfind(':', place - 1) - 1) + " ";
    }
    // The order is part of the check: findings about rows matched to a line come first, then the
    // duplicate, then the row without a line.
    EXPECT_EQ(codes, "CW502@2 CW505@3 CW504@4 CW505@7 CW509@5 CW506@6 ") << r.err;
    EXPECT_NE(r.err.find("the translation of \"q.1\" is 19 long, over its limit of 12"), std::string::npos);
    EXPECT_NE(r.err.find("the markup of \"hello.2\" differs from the source's: none instead of <b></b>"),
              std::string::npos);

    // A table without a translation column cannot be used, so this ends with 65, unlike the
    // findings above, which leave the exit code at 0.
    file("bad.csv", "id,text\nx,y\n");
    const ToolRun bad = run("check " + game() + " --locale " + (dir_ / "bad.csv").string());
    EXPECT_EQ(bad.code, 65);
    EXPECT_NE(bad.err.find("bad.csv:1:1: the first row names the columns"), std::string::npos) << bad.err;
}

// Typing counts 16-bit units: a translation of another length types in other steps over the same Speed,
// and a character outside the basic plane takes two of them (for one step half of it is drawn).
TEST_F(Strings, ATranslatedRunTypesTheTranslationAndFallsBackWithAWarning) {
    ASSERT_EQ(run("strings ids " + game()).code, 0);
    // Leaves out hello.2 on purpose, for the warning below, and has just the three columns that
    // are needed.
    file("fr.csv", "id,text,translation\nhello.1,Look!,Regarde 🔍\nhello.3,Hmm,Hum\n");
    // Frame 31 brings the last expected change, so 32 frames cover the typing of the first line
    // and end before the second one shows.
    const std::string args =
        "play " + game() + " --fresh --trace --frames 32 --locale " + (dir_ / "fr.csv").string();
    const ToolRun r = run(args);
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::string typed;
    for (std::string line; std::getline(lines, line);)
        if (line.find("] text: Text = ") != std::string::npos) typed += line + "\n";
    // The part not typed yet follows in a fully transparent colour. "Regarde " is eight units and
    // the magnifying glass two, so ten steps run from frame 1 to frame 28, three frames apart. At
    // frame 25 nine units are shown, the glass is cut in two, and each half prints as U+FFFD.
    // Frame 31 drops the empty colour tag.
    EXPECT_EQ(typed, "[f1 t=0.020 r=0.020] text: Text = \"R<color=#ffffff00>egarde 🔍</color>\"\n"
                     "[f4 t=0.080 r=0.080] text: Text = \"Re<color=#ffffff00>garde 🔍</color>\"\n"
                     "[f7 t=0.140 r=0.140] text: Text = \"Reg<color=#ffffff00>arde 🔍</color>\"\n"
                     "[f10 t=0.200 r=0.200] text: Text = \"Rega<color=#ffffff00>rde 🔍</color>\"\n"
                     "[f13 t=0.260 r=0.260] text: Text = \"Regar<color=#ffffff00>de 🔍</color>\"\n"
                     "[f16 t=0.320 r=0.320] text: Text = \"Regard<color=#ffffff00>e 🔍</color>\"\n"
                     "[f19 t=0.380 r=0.380] text: Text = \"Regarde<color=#ffffff00> 🔍</color>\"\n"
                     "[f22 t=0.440 r=0.440] text: Text = \"Regarde <color=#ffffff00>🔍</color>\"\n"
                     "[f25 t=0.500 r=0.500] text: Text = \"Regarde \uFFFD<color=#ffffff00>\uFFFD</color>\"\n"
                     "[f28 t=0.560 r=0.560] text: Text = \"Regarde 🔍<color=#ffffff00></color>\"\n"
                     "[f31 t=0.620 r=0.620] text: Text = \"Regarde 🔍\"\n");
    // Without --locale the same frame 7 shows two units of "Look!" where the translation shows
    // three.
    const std::string authored = run("play " + game() + " --fresh --trace --frames 32").out;
    EXPECT_NE(authored.find("[f7 t=0.140 r=0.140] text: Text = \"Lo<color=#ffffff00>ok!</color>\""),
              std::string::npos)
        << "five units of the authored text, a step every 6 frames";
    // The warning comes first on stderr, though the run ends before hello.2 is typed.
    const std::string missing = (dir_ / "game/talk.dlg").string() +
                                ":4:1: warning[CW501]: \"hello.2\" is missing from " +
                                (dir_ / "fr.csv").string();
    EXPECT_EQ(r.err.find(missing), 0u) << r.err;
    // --fail-on warning turns the missing line into exit code 1 and repeats the finding; with the
    // threshold at error the same run passes.
    const ToolRun failing = run(args + " --fail-on warning");
    EXPECT_EQ(failing.code, 1);
    EXPECT_NE(failing.err.find("(the first of its kind):\n" + missing), std::string::npos) << failing.err;
    EXPECT_EQ(run(args + " --fail-on error").code, 0);
}

// The demo's French table covers every line, and the walkthrough (its answers as the French game shows
// them) replays to its own golden transcript: the same story, typed in French.
TEST_F(Strings, TheDemoChecksCleanAndReplaysInFrench) {
    const ToolRun checked = run("check examples/demo/game.json --locale examples/demo/locale/fr.csv");
    EXPECT_EQ(checked.code, 0) << checked.err;
    EXPECT_EQ(checked.err, "");
    EXPECT_EQ(checked.out, "examples/demo/locale/fr.csv: 14 of 14 lines translated, 0 findings\n");
    // --fail-on warning makes a gap in the table fail the replay by itself, besides a difference
    // from the golden.
    const ToolRun r =
        run("play examples/demo/game.json --input examples/demo/walkthrough.fr.timeline --fresh --trace "
            "--locale examples/demo/locale/fr.csv --fail-on warning --expect "
            "examples/demo/walkthrough.fr.expected");
    EXPECT_EQ(r.code, 0) << r.err;
    // Looks for a French line in the output directly, so a golden recorded from an untranslated
    // run could not pass.
    EXPECT_NE(r.out.find("text: DialogCanvas/WitnessBox/Text = \"J'ai entendu un cri à minuit.\""),
              std::string::npos);
}

} // namespace
