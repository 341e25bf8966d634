// Bad input, run through the built tool: every file, timeline and flag below ends with its documented exit
// code and a message naming the problem (never a crash, a hang, a read outside the game's folder, or a
// secret in the message). docs/reliability.md lists the limits these rows test.
#include "casework/engine/store/SqlitePrefsStore.h"
#include "support/ToolFixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

using casework::test::ToolRun;
namespace fs = std::filesystem;

struct BadInput {
    const char* what;
    std::map<std::string, std::string> files; ///< relative to the scratch folder
    std::string args;                         ///< "{dir}" is the scratch folder
    int code;
    std::vector<std::string> says; ///< each is on stderr
    std::string never = "";        ///< never on stderr nor stdout (a secret, a foreign file's text)
    std::function<void(const fs::path& dir)> prepare = {}; ///< what files cannot say: FIFOs, links, modes
    std::function<void(const fs::path& dir)> after = {};   ///< checks of what the run left
};
// GoogleTest finds this overload through the argument's namespace, so a failing row is reported by
// its title instead of a dump of the struct's bytes.
void PrintTo(const BadInput& b, std::ostream* out) {
    *out << b.what;
}

// A game in "g/": the manifest names "s.json", which holds `scene`.
std::map<std::string, std::string>
game(const std::string& scene, const std::string& manifest = R"({"name": "G", "scenes": ["s.json"]})") {
    // s.json is written even when scene is "". Rows whose manifest names another file leave it
    // empty and unused, and the 16 MiB row needs it to exist so that it can be resized.
    return {{"g/game.json", manifest}, {"g/s.json", scene}};
}
std::map<std::string, std::string> withFile(std::map<std::string, std::string> files, const std::string& name,
                                            const std::string& text) {
    files[name] = text;
    return files;
}
const std::string kEmptyScene = R"({"name": "S", "objects": []})";
// {dir} stays a placeholder because the scratch folder exists only once a test is set up. These
// strings must stay above kBadInputs: globals of one source file are initialised in order, and the
// table copies and extends them. kPlayStore leaves out --fresh so that the store a row prepared is
// opened as it is.
const std::string kCheck = "check {dir}/g/game.json";
const std::string kPlay = "play {dir}/g/game.json --fresh --frames 3";
const std::string kPlayDemo = "play examples/demo/game.json --fresh --frames 3";
const std::string kPlayStore = "play examples/demo/game.json --frames 3 --prefs {dir}/p.prefs";

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}
// Objects nested `depth` deep through "children".
std::string nestedChildren(int depth) {
    // A level opens an object and its list, and "]}" closes both, so it costs two levels of JSON
    // nesting. With the outer object and its "objects" list, a depth of 127 gives 2 + 254 = 256
    // levels and 128 is the first to pass that limit; 20,000 gives 40,002.
    return R"({"name": "S", "objects": [)" + repeat(R"({"name": "A", "children": [)", depth) +
           repeat("]}", depth) + "]}";
}
// 5,000 objects and as many references to ids that none of them has.
std::string danglingIds() {
    // The objects take the ids o0 to o4999 and the calls ask for missing0 to missing4999, so no
    // call finds its target. All calls sit in one OnTap list, which makes the index in a message
    // equal the number in the id. Object P has no id, so a message that lists 10 of the 5,000 ids
    // ends with "and 4,990 more".
    std::string objects, calls;
    for (int i = 0; i < 5000; ++i) {
        objects += R"({"name": "O", "id": "o)" + std::to_string(i) + "\"}, ";
        calls += std::string(i ? ", " : "") + R"({"target": "missing)" + std::to_string(i) +
                 R"(", "call": "SetActive", "arg": true})";
    }
    return R"({"name": "S", "objects": [)" + objects +
           R"({"name": "P", "components": [{"type": "TapToContinue", "OnTap": [)" + calls + "]}]}]}";
}
// Makes `name` (in the scratch folder) a symlink to `target`.
std::function<void(const fs::path&)> link(std::string name, std::string target) {
    // Captures by copy, because the returned function is kept in the table long after the
    // parameters are gone.
    return [=](const fs::path& dir) {
        fs::create_directories((dir / name).parent_path());
        // A relative target is resolved from the link's own folder, not from the scratch folder.
        // The call throws if the name is already taken.
        fs::create_symlink(target, dir / name);
    };
}

