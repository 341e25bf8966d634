// Dialogue scripts: the records they give, the same worlds as the JSON form, exact error positions, and
// texts that survive a trip through the writer.
#include "GameFiles.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/loader/DialogueScript.h"
#include "casework/loader/DialogueScriptWriter.h"
#include "casework/loader/Game.h"
#include "casework/loader/StateDump.h"
#include "support/ScratchFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace casework::test {
namespace {

// Binary mode keeps the bytes as they are, line ends included. A file that cannot be opened gives
// an empty string and no failure here, so a wrong path shows up later, in the caller's own checks.
std::string readFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Parses a script that should have no errors and returns its records. Joining the errors into one
// string makes a failure print each of them with its position. The check is an EXPECT because
// gtest's ASSERT macros need a function returning void, so after a failure the caller still gets
// whatever records were read.
Json parseClean(std::string_view text) {
    LoadErrors errors;
    DialogueScript script = DialogueScript::parse(text, "", errors);
    std::string all;
    for (const LoadError& e : errors.list())
        all += std::to_string(e.at.line) + ":" + std::to_string(e.at.column) + ": " + e.message + "\n";
    EXPECT_EQ(all, "") << text;
    return script.dialogs;
}

// The opposite direction of parseClean. A refusal by the writer fails the test with the writer's
// message, but the caller goes on with whatever is in `out`.
std::string writeScript(const Json& dialogs) {
    std::string out, error;
    EXPECT_TRUE(DialogueScriptWriter::write(dialogs, out, error)) << error;
    return out;
}

// The two dialogues differ on purpose. "ask" takes its panel and the first answer's prefab from
// the @ settings and its speaker from the speech lines. "more" has no speech, so speaker= names
// the speaker, and panel=- turns the default into null. The > lines under an answer become that
// answer's OnPressing; in "more", which has no answers, the > line becomes OnEndDialog.
TEST(DialogueScript, ReadsEveryPartOfARecord) {
    const Json dialogs = parseClean(R"(# comments and blank lines are skipped

@panel panel
@prefab button
== ask [gate=gate keep]
detective: Did you see anyone? [clip start=0.1 speed=0.4 end=0.2 nolink id=ask.1 max=40]
detective: Hm.
* Calm down. (+10) -> more [id=ask.a1]
  > box SetActive true
  > runner EventsSystem.SetScenarioIndex "epilogue"
* [ad] Show the badge (-3) -> more [prefab=other]
* Leave it [type=5 prefab=-]
== more [speaker=witness panel=- last]
> dialogs DialogManager.StartDialog "ask"
)");
    // Optional keys appear just where the script gives them: the second speech has no LineId or
    // MaxLength, and the third answer has no OnPressing. Other parts have defaults: no clip is
    // null, no (+N) is 0, no -> is an empty IDNextDialog. HideВialogue is the reverse of the keep
    // flag, so it is false in "ask" and true in "more". Its В is a Cyrillic letter; a key retyped
    // in Latin would not match.
    const Json expected = Json::parse(R"([
      {"id": "ask", "ExecutorId": "detective", "Event": "gate",
       "Speechs": [
         {"AudioClip": "clip", "StartDelay": 0.1, "Speed": 0.4, "Text": "Did you see anyone?", "EndDelay": 0.2,
          "AudioLink": false, "LineId": "ask.1", "MaxLength": 40},
         {"AudioClip": null, "StartDelay": 0, "Speed": 0, "Text": "Hm.", "EndDelay": 0, "AudioLink": true}],
       "AnswerPanel": "panel",
       "Answers": [
         {"Type": "Answer", "AddingScaleLove": 10, "Text": "Calm down.", "Prefab": "button", "IDNextDialog": "more",
          "LineId": "ask.a1",
          "OnPressing": [{"target": "box", "call": "SetActive", "arg": true},
                         {"target": "runner", "call": "EventsSystem.SetScenarioIndex", "arg": "epilogue"}]},
         {"Type": "AnswerWithAdvertising", "AddingScaleLove": -3, "Text": "Show the badge", "Prefab": "other",
          "IDNextDialog": "more"},
         {"Type": 5, "AddingScaleLove": 0, "Text": "Leave it", "Prefab": null, "IDNextDialog": ""}],
       "LastDiologue": false, "HideВialogue": false},
      {"id": "more", "ExecutorId": "witness", "Event": null, "Speechs": [], "AnswerPanel": null, "Answers": [],
       "LastDiologue": true, "HideВialogue": true,
       "OnEndDialog": [{"target": "dialogs", "call": "DialogManager.StartDialog", "arg": "ask"}]}
    ])");
    EXPECT_EQ(dialogs, expected) << dialogs.dump(2);
}

