// Runs that did not do what they were told and faults in a game's files, run through the built tool: each
// ends with a non-zero exit code and a message naming the line, or passes only when asked to keep going.
// (Before, every row below exited 0 with at most a line in the transcript.)
#include "support/ToolFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using casework::test::ToolRun;

// One row of the table. The files are written first, then the steps run in order, and only the
// last run is judged: its exit code has to equal `code`, and each text in `says` has to appear in
// its output.
struct Quiet {
    const char* what;
    std::map<std::string, std::string> files; ///< relative to the scratch folder
    std::vector<std::string> steps;           ///< tool runs, in order; "{dir}" is the scratch folder
    int code;                                 ///< of the last step
    // An empty list leaves the exit code as the only check, as in the rows with --keep-going.
    std::vector<std::string> says;            ///< each is in the last step's stderr (or stdout, for JSON)
};
// GoogleTest finds this overload by the type of its argument and names a failing row by its
// sentence; without it the row would be printed as raw bytes.
void PrintTo(const Quiet& q, std::ostream* out) {
    *out << q.what;
}

// Stands above kQuiet because objects at namespace scope in one source file are initialised from
// top to bottom, and the rows copy or extend this string. A row that uses it has to supply
// t.timeline itself.
const std::string kTutorial = "play examples/tutorial/game.json --fresh --input {dir}/t.timeline";
// There is no --fresh here: the prefs file stays in the scratch folder between steps, so a row
// that lists this command twice plays the second time from what the first run stored.
const std::string kDemoStore = "play examples/demo/game.json --input examples/demo/walkthrough.timeline "
                               "--prefs {dir}/demo.prefs";

const Quiet kQuiet[] = {
    {"a click on no object",
     {{"t.timeline", "@f2 click No/Such/Button\n@f10 quit\n"}},
     {kTutorial},
     1,
     {"casework: the run failed: line 1: click No/Such/Button: no object at \"No/Such/Button\""}},
    {"a click on no object, keeping going",
     {{"t.timeline", "@f2 click No/Such/Button\n@f10 quit\n"}},
     {kTutorial + " --keep-going"},
     0,
     {}},
    {"an answer that is not shown",
     {{"t.timeline", "until active Canvas/Answers/AnswerButton\n+0.10 answer \"No\"\nuntil active "
                     "Canvas/Quiz\n+0.1 quit\n"}},
     {kTutorial},
     1,
     {"line 2: answer \"No\": no answer \"No\" (shown: \"It was you.\", \"Show me the lock.\")"}},
    {"an until without within that never holds",
     {{"t.timeline", "until entry \"nope\"\n+1 quit\n"}},
     {kTutorial},
     1,
     {"the timeline did not finish: line 1: until entry \"nope\": never held (waited from frame 1 to frame "
      "180001)"}},
    {"an until that never holds, keeping going",
     {{"t.timeline", "until entry \"nope\"\n+1 quit\n"}},
     {kTutorial + " --keep-going"},
     0,
     {}},
    {"an until cut short by --seconds",
     {{"t.timeline", "until entry \"nope\"\n+1 quit\n"}},
     {kTutorial + " --seconds 2"},
     0,
     {}},
    {"lines after the last that the run reached",
     {{"t.timeline", "@f2 dump statics\n@4000 dump statics\n@4001 quit\n"}},
     {kTutorial},
     1,
     {"the timeline did not finish: line 2: dump statics never ran, nor 1 line after it"}},
    {"the walkthrough again on its own store",
     {},
     {kDemoStore, kDemoStore},
     1,
     {"casework: the run failed: line 9: tap TapOverlay: TapOverlay is not on the screen of any live "
      "camera"}},
    {"prefs set of a key the game never stores",
     {},
     {"prefs set examples/demo/game.json CurrentIndexScene Level2 --prefs {dir}/p.prefs"},
     2,
     {"did you mean \"CurretIndexScene\"?", "--new-key"}},
    {"check --locale --format json, with the game's own findings",
     {{"g/game.json", R"({"name": "G", "scenes": ["scene.json"]})"},
      {"g/scene.json", R"({"name": "S", "objects": [{"name": "Runner", "components": [{"type": "EventsSystem",
        "ScenarioIndex": "mian", "Scenarios": [{"id": "main", "EventsSettings": [{"id": "start"}]}]}]}]})"},
      {"t.csv", "id,text,translation\nx.1,Hi,Salut\n"}},
     {"check {dir}/g/game.json --locale {dir}/t.csv --format json"},
     0,
     {"\"code\": \"CW103\"", "\"code\": \"CW506\"", "\"locale\": {"}},
    {"a finding, named from the current folder",
     {{"g/game.json", R"({"name": "G", "scenes": ["scene.json"]})"},
      {"g/scene.json", R"({"name": "S", "objects": [{"name": "Runner", "components": [{"type": "EventsSystem",
        "ScenarioIndex": "mian", "Scenarios": [{"id": "main", "EventsSettings": [{"id": "start"}]}]}]}]})"}},
     {"check {dir}/g/game.json"},
     0,
     {"{dir}/g/scene.json:2:9: warning[CW103]: Runner/EventsSystem.ScenarioIndex"}},
    {"a scene file that cannot be opened, and the line that names it",
     {{"g/game.json", "{\"name\": \"G\",\n \"scenes\": [\"scenes/cases.json\"]}"}},
     {"check {dir}/g/game.json"},
     65,
     {"{dir}/g/scenes/cases.json: cannot open the file",
      "{dir}/g/game.json:2:13: scenes[0]: names \"scenes/cases.json\", which cannot be opened"}},
    {"check --locale of a table that is not there",
     {},
     {"check examples/demo/game.json --locale nope.csv"},
     66,
     {}},
    {"dialogue import of a script that is not there", {}, {"dialogue import /nonexistent.dlg"}, 66, {}},
};