const BadInput kBadInputs[] = {
    // A number beyond a double used to escape the parser as an exception (exit 134).
    {"a number too large for a double, checked",
     game(R"({"name": "S", "objects": [{"name": "A", "position": [1e400, 0, 0]}]})"),
     kCheck,
     65,
     {"s.json:1:58: malformed JSON: number out of range", "1e400"}},
    {"a number too large for a double, played",
     game(R"({"name": "S", "objects": [{"name": "A", "position": [1e400, 0, 0]}]})"),
     kPlay,
     65,
     {"number out of range"}},

    // Timeline numbers and flags are range-checked where they are read.
    {"a finger beyond 32 bits",
     {{"t", "@1 touch cancel 3000000000\n"}},
     kPlayDemo + " --input {dir}/t",
     65,
     {"t:1: ", "a finger is a whole number that fits 32 bits"}},
    {"a touch position beyond a float",
     {{"t", "@1 touch down 1 1e39 0\n"}},
     kPlayDemo + " --input {dir}/t",
     65,
     {"t:1: ", "the position is two numbers"}},
    {"a huge time scale",
     {{"t", "@1 timescale 1e39\n@2 timescale 1e30\n"}},
     kPlayDemo + " --input {dir}/t",
     65,
     {"t:1: ", "t:2: ", "a number from 0 to 100", "2 errors"}},
    {"a time beyond any frame",
     {{"t", "@1e300 quit\n"}},
     kPlayDemo + " --input {dir}/t",
     65,
     {"t:1: ", "a time is @SECONDS from 0 to"}},
    {"--seconds nan", {}, kPlayDemo + " --seconds nan", 2, {"--seconds nan: expected a number of seconds"}},
    {"--seconds 1e300", {}, kPlayDemo + " --seconds 1e300", 2, {"--seconds 1e+300: expected a number"}},
    // Numbers CLI11 would let through: NaN passes every range, an unsigned option wraps -1 and 2^64 around.
    {"explore --seconds nan",
     {},
     "explore examples/demo/game.json --seconds nan",
     2,
     {"--seconds: not a finite number: nan"}},
    {"explore --seed -1",
     {},
     "explore examples/demo/game.json --seed -1",
     2,
     {"--seed: not a whole number from 0 to 18446744073709551615: -1"}},
    {"explore --seed 2^64",
     {},
     "explore examples/demo/game.json --seed 18446744073709551616",
     2,
     {"--seed: not a whole number from 0 to 18446744073709551615: 18446744073709551616"}},
    {"explore --check with no operator",
     {},
     "explore examples/demo/game.json --check 'affection 100'",
     2,
     {"--check \"affection 100\": column 11: expected one of <= < >= > == != after \"affection\""}},
    {"explore --checks with a scene the game lacks",
     {{"c", "# limits\naffection <= 100\nnever scene Level3 before Level2\n"}},
     "explore examples/demo/game.json --checks {dir}/c",
     2,
     {"c:3:13: no scene named \"Level3\"; the game's scenes are Boot, Level1, Level2, Bonus"}},
    {"explore --shard out of range", {}, "explore examples/demo/game.json --shard 5/4", 2, {"expected K/N"}},
    {"explore --shard of a guided search",
     {},
     "explore examples/demo/game.json --guided --shard 1/2",
     2,
     {"--shard splits random runs only"}},
    {"explore merge of a file that is no report",
     {{"r.json", "{\"runs\": []}"}},
     "explore merge {dir}/r.json",
     65,
     {"r.json is not an explore report"}},

    // Nesting: a limit with a clear error instead of a stack overflow (SIGSEGV at 20,000 levels).
    {"20,000 nested children",
     game(nestedChildren(20000)),
     kCheck,
     65,
     {"s.json:1:", "nested deeper than 256 levels of lists and objects"}},
    {"objects nested past the limit across part files",
     withFile(game(R"({"name": "S", "objects": [)" + repeat(R"({"name": "A", "children": [)", 60) +
                   R"({"include": "p.json"})" + repeat("]}", 60) + "]}"),
              "g/p.json",
              R"({"objects": [)" + repeat(R"({"name": "B", "children": [)", 60) + repeat("]}", 60) + "]}"),
     kCheck,
     65,
     {"p.json:", ".children: objects nest deeper than 100 levels"}},
    {"20,000 nested arrays",
     game(repeat("[", 20000) + repeat("]", 20000)),
     kCheck,
     65,
     {"s.json:1:257: nested deeper than 256 levels"}},

    // Only regular files are read, and only so much of them.
    {"a scene that is /dev/zero",
     game("", R"({"name": "G", "scenes": ["/dev/zero"]})"),
     kCheck,
     65,
     {"game.json:1:26: scenes[0]: \"/dev/zero\" is an absolute path"}},
    {"a scene that is a FIFO",
     game("", R"({"name": "G", "scenes": ["f.json"]})"),
     kCheck,
     65,
     {"f.json: not a regular file but a FIFO"},
     "",
     [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "g/f.json").c_str(), 0600), 0); }},
    {"a scene that is a folder",
     game("", R"({"name": "G", "scenes": ["d"]})"),
     kCheck,
     65,
     {"d: not a regular file but a folder"},
     "",
     [](const fs::path& dir) { fs::create_directories(dir / "g/d"); }},
    {"a scene over 16 MiB",
     game(""),
     kCheck,
     65,
     {"s.json: the file is larger than the 16 MiB limit"},
     "",
     [](const fs::path& dir) { fs::resize_file(dir / "g/s.json", (std::uintmax_t{16} << 20) + 1); }},
    {"a timeline that is /dev/zero",
     {},
     kPlayDemo + " --input /dev/zero",
     66,
     {"cannot open the timeline /dev/zero: not a regular file but a device"}},
    {"an expected transcript that is a FIFO",
     {},
     kPlayDemo + " --expect {dir}/fifo",
     66,
     {"cannot open the expected transcript", "not a regular file but a FIFO"},
     "",
     [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0); }},
    {"a manifest that is a folder", {}, "check {dir}", 66, {"cannot open the manifest"}},

    // Paths stay inside the game's folder; nothing outside is read, not even to quote it.
    {"a scene at an absolute path",
     game("", R"({"name": "E", "scenes": ["/etc/passwd"]})"),
     kCheck,
     65,
     {"scenes[0]: \"/etc/passwd\" is an absolute path"},
     "root:"},
    {"a valid scene outside the folder",
     withFile(game("", R"({"name": "E", "scenes": ["../out.json"]})"), "out.json", kEmptyScene),
     kCheck,
     65,
     {"scenes[0]: \"../out.json\" leads outside the game's folder"}},
    {"a symlink to a scene outside the folder",
     withFile(game(""), "out.json", kEmptyScene),
     kCheck,
     65,
     {"scenes[0]: \"s.json\" leads outside the game's folder", "(symlinks followed)"},
     "",
     [](const fs::path& dir) {
         // game("") has already written an s.json, and a symlink cannot be created over it. The
         // target is a valid scene, so its location is the only reason left to refuse it.
         fs::remove(dir / "g/s.json");
         link("g/s.json", (dir / "out.json").string())(dir);
     }},
    // "g2" starts with "g": a folder beside the game's whose name extends it is outside it all the same.
    {"a scene in g2, beside g",
     withFile(game("", R"({"name": "E", "scenes": ["../g2/s.json"]})"), "g2/s.json", kEmptyScene),
     kCheck,
     65,
     {"scenes[0]: \"../g2/s.json\" leads outside the game's folder"}},
    {"a symlink to /dev/zero inside the folder",
     game("", R"({"name": "G", "scenes": ["z.json"]})"),
     kCheck,
     65,
     {"\"z.json\" leads outside the game's folder"},
     "",
     link("g/z.json", "/dev/zero")},
    {"a symlink that stays inside the folder",
     game("", R"({"name": "G", "scenes": ["l.json"]})"),
     kCheck,
     0,
     {},
     "",
     [](const fs::path& dir) {
         // The counterpart of the rows above: a link is accepted when its target is inside the
         // game's folder. The target is relative to g/, where the link lies.
         fs::create_directories(dir / "g/real");
         std::ofstream(dir / "g/real/s.json") << kEmptyScene;
         link("g/l.json", "real/s.json")(dir);
     }},
    {"an include that climbs out",
     withFile(game(R"({"name": "S", "objects": [{"include": "../out.json"}]})"), "out.json",
              R"({"objects": []})"),
     kCheck,
     65,
     {"s.json:1:28: objects[0]: \"../out.json\" leads outside the game's folder"}},
    {"an include from g2, beside g",
     withFile(game(R"({"name": "S", "objects": [{"include": "../g2/o.json"}]})"), "g2/o.json",
              R"({"objects": []})"),
     kCheck,
     65,
     {"s.json:1:28: objects[0]: \"../g2/o.json\" leads outside the game's folder"}},
    {"an asset file outside the folder",
     game(R"({"name": "S", "include": ["/etc/hostname"], "objects": []})"),
     kCheck,
     65,
     {"s.json:", "\"/etc/hostname\" is an absolute path"}},
    {"a dialogue script outside the folder",
     game(
         R"({"name": "S", "objects": [{"name": "D", "components": [{"type": "DialogManager", "Dialogs": {"include": "../../x.dlg"}}]}]})"),
     kCheck,
     65,
     {"D.components[0].Dialogs.include: \"../../x.dlg\" leads outside the game's folder"}},
    {"a dialogue script in g2, beside g",
     withFile(
         game(
             R"({"name": "S", "objects": [{"name": "D", "components": [{"type": "DialogManager", "Dialogs": {"include": "../g2/x.dlg"}}]}]})"),
         "g2/x.dlg", "== a\nw: hi\n"),
     kCheck,
     65,
     {"D.components[0].Dialogs.include: \"../g2/x.dlg\" leads outside the game's folder"}},

    // The name builds the progress file's path.
    {"a name that is a path",
     game(kEmptyScene, R"({"name": "/some/dir/x", "scenes": ["s.json"]})"),
     kPlay,
     65,
     {"game.json:1:2: name: the name is a plain file name", "NAME.prefs"}},
    {"a name that climbs out",
     game(kEmptyScene, R"({"name": "../../x", "scenes": ["s.json"]})"),
     kCheck,
     65,
     {"name: the name is a plain file name"}},

    // The manifest holds the advertising key: its errors never quote it.
    {"a malformed ads block",
     game(kEmptyScene, R"({"name": "A", "scenes": ["s.json"], "ads": {"sdkKey": "TOP-SECRET-KEY-1234", })"),
     kCheck,
     65,
     {"game.json:1:", "malformed JSON"},
     "TOP-SECRET"},
    {"an ads key of the wrong type",
     game(kEmptyScene, R"({"name": "A", "scenes": ["s.json"], "ads": {"sdkKey": ["TOP-SECRET-KEY"]}})"),
     kCheck,
     65,
     {"ads.sdkKey: expected a string"},
     "TOP-SECRET"},
    // Names quoted in errors and findings reach the terminal escaped.
    {"a control character in a dangling id",
     game(R"({"name": "S", "objects": [{"name": "X", "components": [{"type": "TapToContinue",
         "OnTap": [{"target": "miss\u001b[2Jing\u202e", "call": "SetActive", "arg": true}]}]}]})"),
     kCheck,
     65,
     {"no object with id \"miss\\x1b[2Jing\\u202e\""},
     "\x1b"},
    // Nor does an echo of the manifest given by mistake as the timeline (the diff of one given as the
    // expected transcript is in PlayerTest).
    {"the manifest given as the timeline",
     game(kEmptyScene,
          "{\"name\": \"A\", \"scenes\": [\"s.json\"], \"ads\":\n{\"sdkKey\":\n\"TOP-SECRET-KEY-1234\"}}"),
     "play {dir}/g/game.json --fresh --input {dir}/g/game.json",
     65,
     {"game.json:3:", "<sdkKey>"},
     "TOP-SECRET"},

    // Every value is checked against the range of the type that holds it.
    {"a frame time that would be 0",
     game(kEmptyScene, R"({"name": "G", "scenes": ["s.json"], "settings": {"frameTime": 1e-300}})"),
     kPlay,
     65,
     {"settings.frameTime: expected a number of seconds from 0.001 to 1"}},
    {"settings beyond their types",
     game(
         kEmptyScene,
         R"({"name": "G", "scenes": ["s.json"], "settings": {"frameTime": 1e40, "screen": [4294967297, 10], "maxFixedStepsPerFrame": 4294967297, "readingSpeed": 0}})"),
     kCheck,
     65,
     {"settings.frameTime: expected a number of seconds from 0.001 to 1",
      "settings.screen: expected [width, height] in pixels, each from 1 to 16384",
      "settings.maxFixedStepsPerFrame: expected an integer from 1 to 1000",
      "settings.readingSpeed: expected a number of characters a second, above 0 and at most 100",
      "4 errors"}},
    {"an integer above 2^63 and floats beyond a float",
     game(
         R"({"name": "S", "objects": [{"name": "D", "components": [{"type": "DialogManager", "Dialogs": [{"id": "d",
       "Answers": [{"AddingScaleLove": 18446744073709551606}], "Speechs": [{"StartDelay": 1e39}, {"StartDelay": 1e-50}]}]}]}]})"),
     kCheck,
     65,
     {"Answers[0].AddingScaleLove: the integer 18446744073709551606 is out of the range of a 32-bit integer "
      "(-2147483648 to 2147483647)",
      "Speechs[0].StartDelay: the number 1e+39 is out of the range of a 32-bit float",
      "Speechs[1].StartDelay: the number 1e-50 is out of the range of a 32-bit float"}},

    // Thousands of dangling ids: each message lists a few ids, not all (which took quadratic time).
    {"5,000 dangling ids",
     game(danglingIds()),
     kCheck,
     65,
     {"OnTap[4999].target: no object with id \"missing4999\"; ids in this scene: ", " and 4,990 more\n",
      "5000 errors"}},

    // What held before: each still ends with its message.
    {"malformed JSON",
     game("{\"name\": \"S\",\n \"objects\": [}"),
     kCheck,
     65,
     {"s.json:2:14: malformed JSON: syntax error"}},
    {"a value of the wrong type",
     game(R"({"name": "S", "objects": [{"name": "A", "layer": "five"}]})"),
     kCheck,
     65,
     {"A.layer: expected an integer, found the string \"five\""}},
    {"an include cycle",
     withFile(game(R"({"name": "S", "objects": [{"include": "a.json"}]})"), "g/a.json",
              R"({"objects": [{"include": "a.json"}]})"),
     kCheck,
     65,
     {"include cycle: s.json -> a.json -> a.json"}},
    {"invalid UTF-8",
     game("{\"name\": \"S\xff\", \"objects\": []}"),
     kCheck,
     65,
     {"s.json:1:12: malformed JSON", "ill-formed UTF-8 byte", "\\xff"}},
    // Duplicate keys are legal JSON: the last one counts, as in most readers.
    {"duplicate keys", game(R"({"name": "S", "name": "T", "objects": []})"), kCheck, 0, {}},
    {"a missing scene file",
     game("", R"({"name": "G", "scenes": ["none.json"]})"),
     kCheck,
     65,
     {"none.json: cannot open the file (No such file or directory)"}},
    // A file that cannot be opened by anyone, root included (a mode would not stop root, who runs CI).
    {"an unreadable scene file",
     game("", R"({"name": "G", "scenes": ["f/s.json"]})"),
     kCheck,
     65,
     {"f/s.json: cannot open the file (Not a directory)"},
     "",
     [](const fs::path& dir) { std::ofstream(dir / "g/f") << kEmptyScene; }},
    // Progress stores (a store that fails during the run is in PlayerTest: its transcript shows the FAILED
    // writes before the run stops).
    {"a progress store that is not a database",
     {{"p.prefs", "ValueLoveScale=3\nLevelTry=2\n"}},
     kPlayStore,
     74,
     {"p.prefs: not a casework progress store (it is not an SQLite file)"},
     "",
     {},
     [](const fs::path& dir) {
         EXPECT_EQ(casework::test::readAll(dir / "p.prefs"), "ValueLoveScale=3\nLevelTry=2\n");
     }},
    {"a damaged progress store",
     {},
     kPlayStore,
     74,
     {"p.prefs: not a casework progress store", "malformed"},
     "",
     [](const fs::path& dir) {
         {
             std::string error;
             auto store = casework::SqlitePrefsStore::open(dir / "p.prefs", error);
             ASSERT_NE(store, nullptr) << error;
             for (int i = 0; i < 400; ++i)
                 store->setString("key" + std::to_string(i), std::string(300, 'v'));
         }
         std::fstream f(dir / "p.prefs", std::ios::binary | std::ios::in | std::ios::out);
         f.seekp(3 * 4096);
         f << std::string(4096, '\x5a');
     }},
    // A path typed by hand as --prefs is written, emptied or replaced only when it is a store or nothing.
    {"prefs reset naming the manifest as its store",
     game(kEmptyScene),
     "prefs reset {dir}/g/game.json --prefs {dir}/g/game.json",
     74,
     {"game.json: not a casework progress store", "neither written, emptied nor replaced"},
     "",
     {},
     [](const fs::path& dir) { EXPECT_TRUE(fs::exists(dir / "g/game.json")); }},
    {"play --fresh naming a scene file as its store",
     game(kEmptyScene),
     "play {dir}/g/game.json --fresh --frames 3 --prefs {dir}/g/s.json",
     74,
     {"s.json: not a casework progress store"},
     "",
     {},
     [](const fs::path& dir) { EXPECT_EQ(casework::test::readAll(dir / "g/s.json"), kEmptyScene); }},
    {"prefs reset naming a FIFO as its store",
     game(kEmptyScene),
     "prefs reset {dir}/g/game.json --prefs {dir}/fifo",
     74,
     {"fifo: not a regular file"},
     "",
     [](const fs::path& dir) { ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0); },
     [](const fs::path& dir) { EXPECT_TRUE(fs::is_fifo(dir / "fifo")); }},
    {"prefs set in a folder that does not exist",
     game(kEmptyScene),
     "prefs set {dir}/g/game.json K 1 --prefs {dir}/no/such/x.prefs",
     74,
     {"its folder", "no/such does not exist"},
     "",
     {},
     [](const fs::path& dir) { EXPECT_FALSE(fs::exists(dir / "no")); }},
    {"--fresh that cannot empty the progress store",
     {{"p.prefs-wal/kept", "x"}},
     "play examples/demo/game.json --fresh --frames 3 --prefs {dir}/p.prefs",
     74,
     {"--fresh cannot empty the progress store", "p.prefs-wal': it is a folder"}},
};

