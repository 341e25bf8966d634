// The built `casework` tool, run as a designer runs it: the demo's golden transcript, exit codes, the
// timeline's touch phases and the progress store that persists between runs.
#include "casework/engine/store/SqlitePrefsStore.h"
#include "support/ToolFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using casework::test::readAll;
using casework::test::ToolRun;

// Drives the built command from outside and judges it by its exit code, stdout, stderr and the
// files it leaves. The tests write small games, timelines and expected transcripts into the
// fixture's folder with file(), start the tool with run(), and compare the text with literals or
// with another run. Stores kept in that folder are the state runs share: without --fresh a run
// continues from what an earlier one saved, so the order of runs within a test matters.
class Tool : public casework::test::ToolFixture {
protected:
    // Each call gives the same command line, with extra flags at the end. --fresh makes the run
    // start from an emptied store, while --prefs still leaves demo.prefs behind, which a test can
    // then resume from by naming that file without --fresh.
    std::string demo(const std::string& extra = "") {
        return "play examples/demo/game.json --input examples/demo/walkthrough.timeline --fresh --trace "
               "--prefs " +
               (dir_ / "demo.prefs").string() + " " + extra;
    }
};

TEST_F(Tool, DemoPlaysItsGoldenTranscriptTwiceIdentically) {
    const std::string expected = readAll(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.expected");
    ASSERT_FALSE(expected.empty());
    const ToolRun first = run(demo());
    // This run meets the store the first one left behind, so an identical transcript also shows
    // that --fresh discards earlier progress.
    const ToolRun second = run(demo());
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out, expected);
    EXPECT_EQ(second.out, first.out);
    const ToolRun checked = run(demo("--expect examples/demo/walkthrough.expected"));
    EXPECT_EQ(checked.code, 0) << checked.err;
}