// Texts and names that need escapes or quotes come back unchanged from the writer.
TEST(DialogueScript, WriterOutputReadsBackToTheSameRecords) {
    // Each odd value would mean something else if it were written bare: a speaker starting with *,
    // a clip named like the nolink flag, a clip that looks like a setting (a=b), a panel named "-"
    // where a bare - means null, an answer that seems to end in (+3) -> more, a text starting with
    // [ad], and a dialogue named ==. The number -2147483648 is the lowest 32-bit int. The raw
    // string needs its J delimiter because "(later)" followed by a quote would end a plain one.
    const Json tricky = Json::parse(R"J([
      {"id": "a b", "ExecutorId": "*star", "Event": null,
       "Speechs": [
         {"AudioClip": "nolink", "StartDelay": -0.5, "Speed": 1e-3, "Text": " [sic] \\ back\nslash\tend ",
          "EndDelay": 0, "AudioLink": true},
         {"AudioClip": "a=b", "StartDelay": 0, "Speed": 0, "Text": "", "EndDelay": 0, "AudioLink": true},
         {"AudioClip": null, "StartDelay": 0, "Speed": 0, "Text": "🔍 <color=#ff0000>red</color>: yes\u0001",
          "EndDelay": 0, "AudioLink": true}],
       "AnswerPanel": "-",
       "Answers": [
         {"Type": "Answer", "AddingScaleLove": 0, "Text": "Say (+3) -> more (later)", "Prefab": "-",
          "IDNextDialog": "x y"},
         {"Type": "Answer", "AddingScaleLove": -2147483648, "Text": "[ad] not an ad", "Prefab": null,
          "IDNextDialog": "", "OnPressing": [{"target": "t", "call": "Paint.Clear"}]}],
       "LastDiologue": false, "HideВialogue": true
},
      {"id": "==", "ExecutorId": "", "Event": "g", "Speechs": [], "AnswerPanel": null, "Answers": [],
       "LastDiologue": false, "HideВialogue": true}
    ])J");
    // The script's own wording is not checked, just that it reads back to equal records, so the
    // writer may change how it quotes or escapes without breaking this test.
    const std::string script = writeScript(tricky);
    EXPECT_EQ(parseClean(script), tricky) << script;
}

// A script saved with a byte-order mark reads as the same script without one.
TEST(DialogueScript, AByteOrderMarkAtTheStartIsNoPartOfTheScript) {
    const std::string script = "== ask\nwitness: Who was there?\n";
    EXPECT_EQ(parseClean("\xEF\xBB\xBF" + script), parseClean(script));
    // The comparison above would also hold if both parses gave no records, so this line makes sure
    // that the dialogue was read.
    EXPECT_FALSE(parseClean("\xEF\xBB\xBF" + script).empty());
}

// The writer reports one message per call, with the path of the value inside the JSON, such as
// [0].Speechs[0].Speed. The records here leave out most fields, and the expected message still
// names the faulty one, so a missing field must not be reported before it. The last case has no
// path because the whole value is of the wrong kind.
TEST(DialogueScript, WriterNamesTheValueItCannotWrite) {
    struct Case {
        const char* json;
        const char* error;
    };
    const Case cases[] = {
        {R"([{"id": "a", "Speechs": [{"Speed": "fast"}]}])", "[0].Speechs[0].Speed: expected a number"},
        {R"([{"id": "a", "Colour": 1}])", "[0].Colour: a dialogue has no field \"Colour\""},
        {R"([{"id": "a", "Answers": [{"Type": "Maybe"}]}])",
         "[0].Answers[0].Type: expected \"Answer\", \"AnswerWithAdvertising\" or an integer"},
        {R"([{"id": "a", "OnEndDialog": [{"target": "t", "call": "X.Y", "arg": [1]}]}])",
         "[0].OnEndDialog[0].arg: an argument is one value, not a list or object"},
        {R"({"id": "a"})", "expected the list of dialogues (a JSON array)"},
    };
    for (const Case& c : cases) {
        std::string out, error;
        EXPECT_FALSE(DialogueScriptWriter::write(Json::parse(c.json), out, error)) << c.json;
        EXPECT_EQ(error, c.error) << c.json;
    }
}

