// The accessibility findings: answer buttons too small for a finger (relative to the canvas), and colour
// tags that are faint on the panel they are drawn on. Each case changes one thing of a scene that has none.
#include "lint/LintTestGame.h"

#include <gtest/gtest.h>

namespace casework::test {
namespace {

// A 1080 x 1920 canvas, a white speech box, and an answer button template; one key per line where a case
// changes it.
std::string scene(const std::string& speech, const std::string& button,
                  const std::string& canvas = "[1080, 1920]") {
    // The three arguments are pasted into the JSON as they stand: speech inside a quoted string,
    // button as a whole member, canvas as an array. The line breaks and columns of this text are
    // part of what the cases expect: 10:18 is the "Text" key of the speech and 11:58 the "Prefab"
    // key of the answer, so moving either breaks their findings. All three arguments land where
    // they do not shift those two keys. The timer at the end starts the dialogue "ask".
    return R"({"name": "S", "objects": [
  {"name": "Canvas", "components": [{"type": "UiRect", "size": )" +
           canvas + R"(}], "children": [
    {"name": "Panel", "id": "panel", "components": [{"type": "UiRect", "size": [900, 500]}]},
    {"name": "Box", "id": "box", "components": [{"type": "UiRect", "size": [900, 260]},
      {"type": "UiImage", "color": "#ffffffff"}], "children": [
      {"name": "Line", "id": "line", "components": [{"type": "UiRect", "size": [860, 220]}, {"type": "UiText"}]}]}]},
  {"name": "Dialogs", "id": "d", "components": [{"type": "DialogManager",
  "Executors": [{"id": "butler", "BlackboardText": "box", "Text": "line"}],
  "Dialogs": [{"id": "ask", "ExecutorId": "butler", "LastDiologue": true, "AnswerPanel": "panel",
    "Speechs": [{"Text": ")" +
           speech + R"(", "AudioLink": false}],
    "Answers": [{"Text": "<color=#ffffff80>Yes</color>", "Prefab": "button"}]}]},
  {"type": "Timer", "OnEndTimer": [{"target": "d", "call": "DialogManager.StartDialog", "arg": "ask"}]}]}],
 "templates": [{"name": "Button", "id": "button", )" +
           button + R"(, "components": [{"type": "UiRect", "size": [600, 140]},
   {"type": "UiImage", "color": "#202020ff"}, {"type": "UiButton"}, {"type": "UiText"}, {"type": "AnswerButton", "Text": "button"}]}]}
)";
}