TEST_F(Tool, ExpectShowsAUnifiedDiffAndExitsOne) {
    std::string expected = readAll(CASEWORK_SOURCE_DIR "/examples/demo/walkthrough.expected");
    const auto at = expected.find("entry \"voice\" started");
    ASSERT_NE(at, std::string::npos);
    // 21 is the length of the text searched for above, quotes included. Only one letter of its
    // first occurrence changes, so the diff has a single line to remove and a single line to add.
    expected.replace(at, 21, "entry \"voicE\" started");
    const ToolRun r = run(demo("--expect " + file("golden", expected).string()));
    EXPECT_EQ(r.code, 1);
    // Lines with a minus come from the expected file and lines with a plus from the run, so the
    // altered spelling must be on the minus side.
    EXPECT_NE(r.err.find("-[f51 t=1.020 r=1.020] trace: Runner EventsSystem: entry \"voicE\" started\n"
                         "+[f51 t=1.020 r=1.020] trace: Runner EventsSystem: entry \"voice\" started\n"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("@@ -"), std::string::npos);
}

TEST_F(Tool, ExitCodesNameTheProblem) {
    // The message expected below names column 57: counted from 1, that is the opening quote of the
    // "type" key in this one-line text. Changing its spacing or the names before it moves the
    // column.
    file("bad/scene.json", R"({"name": "S", "objects": [{"name": "A", "components": [{"type": "Nope"}]}]})");
    const auto badGame = file("bad/game.json", R"({"name": "Bad", "scenes": ["scene.json"]})");
    // The finger is spelled as a word, so the timeline is refused at its first line before any
    // play; the other two numbers are well formed.
    const auto badTimeline = file("bad.timeline", "@1 touch down one 2 3\n");
    struct Case {
        std::string args;
        int code;
        std::string stderrHas;
    } cases[] = {
        {"play", 2, "GAME is required"},
        {"play examples/demo/game.json --no-such-flag", 2, "--no-such-flag"},
        {"play " + (dir_ / "missing.json").string(), 66, "cannot open the manifest"},
        {"check " + badGame.string(), 65,
         "scene.json:1:57: A.components[0].type: unknown component type \"Nope\""},
        {"play " + badGame.string(), 65, "1 error in"},
        {"play examples/demo/game.json --input " + badTimeline.string(), 65,
         "bad.timeline:1: a finger is a whole number"},
        {"play examples/demo/game.json --input " + (dir_ / "none.timeline").string(), 66,
         "cannot open the timeline"},
        {"play examples/demo/game.json --prefs " + (dir_ / "demo.prefs").string() + " --expect " +
             (dir_ / "none").string(),
         66, "cannot open the expected transcript"},
        {"play examples/demo/game.json --prefs " + dir_.string(), 74, ""},
        {"play examples/demo/game.json --fresh --seconds nan", 2,
         "--seconds nan: expected a number of seconds"},
        {"play examples/demo/game.json --fresh --seconds 1e300", 2, "--seconds 1e+300: expected a number"},
        {"play examples/demo/game.json --fresh --idle 1e300", 2, "--idle 1e+300: expected a number"},
    };
    for (const Case& c : cases) {
        const ToolRun r = run(c.args);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.err;
        // An empty stderrHas is found at position 0 of any text, so the row that gives a folder as
        // the store checks only the exit code.
        EXPECT_NE(r.err.find(c.stderrHas), std::string::npos) << c.args << "\n" << r.err;
        // Stdout carries the transcript or other data, so a program reading it through a pipe must
        // not receive an error message there.
        EXPECT_TRUE(r.out.empty() || c.code == 0) << "data only on stdout: " << r.out;
    }
    EXPECT_EQ(run("check examples/demo/game.json").code, 0);
    EXPECT_EQ(run("--version").out, "casework 0.1.0\n");
}

// A touch from the timeline reaches the game in its frame, and the store outlives a run.
TEST_F(Tool, TimelineTouchReachesTheGameAndTheStorePersistsBetweenRuns) {
    // At 0.1 seconds a frame, frame 2 falls at t=0.200 and frame 6 at t=0.600, the times the
    // transcript lines below are matched with.
    file(
        "game/game.json",
        R"({"name": "Touches", "scenes": ["scene.json"], "settings": {"frameTime": 0.1, "fixedDeltaTime": 0.1}})");
    // Loader starts inactive and only the overlay's OnTap call activates it, so the saveScene line
    // checked below depends on the touch having got through the input manager to the overlay.
    file("game/scene.json", R"({"name": "S", "objects": [
        {"name": "Input", "id": "input", "components": [{"type": "InputManager"}]},
        {"name": "Overlay", "components": [{"type": "TapToContinue", "InputManager": "input",
          "OnTap": [{"target": "loader", "call": "SetActive", "arg": true}]}]},
        {"name": "Loader", "id": "loader", "active": false, "components": [{"type": "SaveScene"}]}]})");
    // The finger goes down, moves and lifts in separate frames, and the tap's call is expected in
    // frame 2, the frame of the touch down, not in frame 5 where it lifts. The quit ends the run,
    // which has no frame limit of its own.
    const auto timeline =
        file("t.timeline", "@f2 touch down 1 10 20\n@f3 touch move 1 30 40\n@f5 touch up 1\n@f6 quit\n");
    const std::string args = "play " + (dir_ / "game/game.json").string() + " --trace --input " +
                             timeline.string() + " --prefs " + (dir_ / "t.prefs").string();
    const ToolRun first = run(args);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(
        first.out.find("[f2 t=0.200 r=0.200] calls: S/Overlay TapToContinue.OnTap: Loader SetActive(true)\n"),
        std::string::npos)
        << first.out;
    EXPECT_NE(first.out.find("prefs: saveScene = 0"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("[f6 t=0.600 r=0.600] end: quit"), std::string::npos) << first.out;
    // The same run in JSON lines must put the tap's call in the same frame and at the same time as
    // the text did. Only the start of the record is matched.
    const ToolRun jsonl = run(args + " --format jsonl");
    EXPECT_NE(jsonl.out.find("{\"frame\":2,\"time\":0.200,\"real\":0.200,\"kind\":\"calls\""),
              std::string::npos)
        << jsonl.out;

    // The boot loader turns a stored 0 into 1 only on a fresh store: a second run resumes.
    EXPECT_NE(run(demo()).out.find("prefs: saveScene = 1"), std::string::npos);
    // Names the store that demo() has just filled and leaves out --fresh, so this run starts from
    // saved progress.
    const std::string resumed =
        "play examples/demo/game.json --frames 5 --prefs " + (dir_ / "demo.prefs").string();
    // The resumed level records itself again, but the boot loader writes no first-launch index.
    EXPECT_EQ(run(resumed).out.find("prefs: saveScene = 1"), std::string::npos);
    // The same command with --fresh brings the line back. That shows its absence above came from
    // the stored progress, not from stopping after five frames.
    EXPECT_NE(run(resumed + " --fresh").out.find("prefs: saveScene = 1"), std::string::npos);
}