// ToolFixture is already a GoogleTest Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class BadInputs : public casework::test::ToolFixture, public ::testing::WithParamInterface<BadInput> {};

TEST_P(BadInputs, EndWithTheirExitCodeAndMessage) {
    const BadInput& bad = GetParam();
    for (const auto& [name, text] : bad.files) {
        file(name);
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    if (bad.prepare) bad.prepare(dir_);
    if (IsSkipped() || HasFatalFailure()) return;
    std::string args = bad.args;
    for (std::size_t at; (at = args.find("{dir}")) != std::string::npos;)
        args.replace(at, 5, dir_.string());
    const ToolRun r = run(args);
    EXPECT_EQ(r.code, bad.code) << r.err;
    for (const std::string& words : bad.says)
        EXPECT_NE(r.err.find(words), std::string::npos) << "no \"" << words << "\" in:\n"
                                                        << r.err.substr(0, 2000);
    if (!bad.never.empty()) {
        EXPECT_EQ((r.err + r.out).find(bad.never), std::string::npos) << r.err;
    }
    if (bad.code != 0) {
        EXPECT_EQ(r.out, "") << "nothing but errors is printed";
    }
    if (bad.after) bad.after(dir_);
    // Messages stay short however large the input.
    for (std::size_t start = 0, end; start < r.err.size(); start = end + 1) {
        end = std::min(r.err.find('\n', start), r.err.size());
        EXPECT_LT(end - start, 400u) << r.err.substr(start, 400);
    }
}

// Test names may hold only letters, digits and underscores, so other characters of the title
// become '_': "--seconds 1e300" gives "__seconds_1e300". Names must also be unique, so two titles
// may not differ in punctuation alone.
INSTANTIATE_TEST_SUITE_P(Table, BadInputs, ::testing::ValuesIn(kBadInputs),
                         [](const ::testing::TestParamInfo<BadInput>& info) {
                             std::string name;
                             // The cast matters for characters outside ASCII: isalnum is undefined
                             // for negative values.
                             for (const char* c = info.param.what; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

} // namespace
