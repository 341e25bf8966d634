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

struct Case {
    const char* what;
    std::string speech, button, canvas;
    std::vector<std::string> findings;
};
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.what;
}

const std::string kDark = "<color=#7a1f1fff>Well?</color>";
const std::string kPlain = R"("scale": [1, 1, 1])";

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

class AccessibilityLint : public ::testing::TestWithParam<Case> {};

TEST_P(AccessibilityLint, FindsWhatPlayersCannotTapOrRead) {
    const Case& c = GetParam();
    std::vector<std::string> found;
    for (const Finding& f : lintScene(scene(c.speech, c.button, c.canvas)))
        found.push_back(f.text());
    EXPECT_EQ(found, c.findings);
}

INSTANTIATE_TEST_SUITE_P(Cases, AccessibilityLint, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

} // namespace
} // namespace casework::test