TEST_F(Tool, FreshWithoutPrefsLeavesThePerUserStoreAlone) {
    const auto game = file("game/game.json", R"({"name": "Fresh", "scenes": ["scene.json"]})");
    file("game/scene.json",
         R"({"name": "S", "objects": [{"name": "Saver", "components": [{"type": "SaveScene"}]}]})");
    // The per-user store is named after the manifest's "name" and lies under XDG_DATA_HOME, which
    // the tool inherits from this process. Pointing it into the test's folder keeps the user's
    // real progress out of the test.
    const std::filesystem::path xdg = dir_ / "xdg", store = xdg / "casework/Fresh.prefs";
    ::setenv("XDG_DATA_HOME", xdg.c_str(), 1);
    // No --prefs here: naming a store would bypass the per-user one this test is about.
    const std::string args = "play " + game.string() + " --frames 3";

    // First case: no store exists yet. The run must still read and write values as usual, but
    // without creating even the folder.
    const ToolRun inMemory = run(args + " --fresh");
    EXPECT_EQ(inMemory.code, 0) << inMemory.err;
    EXPECT_NE(inMemory.out.find("prefs: saveScene = 0"), std::string::npos) << inMemory.out;
    EXPECT_FALSE(std::filesystem::exists(xdg)) << "nothing on disk is created";

    // Second case: a run without --fresh creates the store, which then serves as the state the
    // next run must not touch.
    ASSERT_EQ(run(args).code, 0);
    ASSERT_TRUE(std::filesystem::exists(store));
    const std::string before = readAll(store);
    // The time is kept besides the content because a store rewritten with the same bytes would
    // differ only in its time.
    const auto stamp = std::filesystem::last_write_time(store);
    const ToolRun fresh = run(args + " --fresh");
    ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(fresh.code, 0) << fresh.err;
    EXPECT_NE(fresh.out.find("prefs: saveScene = 0"), std::string::npos) << fresh.out;
    EXPECT_EQ(readAll(store), before);
    EXPECT_EQ(std::filesystem::last_write_time(store), stamp);
}

// Progress that cannot be kept ends the run with 74: it never shows a lost write as kept, and never plays on
// (a boot scene that reads failed values would reload itself forever). Stores that cannot be opened or
// emptied are rows of the bad-input table.
TEST_F(Tool, AStoreThatCannotKeepProgressStopsTheRun) {
    const std::filesystem::path store = dir_ / "demo.prefs";
    std::string error;
    // The connection belongs to this process and the tool runs in another, so SQLite's file
    // locking stands between them. The holder must stay alive until run() returns, or its open
    // batch would end and the tool could write.
    auto holder = casework::SqlitePrefsStore::open(store, error);
    ASSERT_NE(holder, nullptr) << error;
    holder->setInt("held", 1); // its open batch keeps the file locked for the run
    // The boot scene's first-launch write fails, so it reads 0 and loads itself again; the run stops there.
    const ToolRun locked = run("play examples/demo/game.json --prefs " + store.string());
    EXPECT_EQ(locked.code, 74);
    // The whole output is compared, so any line after the end line would fail the test. The scene
    // loads in frame 0 and again in frame 1, one step of 0.020 seconds later, and both writes are
    // reported as failed.
    EXPECT_EQ(locked.out,
              "[f0 t=0.000 r=0.000] scene: Boot (index 0)\n"
              "[f0 t=0.000 r=0.000] prefs: saveScene = 1 FAILED: not stored: database is locked\n"
              "[f1 t=0.020 r=0.020] scene: Boot (index 0)\n"
              "[f1 t=0.020 r=0.020] prefs: saveScene = 1 FAILED: not stored: database is locked\n"
              "[f1 t=0.020 r=0.020] end: the progress store lost a write (see the FAILED prefs line)\n");
    EXPECT_NE(locked.err.find("cannot write key 'saveScene': database is locked"), std::string::npos)
        << locked.err;
}

