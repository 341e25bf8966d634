// `casework graph`: a small scene's story in both formats, what coverage marks, and the demo's graph that
// docs/story-graph.md shows.
#include "support/ToolFixture.h"

namespace casework::test {
namespace {

using Graph = ToolFixture;

// A runner whose first entry starts a dialogue and waits for it; the dialogue's answers (one after an ad)
// lead to the last dialogue; the level routes to itself.
const char* kScene = R"({"name": "S", "objects": [
 {"name": "Runner", "components": [{"type": "EventsSystem", "ScenarioIndex": "main", "Scenarios": [{"id": "main",
  "EventsSettings": [
   {"id": "start", "Event": "d", "NextEventsID": "end", "Delay": 1,
    "KivoEvents": [{"target": "d", "call": "DialogManager.StartDialog", "arg": "ask"}]},
   {"id": "end"}]}]}]},
 {"name": "Dialogs", "id": "d", "components": [{"type": "DialogManager", "Executors": [{"id": "butler"}], "Dialogs": [
  {"id": "ask", "ExecutorId": "butler", "Speechs": [{"Text": "Who?", "AudioLink": false}],
   "Answers": [{"Text": "You", "AddingScaleLove": 5, "IDNextDialog": "yes"},
     {"Type": "AnswerWithAdvertising", "Text": "Nobody", "AddingScaleLove": -2, "IDNextDialog": "yes"}]},
  {"id": "yes", "ExecutorId": "butler", "LastDiologue": true, "Speechs": [{"Text": "Good.", "AudioLink": false}]}]}]},
 {"name": "Levels", "components": [{"type": "ScenesManager", "NextLevel": "S"}]}]})";

// The expected output lists its edges in the order linkStyle counts them, from 0: scene to
// scenario is 0, scenario to start is 1, start to the dialogue is 2, start to end is 3, the two
// answers are 4 and 5, and the route back to S is 6. A new edge in the scene shifts the numbers
// after it, so the coverage check below has to be renumbered with it. The text ends in a newline,
// which lets that check append its lines directly.
const char* kMermaid = R"x(flowchart TD
  subgraph c0["S"]
    s0["scene S"]
    n1["entry start<br/>DialogManager Dialogs"]
    n2["entry end"]
    n3["scenario main"]
    n4["dialogue ask"]
    n5["dialogue yes<br/>last"]
  end
  s0 -->|"starts"| n3
  n3 --> n1
  n1 -.->|"starts"| n4
  n1 -->|"1 s"| n2
  n4 -->|"You (+5)"| n5
  n4 -->|"Nobody (-2) after an ad"| n5
  s0 -.->|"routes"| s0
)x";

// One small game is drawn three times, as Mermaid by default, as dot and as Mermaid with coverage.
// The node ids are the same in both formats, so a change of numbering shows up in both expected
// texts.
TEST_F(Graph, ASmallSceneInMermaidAndDotAndWhatCoverageMarks) {
    file("g/scene.json", kScene);
    const std::string game = file("g/game.json", R"({"name": "T", "scenes": ["scene.json"]})").string();
    ToolRun r = run("graph " + game);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, kMermaid);

    r = run("graph --format dot " + game);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out, R"x(digraph story {
  node [shape=box];
  subgraph cluster_0 {
    label="S";
    s0 [label="scene S"];
    n1 [label="entry start\nDialogManager Dialogs"];
    n2 [label="entry end"];
    n3 [label="scenario main"];
    n4 [label="dialogue ask"];
    n5 [label="dialogue yes\nlast"];
  }
  s0 -> n3 [label="starts"];
  n3 -> n1;
  n1 -> n4 [label="starts", style=dashed];
  n1 -> n2 [label="1 s"];
  n4 -> n5 [label="You (+5)"];
  n4 -> n5 [label="Nobody (-2) after an ad"];
  s0 -> s0 [label="routes", style=dashed];
}
)x");

    // A run that took the plain answer and stopped before the last entry; it never routed.
    const auto coverage = file("run.json", R"({"game": "g/game.json", "routes": [], "scenes": {"S": [
        "Runner/EventsSystem Scenarios[0].EventsSettings[0]", "Dialogs/DialogManager Dialogs[0]",
        "Dialogs/DialogManager Dialogs[1]", "Dialogs/DialogManager Dialogs[0].Answers[0]"]}})");
    // The coverage file lists what the run reached by component path and array index: entry 0,
    // dialogues 0 and 1, and answer 0 of the first dialogue. What the file does not list counts as
    // unreached.
    r = run("graph " + game + " --coverage " + coverage.string());
    ASSERT_EQ(r.code, 0) << r.err;
    // Coverage leaves the graph as it was and appends styles for what was missed.
    // EventsSettings[1] is not in the file, so n2 and edge 3 leading to it are dimmed; Answers[1]
    // is not there, so edge 5 is; routes is empty, so edge 6 is.
    EXPECT_EQ(r.out, std::string(kMermaid) + "  classDef unreached stroke-dasharray:4 4,color:#888\n"
                                             "  class n2 unreached\n"
                                             "  linkStyle 3,5,6 stroke-dasharray:4 4,stroke:#bbb\n");

    // An unknown scene name is a usage error, with exit code 2 and the name quoted on stderr.
    r = run("graph " + game + " --scene Nope");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("no scene \"Nope\""), std::string::npos) << r.err;
}