// The findings are whole texts, position and advice included, in the order the linter gives them;
// an empty list means the scene must come out with none.
struct Case {
    const char* what;
    std::string speech, button, canvas;
    std::vector<std::string> findings;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Case.
// Without it a failing case would be printed as the raw bytes of the struct.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

// Roughly 10:1 against the white box, so the cases about buttons get no contrast finding from the
// speech.
const std::string kDark = "<color=#7a1f1fff>Well?</color>";
// Leaves the button at its own 600 x 140, for the cases about text.
const std::string kPlain = R"("scale": [1, 1, 1])";

// The size a finger needs follows the canvas's shorter side: 127 at 1080 and 253 at 2160, so the
// unchanged 140 high button passes on the first and fails on the second. Scale counts too: 140 *
// 0.5 gives the 70 reported. Contrast is taken after blending the tag's alpha over the panel:
// black at 0x40 on white shows as about #bfbfbf, hence 1.8:1, while half-transparent white on the
// #202020 button still reaches about 5:1.
const Case kCases[] = {
    {"nothing to find: dark text on white, a button 140 high, a faint-looking tag at half alpha on the "
     "button that still reads",
     kDark,
     kPlain,
     "[1080, 1920]",
     {}},
    {"a template scaled to half its size",
     kDark,
     R"("scale": [1, 0.5, 1])",
     "[1080, 1920]",
     {"scene.json:11:58: warning[CW801]: Dialogs/DialogManager.Dialogs[0].Answers[0].Prefab: answer 0 of "
      "dialogue \"ask\" is a button of 600 x 70, smaller than the 127 x 127 a finger needs on this canvas "
      "(1080 on its shorter side) (make the button template at least 127 high and wide)"}},
    {"the same button on a canvas twice as large",
     kDark,
     kPlain,
     "[2160, 3840]",
     {"scene.json:11:58: warning[CW801]: Dialogs/DialogManager.Dialogs[0].Answers[0].Prefab: answer 0 of "
      "dialogue \"ask\" is a button of 600 x 140, smaller than the 253 x 253 a finger needs on this canvas "
      "(2160 on its shorter side) (make the button template at least 254 high and wide)"}},
    {"light grey text on white",
     "<color=#ddddddff>Well?</color>",
     kPlain,
     "[1080, 1920]",
     {"scene.json:10:18: warning[CW802]: Dialogs/DialogManager.Dialogs[0].Speechs[0].Text: speech 0 of "
      "dialogue \"ask\" is coloured #ddddddff on a panel of #ffffff: a contrast of 1.4:1, under the 4.5:1 "
      "text needs to be read (use a darker or lighter colour, or leave the tag out (the text then takes the "
      "panel's ink))"}},
    {"dark text faded to a quarter",
     "<color=#00000040>Well?</color>",
     kPlain,
     "[1080, 1920]",
     {"scene.json:10:18: warning[CW802]: Dialogs/DialogManager.Dialogs[0].Speechs[0].Text: speech 0 of "
      "dialogue \"ask\" is coloured #00000040 on a panel of #ffffff: a contrast of 1.8:1, under the 4.5:1 "
      "text needs to be read (use a darker or lighter colour, or leave the tag out (the text then takes the "
      "panel's ink))"}},
    {"text not typed yet (a transparent tag) is not shown, so not checked",
     "W<color=#ffffff00>ell?</color>",
     kPlain,
     "[1080, 1920]",
     {}},
};

// Empty because TEST_P needs a fixture class that carries the parameter type.
class AccessibilityLint : public ::testing::TestWithParam<Case> {};

TEST_P(AccessibilityLint, FindsWhatPlayersCannotTapOrRead) {
    const Case& c = GetParam();
    // Nothing is filtered by code here, so a finding of any other rule on the shared scene fails
    // the case as well.
    std::vector<std::string> found;
    for (const Finding& f : lintScene(scene(c.speech, c.button, c.canvas)))
        found.push_back(f.text());
    EXPECT_EQ(found, c.findings);
}

// Test names may hold only letters, digits and underscores, which rules out the descriptions in
// Case::what. The index counts from 0, so case1 is the template scaled to half; inserting a case
// renumbers those after it.
INSTANTIATE_TEST_SUITE_P(Cases, AccessibilityLint, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace casework::test

namespace casework::test {
namespace {

// Reading time at 15 characters a second: "I was polishing the silver." (27 characters) takes 1.8 s.
std::vector<std::string> readingFindings(const std::string& dialog) {
    std::vector<std::string> out;
    // The dialogue passed in must have the id "ask", which the timer starts. The clip's length of
    // 1.5 s is declared in the scene's assets, and the reading speed comes from the manifest.
    const GameFiles::Files files{
        {"game.json", R"({"name": "T", "scenes": ["scene.json"], "settings": {"readingSpeed": 15}})"},
        {"scene.json",
         R"({"name": "S", "objects": [{"name": "Dialogs", "id": "d", "components": [{"type": "DialogManager",
  "Executors": [{"id": "butler"}],
  "Dialogs": [)" +
             dialog + R"(]},
  {"type": "Timer", "OnEndTimer": [{"target": "d", "call": "DialogManager.StartDialog", "arg": "ask"}]}]}],
 "assets": {"clip": {"type": "AudioClip", "length": 1.5}}})"}};
    // Only CW803 is kept, so this pared-down scene need not satisfy the other rules. The text is
    // built from code, path and message, without a line and column, so the layout of the dialogue
    // JSON does not matter to the expectations.
    for (const Finding& f : lintGame(files))
        if (f.code == "CW803") out.push_back(f.code + " " + f.path + ": " + f.said());
    return out;
}

// Two members without braces or a trailing comma, so each speech puts its own timing members in
// front.
const std::string kLine = R"("Text": "I was polishing the silver.", "AudioLink": false)";

// The end delay runs alongside the typing, not after it: Speed 1 with EndDelay 1.2 is 1.2 s on
// screen, 0.6 s short of 1.8. Two of the cases come to 1.8 s exactly and expect no finding, so a
// time equal to the reading time is enough. In the third case the second speech passes by its
// typing time alone, 2 s.
TEST(AccessibilityLint, ReadingTimeCountsTypingTheVoiceAndTheNextStart) {
    // Typed in 1 s, gone at its end delay of 1.2 s: too short.
    EXPECT_EQ(
        readingFindings(R"({"id": "ask", "ExecutorId": "butler", "LastDiologue": true,
      "Speechs": [{"Speed": 1, "EndDelay": 1.2, )" +
                        kLine + R"(}]})"),
        std::vector<std::string>{
            "CW803 Dialogs/DialogManager.Dialogs[0].Speechs[0].Speed: speech 0 of dialogue \"ask\" is on "
            "screen 1.20 s, but its 27 characters take 1.80 s to read at the game's 15 a second (keep it "
            "0.60 s longer (Speed or EndDelay))"});
    // The voice (1.5 s) holds the end delay (0.3 s): 1.8 s. A colour tag is not read.
    EXPECT_EQ(readingFindings(R"({"id": "ask", "ExecutorId": "butler", "LastDiologue": true,
      "Speechs": [{"Speed": 1, "EndDelay": 0.3, "AudioClip": "clip", "Text": "I was <color=#000000ff>polishing</color> the silver.", "AudioLink": false}]})"),
              std::vector<std::string>{});
    // The next speech's start delay (0.6 s) keeps the first one's text up: 1.2 + 0.6.
    EXPECT_EQ(readingFindings(R"({"id": "ask", "ExecutorId": "butler", "LastDiologue": true,
      "Speechs": [{"Speed": 1, "EndDelay": 1.2, )" +
                              kLine + R"(}, {"StartDelay": 0.6, "Speed": 2, )" + kLine + R"(}]})"),
              std::vector<std::string>{});
    // The last speech stays while the answers are offered in a box that is kept.
    EXPECT_EQ(
        readingFindings(R"({"id": "ask", "ExecutorId": "butler", "LastDiologue": true, "HideВialogue": false,
      "Speechs": [{"Speed": 0.5, )" +
                        kLine + R"(}], "Answers": [{"Text": "Yes"}]})"),
        std::vector<std::string>{});
}

} // namespace
} // namespace casework::test