// A manifest given by mistake as the expected transcript: the diff shows its lines, but not its key.
TEST_F(Tool, TheDiffAgainstAManifestDoesNotShowItsKey) {
    const auto game = file(
        "g/game.json", R"({"name": "A", "scenes": ["s.json"], "ads": {"sdkKey": "TOP-SECRET-KEY-1234"}})");
    file("g/s.json", R"({"name": "S", "objects": []})");
    // The manifest serves both as the game and as the expected transcript. Its text matches no
    // transcript line, so the diff has to print it as removed, which is where the key could show.
    const ToolRun r = run("play " + game.string() + " --fresh --frames 2 --expect " + game.string());
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE(r.err.find(R"(-{"name": "A", "scenes": ["s.json"], "ads": {"sdkKey": "<sdkKey>"}})"),
              std::string::npos)
        << r.err;
    // Only the beginning of the key is searched for, so a key that is cut short rather than
    // replaced is caught too.
    EXPECT_EQ(r.err.find("TOP-SECRET"), std::string::npos) << r.err;
}

// Every command whose output cannot be written exits 74, saying so, rather than 0 with nothing written.
TEST_F(Tool, EveryCommandExits74WhenItsOutputCannotBeWritten) {
    const std::string store = (dir_ / "p.prefs").string();
    // These two runs prepare a store holding K and a coverage file, so that the commands below
    // that read them have something to print and fail on the output, not on missing input.
    ASSERT_EQ(run("prefs set examples/demo/game.json K 1 --new-key --prefs " + store).code, 0);
    ASSERT_EQ(
        run("play examples/demo/game.json --fresh --input examples/demo/walkthrough.timeline --coverage " +
            (dir_ / "run.cov").string())
            .code,
        0);
    for (const std::string& args : std::vector<std::string>{
             "check examples/demo/game.json --format json", "lint examples/demo/game.json",
             "graph examples/demo/game.json", "schema", "schema --markdown",
             "coverage " + (dir_ / "run.cov").string(), "prefs show examples/demo/game.json --prefs " + store,
             "prefs get examples/demo/game.json K --prefs " + store,
             "strings extract examples/demo/game.json"}) {
        const std::string err = (dir_ / "err").string();
        // Opening /dev/full succeeds, but a write to it fails as on a full disk. With buffered
        // output the error may appear only at the final flush, so a command must check that as
        // well before it reports success.
        const int status = std::system(
            ("cd " CASEWORK_SOURCE_DIR " && " CASEWORK_TOOL " " + args + " >/dev/full 2>" + err).c_str());
        EXPECT_EQ(WEXITSTATUS(status), 74) << args;
        EXPECT_NE(readAll(err).find("cannot write the output"), std::string::npos)
            << args << ": " << readAll(err);
    }
}