// Lines and columns count from 1. A bad value is reported where the value starts and an unknown
// setting where its name starts: in "w: hi [clip start=soon]" the word soon begins at column 19,
// while in "w: hi [loud=1]" the name loud begins at column 8.
TEST(DialogueScript, MalformedScriptsGiveLineColumnAndMessage) {
    struct Case {
        const char* script;
        const char* errors; // "line:column: message" lines
    };
    const Case cases[] = {
        {"w: before any dialogue\n",
         "1:1: a dialogue starts with \"== id\"; only comments and @ settings come before it\n"},
        {"==\n", "1:3: expected a dialogue id after ==\n"},
        {"==x\n", "1:3: expected a blank after ==\n"},
        {"== a\nHello there\n",
         "2:1: expected \"speaker: text\" (a speech), or a line starting with ==, *, >, @ or #\n"},
        {"== a\nw: hi [clip start=soon]\n", "2:19: start= takes a number (0.25), not \"soon\"\n"},
        {"== a\nw: hi [clip start=.5]\n", "2:19: start= takes a number (0.25), not \".5\"\n"},
        {"== a\nw: hi [clip other]\n", "2:13: a speech has one voice clip; quote a clip named like a flag\n"},
        {"== a\nw: hi [loud=1]\n", "2:8: unknown setting \"loud\"; a speech takes a voice clip, start=, "
                                   "speed=, end=, id=, max=, note= and the "
                                   "flag nolink\n"},
        {"== a\nw: hi [clip\n", "2:12: the [ group is not closed: expected ] at the end of the line\n"},
        {"== a\nw: hi [clip] more\n", "2:14: nothing may follow the [ ] group at the end of a line\n"},
        {"== a\nw: a ] b\n", "2:6: a ] in a text is written \\]\n"},
        // Errors inside a [ ] group point at the offending character, not at the start of its item.
        {"== a\nw: hi [clip\"x\"]\n", "2:12: expected a blank or ] after a value\n"},
        {"== a\nw: hi [speed=]\n", "2:14: expected a value after \"speed=\"\n"},
        {"== a\nw: hi [clip id=\"\\q\"]\n",
         "2:16: a quoted string has a bad escape (the escapes are those of JSON)\n"},
        {"== a\nw: bad \\q escape\n",
         "2:8: unknown escape \\q; the escapes are \\n, \\t, \\u{...} and a backslash before a punctuation "
         "mark or a blank\n"},
        {"== a\nw: \\u{D800}\n", "2:4: \\u{D800} is not a Unicode scalar value\n"},
        {"== a\nw: one\nv: two\n",
         "3:1: a dialogue has one speaker: \"w\" (line 2) already speaks here, not \"v\"\n"},
        {"== a\nw: hi\n* Yes\nw: again\n", "4:1: a speech after the answers; speeches come first\n"},
        {"== a\nw: hi\n> t SetActive true\nw: again\n",
         "4:1: a speech after the dialogue's > calls; the calls come after the last speech\n"},
        {"== a\nw: hi\n* Say (+3) more\n",
         "3:12: after an answer's text come only (+N), -> next and a [ ] group, in this order; a literal ( "
         "or -> in the text is written \\( or \\->\n"},
        {"== a\nw: hi\n* Yes (+99999999999)\n",
         "3:7: the affection change (+99999999999) is out of range (an int)\n"},
        // The bad answer adds nothing, so the call after it has no answer to belong to (it once read one).
        {"== a\nw: hi\n* Yes (+99999999999)\n> t SetActive true\n",
         "3:7: the affection change (+99999999999) is out of range (an int)\n"},
        {"== a\nw: hi\n* Yes (+1) -> a\n* No (+18446744073709551606)\n> t SetActive true\n",
         "4:6: the affection change (+18446744073709551606) is out of range (an int)\n"},
        {"== a\nw: hi\n* Yes [ad]\n",
         "3:8: unknown flag \"ad\"; an answer takes prefab=, type=, id= and max=\n"},
        {"== a\nw: hi\n* [ad] Yes [type=0]\n", "3:18: type= and [ad] together; keep one\n"},
        {"== a\nw: hi\n> t SetActive [1]\n",
         "3:15: the argument is one value: true, false, a number or a \"quoted string\"\n"},
        {"== a\nw: hi\n> t\n",
         "3:4: expected the operation after the target (SetActive, or Type.Operation)\n"},
        {"@colour red\n", "1:1: unknown setting @colour (settings: @panel, @prefab)\n"},
        {"== a [max=-1]\n",
         "1:7: unknown setting \"max\" for a dialogue (it takes speaker=, gate=, panel= and the flags last, "
         "keep)\n"},
        {"== a\nw: hi [max=-1]\n", "2:12: max= is a length (0 or more; 0: no limit)\n"},
        // the same fault on two lines is two errors
        {"== a\nw: hi [max=-1]\nw: ho [max=-1]\n", "2:12: max= is a length (0 or more; 0: no limit)\n3:12: "
                                                   "max= is a length (0 or more; 0: no limit)\n"},
        {"== a\n== \"open\n== b\nw: caf\xC3\n",
         // every bad line is reported, not only the first
         "2:4: a quoted string is not closed: expected \" before the end of the line\n"
         "4:7: the file is not UTF-8 text (an invalid byte sequence)\n"},
    };
    for (const Case& c : cases) {
        LoadErrors errors;
        DialogueScript::parse(c.script, "", errors);
        // The whole list is compared as one text, so an extra follow-on error, a missing one or a
        // changed order fails the case just as a wrong message does.
        std::string all;
        for (const LoadError& e : errors.list())
            all += std::to_string(e.at.line) + ":" + std::to_string(e.at.column) + ": " + e.message + "\n";
        EXPECT_EQ(all, c.errors) << c.script;
    }
}

