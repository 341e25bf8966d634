/*
 * Lets callback lists and code set parameters on one authored animator by name. Each setter asks
 * ready() first and touches the animator only if that check passes, so a call without an animator
 * changes nothing.
 */
#include "casework/scenario/AnimatorControl.h"

#include "casework/engine/core/TypeBuilder.h"

namespace casework {

CASEWORK_REGISTER(AnimatorControl)

void AnimatorControl::describe(TypeBuilder<AnimatorControl>& t) {
    t.summary("Sets an animator's bool, trigger and float parameters by name.");
    t.authored("Animator", &AnimatorControl::Animator, "the animator whose parameters are set");
    t.operation("SetFalseBool", &AnimatorControl::SetFalseBool)
        .operation("SetTrueBool", &AnimatorControl::SetTrueBool);
    t.operation("SetTrigger", &AnimatorControl::SetTrigger);
}

// Runs on every call, since Animator is dereferenced right after it; a new setter needs the same
// guard.
bool AnimatorControl::ready() {
    return animatorRequired_.check(Animator, *this, "Animator");
}

void AnimatorControl::SetFalseBool(const std::string& name) {
    if (ready()) Animator->setBool(name, false);
}

void AnimatorControl::SetTrueBool(const std::string& name) {
    if (ready()) Animator->setBool(name, true);
}

void AnimatorControl::SetTrigger(const std::string& name) {
    if (ready()) Animator->setTrigger(name);
}

void AnimatorControl::SetFloat(const std::string& name, float value) {
    if (ready()) Animator->setFloat(name, value);
}

} // namespace casework