// Mermaid draws labels as HTML: markup in an answer's text is written as entity codes, never as tags.
TEST_F(Graph, MarkupInATextIsShownNotRendered) {
    std::string scene = kScene;
    scene.replace(scene.find("\"You\""), 5, R"("<img src=x onerror=alert(1)> & #quot;")");
    file("g/scene.json", scene);
    const ToolRun r =
        run("graph " + file("g/game.json", R"({"name": "T", "scenes": ["scene.json"]})").string());
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(R"x(|"#lt;img src=x onerror=alert(1)#gt; #amp; #35;quot; (+5)"|)x"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("<img"), std::string::npos) << r.out;
}

TEST_F(Graph, TheDocsShowTheDemosGraphOfToday) {
    const ToolRun r = run("graph examples/demo/game.json --scene Level1");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string docs = readAll(CASEWORK_SOURCE_DIR "/docs/story-graph.md");
    // The fences are part of the text searched for, so the block in the docs has to be exactly the
    // tool's output, with nothing before or after it. When the demo or the graph format changes,
    // the text printed on failure is what belongs between the fences.
    EXPECT_NE(docs.find("```mermaid\n" + r.out + "```\n"), std::string::npos)
        << "docs/story-graph.md does not show today's graph of Level1:\n"
        << r.out;
}

// Labels hold what writers type: markup, `#`, quotes, backslashes, new lines and any letter. Neither
// format may read them as its own syntax: Mermaid's HTML and entity codes, DOT's quotes and escapes.
TEST_F(Graph, LabelsAreEscapedInBothFormats) {
    file("g/scene.json", R"({"name": "S", "objects": [
 {"name": "Dialogs", "id": "d", "components": [{"type": "DialogManager", "Executors": [{"id": "butler"}], "Dialogs": [
  {"id": "ask", "ExecutorId": "butler", "Speechs": [{"Text": "Who?", "AudioLink": false}],
   "Answers": [{"Text": "<b>Sure</b> #1; \"q\" a\\l\nnext Привет", "IDNextDialog": "yes"}]},
  {"id": "yes", "ExecutorId": "butler", "LastDiologue": true, "Speechs": [{"Text": "Good.", "AudioLink": false}]}]},
  {"type": "Timer", "OnEndTimer": [{"target": "d", "call": "DialogManager.StartDialog", "arg": "ask"}]}]}]})");
    const std::string game = file("g/game.json", R"({"name": "T", "scenes": ["scene.json"]})").string();
    ToolRun r = run("graph " + game);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(R"x(-->|"#lt;b#gt;Sure#lt;/b#gt; #35;1; #quot;q#quot; a\l<br/>next Привет (+0)"|)x"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find(R"(s0 -.->|"OnEndTimer: starts"| n1)"), std::string::npos) << "a timer's list";
    r = run("graph --format dot " + game);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(R"x([label="<b>Sure</b> #1; \"q\" a\\l\nnext Привет (+0)"])x"), std::string::npos)
        << r.out;
}

// A branch taken from a mini-game's outcome list is drawn from the entry whose step it is: Level2's quiz,
// lost, branches to `retry`. A scene the game does not have is refused with the scenes it has.
TEST_F(Graph, BranchesFromAnyCallbackListAndUnknownScenesListTheNames) {
    ToolRun r = run("graph examples/demo/game.json --scene Level2");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::size_t retry = r.out.find("[\"scenario retry\"]");
    ASSERT_NE(retry, std::string::npos) << r.out;
    const std::string node =
        r.out.substr(r.out.rfind(' ', retry) + 1, r.out.find('[', retry) - r.out.rfind(' ', retry) - 1);
    EXPECT_NE(r.out.find("-.->|\"OnLose: branches\"| " + node + "\n"), std::string::npos) << r.out;
    r = run("graph examples/demo/game.json --scene Nope");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "casework: the game has no scene \"Nope\" (its scenes: Boot, Level1, Level2, Bonus)\n");
}

} // namespace
} // namespace casework::test