// A part that includes a script: errors found by the loader point at the script's line and column.
TEST(DialogueScript, LoaderErrorsPointIntoTheScript) {
    // The script is reached through two includes. Its path is relative to the part that names it,
    // so ../scripts/talk.dlg from parts/ is scripts/talk.dlg, and the errors print it relative to
    // the game folder.
    const GameFiles files(GameFiles::Files{
        {"scene.json", R"({"name": "S", "objects": [
            {"name": "Voice", "id": "voice", "components": [{"type": "AudioPlayer"}, {"type": "AudioManager", "audioSource": "voice"}]},
            {"include": "parts/dialogue.json"}]})"},
        {"parts/dialogue.json", R"({"objects": [{"name": "M", "id": "m", "components": [
            {"type": "DialogManager", "AudioManager": "voice", "Dialogs": {"include": "../scripts/talk.dlg"}}]}]})"},
        {"scripts/talk.dlg",
         "@panel nopanel\n== a\nw: hi [missing-clip]\n* Yes -> b\n  > m DialogManager.Start \"b\"\n"},
    });
    LoadErrors errors;
    EXPECT_FALSE(Game::open(files.manifest(), errors));
    std::string all;
    for (const LoadError& e : errors.list())
        all += e.text() + "\n";
    EXPECT_EQ(
        all,
        "scripts/talk.dlg:3:8: M/DialogManager.Dialogs[0].Speechs[0].AudioClip: no asset named "
        "\"missing-clip\"; assets in this scene: none\n"
        "scripts/talk.dlg:1:8: M/DialogManager.Dialogs[0].AnswerPanel: no object with id \"nopanel\"; ids "
        "in this scene: m, voice\n"
        "scripts/talk.dlg:5:7: M/DialogManager.Dialogs[0].Answers[0].OnPressing[0].call: DialogManager has "
        "no operation \"Start\" (its operations: StartDialog, EndEvent)\n");
}