// A transcript that cannot be written is a failed run, and names from the game's files never reach the
// terminal as control characters.
TEST_F(Tool, AFullStdoutFailsTheRunAndTextLinesEscapeControlCharacters) {
    const std::string demoArgs = "play examples/demo/game.json --fresh --frames 5";
    // system() returns a wait status with the exit code in its second byte: 74 arrives as 18944,
    // and shifting by 8 gives 74 back. A tool ended by a signal would not give that value.
    EXPECT_EQ(std::system(("cd " CASEWORK_SOURCE_DIR " && " CASEWORK_TOOL " " + demoArgs + " >/dev/full 2>" +
                           (dir_ / "err").string())
                              .c_str()) >>
                  8,
              74);
    EXPECT_NE(readAll(dir_ / "err").find("could not be written in full"), std::string::npos);
    // Stdout can be written here and only the analytics file fails, so the same exit code must
    // come from that second output alone.
    const ToolRun analytics = run(demoArgs + " --analytics /dev/full");
    EXPECT_EQ(analytics.code, 74);
    EXPECT_NE(analytics.err.find("the transcript or the analytics file could not be written in full"),
              std::string::npos)
        << analytics.err;

    const auto game = file("esc/game.json", R"({"name": "Esc", "scenes": ["scene.json"]})");
    file("esc/scene.json", R"({"name": "E\u001b[2J\r\n[f1 t=0.000 r=0.000] info: forged", "objects": []})");
    const ToolRun r = run("play " + game.string() + " --fresh --frames 1");
    EXPECT_EQ(r.code, 0) << r.err;
    // Exactly two lines are expected: the name stays on its scene line, with each control
    // character written as visible text.
    EXPECT_EQ(r.out,
              "[f0 t=0.000 r=0.000] scene: E\\x1b[2J\\r\\n[f1 t=0.000 r=0.000] info: forged (index 0)\n"
              "[f1 t=0.020 r=0.020] end: limit of 1 frames reached\n");

    // Every other path to the terminal goes through the same escaping, which also takes the characters
    // that end or reorder a line without being control characters (U+2028, U+202E).
    file("esc/scene.json", R"({"name": "E\u001b]0;x\u0007\u2028\u202e", "objects": []})");
    const ToolRun summary = run("play " + game.string() + " --fresh --frames 1 --summary");
    EXPECT_NE(summary.err.find("  scenes   E\\x1b]0;x\\x07\\u2028\\u202e\n"), std::string::npos)
        << summary.err;
    // This is an ordinary literal, so the file holds the raw bytes: an escape character, then e2
    // 80 ae, the UTF-8 form of U+202E. The message quoting the unknown action must show both as
    // text.
    const ToolRun timeline = run("play " + game.string() + " --fresh --input " +
                                 file("esc/t.timeline", "@1 fly\x1b[2J\xe2\x80\xae\n").string());
    EXPECT_NE(timeline.err.find("unknown action \"fly\\x1b[2J\\u202e\""), std::string::npos) << timeline.err;
    const std::string store = (dir_ / "esc.prefs").string();
    // The shell's printf makes the key: octal 033 is the escape character, and 342 200 250 are the
    // bytes e2 80 a8, which is U+2028. The store takes the key as it is; escaping happens when it
    // is shown.
    ASSERT_EQ(run("prefs set " + game.string() + " --new-key --prefs " + store +
                  " \"$(printf 'k\\033[31m\\342\\200\\250')\" 1")
                  .code,
              0);
    EXPECT_EQ(run("prefs show " + game.string() + " --prefs " + store).out, "k\\x1b[31m\\u2028 = 1\n");
    // The checks above match single passages; this one goes through the whole of both messages, so
    // a raw character anywhere else in them fails too.
    for (const std::string& printed : {summary.err, timeline.err})
        for (const char* raw : {"\x1b", "\x07", "\xe2\x80\xa8", "\xe2\x80\xae"})
            EXPECT_EQ(printed.find(raw), std::string::npos) << printed;
}

TEST_F(Tool, DumpsAtTheEndOneRecordPerObject) {
    // The inner quotes keep "Canvas subtree" one shell argument. The second --dump names an object
    // that does not exist, which must give a timeline line and still exit 0.
    const ToolRun r = run("play examples/demo/game.json --frames 2 --format jsonl --dump \"Canvas subtree\" "
                          "--dump Nowhere --prefs " +
                          (dir_ / "d.prefs").string());
    EXPECT_EQ(r.code, 0) << r.err;
    std::size_t records = 0;
    // The pattern stops inside the path, so it matches Canvas itself and the paths below it. Each
    // search starts one character past the last match, so a record is counted once.
    for (std::size_t at = 0;
         (at = r.out.find("\"kind\":\"dump\",\"data\":{\"path\":\"Canvas", at)) != std::string::npos; ++at)
        ++records;
    EXPECT_EQ(records, 6u) << r.out; // Canvas, its children (SkipReport among them) and theirs
    EXPECT_NE(r.out.find("\"kind\":\"timeline\",\"text\":\"--dump Nowhere: no object at \\\"Nowhere\\\"\""),
              std::string::npos)
        << r.out;
}

