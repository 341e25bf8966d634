// Lint rules about the mini-games: set-ups that no play can win or finish.
#include "casework/lint/LintRules.h"
#include "casework/minigames/CheckScript.h"
#include "casework/minigames/Evidence.h"
#include "casework/minigames/FingerprintComparison.h"
#include "casework/minigames/Identikit.h"
#include "casework/minigames/IdentikitSettings.h"
#include "casework/minigames/Pulse.h"
#include "casework/progress/Item.h"

#include <fmt/format.h>

#include <algorithm>

namespace casework {
namespace {

// Without a right answer, n boxes end with 0 right and n wrong, and the winning test 0 >= n fails
// for any n above zero. An empty list is left to the step-end rule registered below.
void checkQuiz(const CheckScript& quiz, ComponentCheck& check) {
    // Only the answer controls' bindings call OnCurret: without one, every box is answered wrongly.
    if (!quiz.CheckBoxes.empty() && check.callsTo(quiz, "OnCurret").empty())
        check.report("CW601", "CheckBoxes",
                     fmt::format("no binding calls OnCurret of this quiz: each of its boxes ({}) can only be "
                                 "answered wrongly, so it is always lost",
                                 quiz.CheckBoxes.size()),
                     "bind CheckScript.OnCurret to the right answer's control");
}

// Only the cell copied from the settings' own Prefab gets a listener that calls EndEvent, so
// without that template no click can finish the step. One code covers both causes, and the message
// depends on whether there is a settings asset to name.
void checkLineUp(const Identikit& identikit, ComponentCheck& check) {
    const IdentikitSettings* settings = identikit.IdentikitSettings;
    if (settings && settings->Prefab) return;
    check.report("CW602", "IdentikitSettings",
                 settings ? fmt::format("IdentikitSettings \"{}\" has no Prefab for the right suspect: the "
                                        "line-up holds only wrong ones and the step never ends",
                                        settings->name)
                          : std::string("no IdentikitSettings: the line-up has no right suspect and the step "
                                        "never ends"));
}

void checkPrints(const FingerprintComparison& game, ComponentCheck& check) {
    if (game.Frames.empty())
        return check.report("CW603", "Frames",
                            "no frames: no frame can hold the match and the step never ends");
    if (game.Prints.size() < game.Frames.size())
        check.report(
            "CW603", "Prints",
            fmt::format("{} prints for {} frames: the prints are not dealt, no frame holds the match and "
                        "the step never ends",
                        game.Prints.size(), game.Frames.size()),
            "give at least as many prints as frames");
}

// Works on the JSON that ComponentCheck::written gives for the two fields instead of reading the
// members of the Pulse.
void checkPulse(const Pulse& pulse, ComponentCheck& check) {
    const Json needed = ComponentCheck::written(pulse, "QuantityPulses");
    // The type test comes first so that the conversion to int is only tried on an integer. A count
    // of zero or less asks for no hits, so missing patterns do not matter.
    if (!needed.is_number_integer() || needed.get<int>() <= 0) return;
    // A hit is a tap on a pattern pulse, and a pattern pulse is drawn from a pattern curve with keys.
    const Json patterns = ComponentCheck::written(pulse, "PulsesPaterns");
    // One curve with a key is enough to pass; an empty pattern list skips the loop and reaches the
    // report.
    for (const Json& curve : patterns)
        if (curve.contains("keys") && !curve["keys"].empty()) return;
    check.report(
        "CW604", "QuantityPulses",
        fmt::format("QuantityPulses asks for {} hits, but no pattern curve has a key: no pattern pulse "
                    "is ever shown, so there is nothing to hit",
                    needed.get<int>()),
        "add a curve with keys to PulsesPaterns");
}

// The pick compares NeededID with the id of the Item under the finger, exactly: an id that no Item of the
// scene carries makes every pick a wrong one.
void checkEvidence(const Evidence& pick, ComponentCheck& check) {
    NameIndex items;
    for (const Component* c : check.componentsOf(Item::staticType()))
        items.add(static_cast<const Item*>(c)->id);
    if (items.contains(pick.NeededID)) return;
    check.report(
        "CW108", "NeededID",
        fmt::format("NeededID \"{}\" names no Item of the scene: every pick is a wrong one", pick.NeededID),
        items.hint(pick.NeededID));
}

// Why no pattern pulse can ever be hit, or empty. A hit is a tap while a pattern pulse's first point is
// left of the judging line and its last point right of it, as the pulses travel from StartPosition
// towards EndPosition: a pattern of no width or a trace that does not move never gives one.
std::string whyUnhittable(const Pulse& pulse) {
    if (pulse.Speed <= 0.0f)
        return fmt::format("Speed {:g} never moves a pulse to the judging line", pulse.Speed);
    bool keyed = false;
    for (const Curve& pattern : pulse.PulsesPaterns) {
        if (pattern.keys.empty()) continue;
        keyed = true;
        float first = pattern.keys.front().time, last = first;
        for (const CurveKey& k : pattern.keys) {
            first = std::min(first, k.time);
            last = std::max(last, k.time);
        }
        if ((last - first) * pulse.MultiplicationPosition > 0.0f) return {};
    }
    if (!keyed) return {}; // CW604
    return "every pattern has no width (one key, or all its keys at one time, or MultiplicationPosition 0), "
           "so none spans the judging line";
}

void checkPulseHits(const Pulse& pulse, ComponentCheck& check) {
    if (pulse.QuantityPulses <= 0) return;
    if (const std::string why = whyUnhittable(pulse); !why.empty())
        check.report("CW605", "QuantityPulses",
                     fmt::format("QuantityPulses asks for {} hits, but no pattern pulse can be hit: {}",
                                 pulse.QuantityPulses, why),
                     "give a pattern keys at two times or more, and the game a Speed above 0");
}

const StaticRegistration registered([] {
    LintRules::code({"CW601", "quiz-unwinnable", "no combination of answers can win a check-box quiz"});
    LintRules::code({"CW602", "lineup-without-suspect", "an identikit line-up without the right suspect"});
    LintRules::code(
        {"CW603", "prints-without-match", "no frame of a fingerprint comparison holds the match"});
    LintRules::code(
        {"CW604", "pulse-without-patterns", "a pulse game asks for hits that no pattern can give"});
    LintRules::on<CheckScript>(checkQuiz);
    LintRules::on<Identikit>(checkLineUp);
    LintRules::on<FingerprintComparison>(checkPrints);
    LintRules::on<Pulse>(checkPulse);
    LintRules::code({"CW108", "unknown-item", "an evidence pick's NeededID names no Item of the scene"});
    LintRules::code({"CW605", "pulse-unhittable", "a pulse game whose pattern pulses can never be hit"});
    LintRules::on<Evidence>(checkEvidence);
    LintRules::on<Pulse>(checkPulseHits);
    LintRules::stepEnd<CheckScript>([](const CheckScript& quiz, const ComponentCheck&) {
        return quiz.CheckBoxes.empty() ? std::string("the quiz has no boxes, so no answer is ever taken")
                                       : std::string();
    });
});

} // namespace
} // namespace casework