TEST(DialogueScript, ScriptSyntaxErrorsAndMissingScriptsAreLoadErrors) {
    // Three objects fail in three ways: a script with a syntax error, a script that does not
    // exist, and an object with a key other than include. Loading has to go on past each failure
    // for all of them to be listed.
    const GameFiles files(GameFiles::Files{
        {"scene.json", R"({"name": "S", "objects": [
            {"name": "A", "components": [{"type": "DialogManager", "Dialogs": {"include": "bad.dlg"}}]},
            {"name": "B", "components": [{"type": "DialogManager", "Dialogs": {"include": "gone.dlg"}}]},
            {"name": "C", "components": [{"type": "DialogManager", "Dialogs": {"file": "x.dlg"}}]}]})"},
        {"bad.dlg", "== a\nw: hi [start=x]\n"},
    });
    LoadErrors errors;
    EXPECT_FALSE(Game::open(files.manifest(), errors));
    std::string all;
    for (const LoadError& e : errors.list())
        all += e.text() + "\n";
    // The missing script gives two messages: one for the file itself, which has no position, and
    // one at the include in scene.json that asked for it.
    EXPECT_EQ(all,
              "bad.dlg:2:14: start= takes a number (0.25), not \"x\"\n"
              "gone.dlg: cannot open the file (No such file or directory)\n"
              "scene.json:3:80: B.components[0].Dialogs.include: includes \"gone.dlg\", which cannot be "
              "opened\n"
              "scene.json:4:68: C.components[0].Dialogs: \"Dialogs\" is a list of dialogues or {\"include\": "
              "\"relative/path.dlg\"}, a dialogue script\n");
}

// The records of every object of every scene, as the state dump writes them.
std::vector<Json> sceneRecords(const std::filesystem::path& manifest) {
    LoadErrors errors;
    std::unique_ptr<Game> game = Game::open(manifest, errors);
    // The list may be empty even when no game came back, so front() is called only after checking
    // that.
    EXPECT_TRUE(game) << (errors.empty() ? "" : errors.list().front().text());
    // The EXPECT above does not stop the function, and the code below uses the game.
    if (!game) return {};
    std::vector<Json> out;
    for (int scene = 0; scene < static_cast<int>(game->sceneNames().size()); ++scene) {
        // A new world for each scene keeps objects of one scene out of the next one's dump. The
        // game must be attached first, since loadSceneNow is given just an index. The world is
        // destroyed at the end of each round, before the game.
        World world(game->settings().world);
        game->attach(world);
        std::string error;
        EXPECT_TRUE(world.loadSceneNow(scene, error)) << error;
        // Records are added scene by scene and root by root. The demo test relies on this order:
        // it compares the lists index by index.
        for (SceneObject* root : world.roots())
            for (Json& record : dumpObjects(*root, true))
                out.push_back(std::move(record));
    }
    return out;
}