// --fail-on makes logged errors (and, with warning, lines of actions that could not be carried out) fail
// the run, naming the first one at the end; without it such a run passes (with --keep-going, which lets
// the actions that cannot be carried out pass as timeline lines).
TEST_F(Tool, FailOnExitsOneAndRepeatsTheFirstLineOfItsKind) {
    const auto game = file("fail/game.json", R"({"name": "Fail", "scenes": ["scene.json"]})");
    // A scenario without entries makes EventsSystem log an error, while the clean scene has no
    // objects and logs none. With the second game only the timeline's failed clicks are left to
    // count.
    file("fail/scene.json", R"({"name": "S", "objects": [{"name": "Runner", "components": [
        {"type": "EventsSystem", "ScenarioIndex": "main", "Scenarios": [{"id": "main", "EventsSettings": []}]}]}]})");
    file("fail/clean.json", R"({"name": "S", "objects": []})");
    file("fail/clean-game.json", R"({"name": "Clean", "scenes": ["clean.json"]})");
    // Two failed clicks, so that repeating the first can be told from repeating the last. Both
    // fall within the four frames the runs are given.
    const auto timeline = file("fail.timeline", "@f2 click Nowhere\n@f3 click Elsewhere\n");
    const std::string error = "error: EventsSystem on \"Runner\": scenario \"main\" has no entries";
    const std::string warning = "timeline: line 1: click Nowhere: no object at \"Nowhere\"";
    struct Case {
        std::string game, flags;
        int code;
        std::string repeated; // empty: nothing is repeated
    } cases[] = {
        {game.string(), "--keep-going", 0, ""},
        {game.string(), "--keep-going --fail-on error", 1, error},
        {game.string(), "--keep-going --fail-on warning", 1, error}, // an error outranks an earlier warning
        {(dir_ / "fail/clean-game.json").string(), "--keep-going --fail-on error", 0, ""},
        {(dir_ / "fail/clean-game.json").string(), "--keep-going --fail-on warning", 1, warning},
        {(dir_ / "fail/clean-game.json").string(), "--keep-going --fail-on warning --format jsonl", 1,
         "\"kind\":\"timeline\""},
    };
    for (const Case& c : cases) {
        const ToolRun r =
            run("play " + c.game + " --fresh --frames 4 --input " + timeline.string() + " " + c.flags);
        EXPECT_EQ(r.code, c.code) << c.game << " " << c.flags << "\n" << r.err;
        if (c.repeated.empty()) {
            // The closing message names the flag, so its absence from stderr shows that nothing
            // was reported.
            EXPECT_EQ(r.err.find("--fail-on"), std::string::npos) << r.err;
            continue;
        }
        const std::size_t at = r.err.find("(the first of its kind):\n");
        ASSERT_NE(at, std::string::npos) << r.err;
        // 25 is the length of the searched text with its line end, so this takes the line right
        // after it, without its own line end.
        const std::string line = r.err.substr(at + 25, r.err.find('\n', at + 25) - at - 25);
        EXPECT_NE(line.find(c.repeated), std::string::npos) << c.flags << "\n" << r.err;
        // The repeated line must stand in the transcript character for character, in the chosen
        // format, so it can be searched for there.
        EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << "the transcript's own line: " << line;
    }
}