class QuietFailures : public casework::test::ToolFixture, public ::testing::WithParamInterface<Quiet> {};

TEST_P(QuietFailures, ExitNonZeroNamingTheLine) {
    const Quiet& q = GetParam();
    for (const auto& [name, text] : q.files)
        file(name, text);
    ToolRun r;
    // The step is copied, since the row is const and its placeholders are filled in here.
    for (std::string args : q.steps) {
        // Five is the length of "{dir}". The search starts over after each replacement, so a
        // command with two placeholders, like the one with --locale, gets both filled. It ends
        // because the folder's path does not contain "{dir}" itself.
        for (std::size_t at; (at = args.find("{dir}")) != std::string::npos;)
            args.replace(at, 5, dir_.string());
        // Each step overwrites the result, so the exit code of an earlier step goes unchecked.
        r = run(args);
    }
    EXPECT_EQ(r.code, q.code) << r.err;
    for (std::string words : q.says) {
        for (std::size_t at; (at = words.find("{dir}")) != std::string::npos;)
            words.replace(at, 5, dir_.string());
        // Both streams are searched as one text because the JSON report goes to stdout while
        // messages go to stderr.
        EXPECT_NE((r.err + r.out).find(words), std::string::npos) << "no \"" << words << "\" in:\n"
                                                                  << r.err.substr(0, 2000);
    }
}

// The last argument turns each sentence into a test name, which may hold only letters, digits and
// underscores: "a click on no object" becomes a_click_on_no_object. Names must be unique, so two
// rows may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Table, QuietFailures, ::testing::ValuesIn(kQuiet),
                         [](const ::testing::TestParamInfo<Quiet>& info) {
                             std::string name;
                             // The cast matters because std::isalnum is undefined for a negative
                             // char.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

// The goldens hold every text shown: a line of dialogue changed to another of the same length fails
// --expect, in the tutorial (recorded with --trace=lines) and in the demo (with --trace).
class Goldens : public casework::test::ToolFixture {};

TEST_F(Goldens, AnEditedLineOfDialogueFailsTheComparison) {
    struct Case {
        const char* example;
        const char* script;
        const char* from;
        const char* to;
        const char* flags;
    } cases[] = {
        {"tutorial", "scenes/case.dlg", "Someone took the key.", "Someone took the kex.",
         "--input examples/tutorial/case.timeline --fresh --trace=lines --expect "
         "examples/tutorial/case.expected"},
        {"tutorial", "scenes/case.dlg", "Here, sir.", "Here, Sir.",
         "--input examples/tutorial/case.timeline --fresh --trace=lines --expect "
         "examples/tutorial/case.expected"},
        {"demo", "parts/dialogue-level1.dlg", "I heard a scream at midnight.", "I heard a scream at midnite.",
         "--input examples/demo/walkthrough.timeline --fresh --trace --expect "
         "examples/demo/walkthrough.expected"},
    };
    // The edit is made in a copy of the example, while the flags still point at the timeline and
    // golden of the original.
    for (const Case& c : cases) {
        const std::filesystem::path copy = dir_ / c.example;
        // Two cases share the tutorial folder, so the script edited by the first has to go before
        // the second copies again.
        std::filesystem::remove_all(copy);
        casework::test::copyExample(c.example, copy);
        // The unedited copy has to match first; otherwise a failure after the edit could come from
        // the copying.
        const ToolRun same = run("play " + (copy / "game.json").string() + " " + c.flags);
        EXPECT_EQ(same.code, 0) << c.example << ": the copy plays its golden\n" << same.err;
        casework::test::replaceInFile(copy / c.script, c.from, c.to);
        const ToolRun edited = run("play " + (copy / "game.json").string() + " " + c.flags);
        EXPECT_EQ(edited.code, 1) << c.to;
        // Exit code 1 alone could have another cause, so the new wording has to be in the message
        // too.
        EXPECT_NE(edited.err.find(c.to), std::string::npos) << "the diff shows the edited line\n"
                                                            << edited.err;
    }
}

} // namespace