// A copy of the demo game in a fresh folder, removed with the object.
class DemoCopy {
public:
    // The process id keeps parallel test processes apart, and the counter keeps copies within one
    // process apart, as with the two that the test below holds at once.
    DemoCopy() {
        static int counter = 0;
        dir_ = std::filesystem::temp_directory_path() /
               ("casework-demo-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        // An earlier process with the same id may have ended without running the destructor.
        // Removing a folder that does not exist is no error.
        std::filesystem::remove_all(dir_);
        test::copyExample("demo", dir_);
    }
    ~DemoCopy() { std::filesystem::remove_all(dir_); }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

// The demo's dialogue parts (scripts) turned into JSON, and back into scripts: every scene holds the same
// objects with the same fields in all three forms.
TEST(DialogueScript, DemoDialoguesGiveTheSameWorldsAsJsonAndAsScriptsAgain) {
    const std::vector<Json> fromScripts =
        sceneRecords(std::filesystem::path(CASEWORK_SOURCE_DIR) / "examples/demo/game.json");
    // The two forms need separate folders: in one the part files change, in the other the scripts
    // do. The source tree is just read.
    DemoCopy asJson, asScriptAgain;
    int converted = 0;
    for (const auto& entry : std::filesystem::directory_iterator(asJson.dir() / "parts")) {
        if (entry.path().extension() != ".dlg") continue;
        // A script x.dlg is expected to be included by x.json in the same folder. Both files
        // already exist in the copy and are overwritten in place, so the folder being walked gains
        // no entries.
        const std::filesystem::path part = std::filesystem::path(entry.path()).replace_extension(".json");
        const std::string include = entry.path().filename().string();
        LoadErrors errors;
        const Json dialogs = DialogueScript::parse(readFile(entry.path()), "", errors).dialogs;
        ASSERT_TRUE(errors.empty()) << entry.path();
        // JSON: the part holds the records in place of the include.
        std::string text = readFile(part);
        // This is matched as plain text, spacing included, so a part that writes its include in
        // another layout stops the test at the ASSERT below.
        const std::string includeEntry = "{\"include\": \"" + include + "\"}";
        const std::size_t at = text.find(includeEntry);
        ASSERT_NE(at, std::string::npos) << part;
        std::ofstream(part, std::ios::trunc) << text.replace(at, includeEntry.size(), dialogs.dump(2));
        // Script again: written from the JSON records.
        std::ofstream(asScriptAgain.dir() / "parts" / include, std::ios::trunc) << writeScript(dialogs);
        ++converted;
    }
    // Without this count, a loop that found no scripts would compare three untouched copies and
    // pass. It has to change when the demo gains or loses a script.
    EXPECT_EQ(converted, 2);
    // sceneRecords gives an empty list when a game does not open, and empty lists would compare
    // equal.
    ASSERT_GT(fromScripts.size(), 100u);
    const std::vector<Json> fromJson = sceneRecords(asJson.dir() / "game.json");
    const std::vector<Json> again = sceneRecords(asScriptAgain.dir() / "game.json");
    // The sizes are asserted because the loop below uses one index for all three lists.
    ASSERT_EQ(fromJson.size(), fromScripts.size());
    ASSERT_EQ(again.size(), fromScripts.size());
    for (std::size_t i = 0; i < fromScripts.size(); ++i) {
        EXPECT_EQ(fromJson[i], fromScripts[i]) << fromScripts[i]["path"];
        EXPECT_EQ(again[i], fromScripts[i]) << fromScripts[i]["path"];
    }
}

// Every ```dlg example of the format's documentation reads without errors; one followed by a ```json
// block reads into exactly those records.
TEST(DialogueScript, DocumentationExamplesRead) {
    const std::string doc = readFile(std::filesystem::path(CASEWORK_SOURCE_DIR) / "docs/dialogue-script.md");
    // Group 1 is the script and group 3 the JSON, if just white space stands between the two
    // blocks; a sentence in between leaves the script unpaired. Neither block may contain a
    // backtick, because [^`]* stops there.
    const std::regex block("```dlg\n([^`]*)```(\\s*```json\n([^`]*)```)?");
    int examples = 0, withJson = 0;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), block); it != std::sregex_iterator(); ++it) {
        ++examples;
        const Json dialogs = parseClean((*it)[1].str());
        if ((*it)[3].matched) {
            ++withJson;
            EXPECT_EQ(dialogs, Json::parse((*it)[3].str())) << (*it)[1].str();
        }
    }
    // These minimums catch a pattern that no longer matches the document, in which case the loop
    // would check nothing.
    EXPECT_GE(examples, 3);
    EXPECT_GE(withJson, 1);
    // The first example is the head of the demo's script, as it is now.
    const std::smatch first = *std::sregex_iterator(doc.begin(), doc.end(), block);
    const std::string demo =
        readFile(std::filesystem::path(CASEWORK_SOURCE_DIR) / "examples/demo/parts/dialogue-level1.dlg");
    // rfind with position 0 looks for a match at the very start only, which makes this a prefix
    // test. An edit to the head of the demo script therefore needs the same edit in the document.
    EXPECT_EQ(demo.rfind(first[1].str(), 0), 0u) << first[1].str();
}

} // namespace
} // namespace casework::test