std::vector<std::string> linesOf(const std::string& text) {
    // Line ends are dropped, a last line without one is still kept, and an empty text gives no
    // lines.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

bool has(const std::string& line, const std::string& part) {
    return line.find(part) != std::string::npos;
}

// --trace=lines is --trace made to be read: every speech once, with its executor, instead of its typing;
// the dialogue's moves; runs of one info line folded with their count (as without --trace; never in JSON
// lines, nor with --trace alone, the golden record). Everything else is the same lines in the same order.
TEST_F(Tool, TraceLinesShowsEachSpeechOnceTypedAndFoldsRepeatedInfoLines) {
    const std::vector<std::string> full = linesOf(run(demo()).out);
    // demo() already passes --trace; the --trace=lines after it takes its place. Both runs use
    // --fresh, so they play the same game and their lines can be compared.
    const ToolRun r = run(demo("--trace=lines"));
    ASSERT_EQ(r.code, 0) << r.err;
    const std::vector<std::string> lines = linesOf(r.out);
    const std::string replies =
        "info: Replies are not generated due to the fact that in the answer board already "
        "has answers";
    auto isSpeechText = [](const std::string& l) {
        return has(l, "] text: DialogCanvas/") && has(l, "Box/Text = ");
    };

    std::vector<std::string> typed, said, fullRest, linesRest;
    std::size_t repliesInFull = 0, repliesInLines = 0;
    for (const std::string& l : full) {
        // While a speech is being typed, its line carries the colour tag around the part not yet
        // shown. A line without the tag holds the finished speech, and what follows " = " is its
        // text with the quotes.
        if (isSpeechText(l) && !has(l, "<color=#ffffff00>")) typed.push_back(l.substr(l.find(" = ") + 3));
        repliesInFull += has(l, replies);
        // Speech and info lines are the ones the two forms print differently, so they are left out
        // here and compared separately; the rest must be equal in content and order.
        if (!isSpeechText(l) && !has(l, "] info: ")) fullRest.push_back(l);
    }
    for (const std::string& l : lines) {
        EXPECT_FALSE(isSpeechText(l)) << l;
        if (has(l, "] say: ")) said.push_back(l.substr(l.find(": \"", l.find("] say: ") + 7) + 2));
        if (has(l, replies)) {
            const std::size_t times = l.find(" times, to f");
            // An unfolded line counts once. In "(3 times, to f509)" the digits lie between the
            // last " (" before the match and " times", so the length comes to 1 and the line
            // counts as 3.
            repliesInLines +=
                times == std::string::npos
                    ? 1
                    : std::stoul(l.substr(l.rfind(" (", times) + 2, times - l.rfind(" (", times) - 2));
        }
        if (!has(l, "] say: ") && !has(l, "] dialogue: ") && !has(l, "] info: ")) linesRest.push_back(l);
    }
    EXPECT_EQ(said, typed) << "each speech once, as typed out in full";
    EXPECT_EQ(said.size(), 11u); // Level1: 5; Level2, twice: 3 each
    EXPECT_EQ(linesRest, fullRest);
    EXPECT_EQ(repliesInLines, repliesInFull);
    // Whole lines are looked up, times included. The fold that starts at f507 and runs to f509
    // covers frames 507, 508 and 509, hence 3 times; at 0.02 seconds a frame, 507 gives t=10.140.
    for (const std::string& expected :
         std::vector<std::string>{"[f323 t=6.460 r=6.460] dialogue: \"l1-intro\" started",
                                  "[f392 t=7.840 r=7.840] say: witness: \"I heard a scream at midnight.\"",
                                  "[f507 t=10.140 r=10.140] " + replies + " (3 times, to f509)",
                                  "[f515 t=10.300 r=10.300] dialogue: answer \"You are lying!\" chosen (-3)"})
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;

    // Without --trace the text transcript folds them too.
    std::size_t repliesPlain = 0;
    // 9 is the length of " --trace " with both spaces; one space goes back in so the neighbouring
    // flags stay apart. stoul stops at the first character that is not a digit, so the count needs
    // no end position.
    for (const std::string& l : linesOf(run(demo().replace(demo().find(" --trace "), 9, " ")).out))
        if (has(l, replies))
            repliesPlain += has(l, " times, to f") ? std::stoul(l.substr(l.rfind(" (") + 2)) : 1;
    EXPECT_EQ(repliesPlain, repliesInFull);

    std::size_t repliesInJsonl = 0;
    // JSON lines are never folded, so each repeat is a record of its own and a plain count must
    // reach the full trace's number.
    for (const std::string& l : linesOf(run(demo("--trace=lines --format jsonl")).out))
        repliesInJsonl += has(l, "Replies are not generated");
    EXPECT_EQ(repliesInJsonl, repliesInFull);
}

TEST_F(Tool, SummaryTellsScenesLevelsAnswersAndErrors) {
    const ToolRun r = run(demo("--summary"));
    EXPECT_EQ(r.code, 0) << r.err;
    // The summary goes to stderr, apart from the transcript, and is compared whole, so another
    // message there would fail the test. The scenes line keeps repeats: Level2 is entered twice
    // and listed twice.
    EXPECT_EQ(r.err, "summary of the run:\n"
                     "  scenes   Boot, Level1, Level2, Level2, Bonus\n"
                     "  levels   2 won, 1 lost\n"
                     "  answers  4 chosen: \"Show my badge (video)\" (+20 after a rewarded video), \"You are "
                     "lying!\" (-3), \"Forget it.\" (+0), \"Take your time, look closely.\" (+15)\n"
                     "  errors   none\n");
    const auto game = file("err/game.json", R"({"name": "Err", "scenes": ["scene.json"]})");
    file("err/scene.json", R"({"name": "S", "objects": [{"name": "Runner", "components": [
        {"type": "EventsSystem", "ScenarioIndex": "main", "Scenarios": [{"id": "main", "EventsSettings": []}]}]}]})");
    const ToolRun failing = run("play " + game.string() + " --fresh --frames 2 --summary");
    // Here the summary must count the logged error and quote the first one. Only this line is
    // matched, since the rest is covered by the demo's summary above.
    EXPECT_NE(failing.err.find(
                  "  errors   1, the first: EventsSystem on \"Runner\": scenario \"main\" has no entries"),
              std::string::npos)
        << failing.err;
}

} // namespace
