#pragma once
// AnimatorControl: forwards animator parameters from callback lists (and from the character mover's
// code) to an animator. Names pass through unchanged; a name the animator lacks is the animator's affair.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/media/Animator.h"
#include "casework/scenario/RequiredReference.h"

#include <string>

namespace casework {

class AnimatorControl : public SceneScript {
    CASEWORK_TYPE(AnimatorControl, SceneScript)

public:
    /// Authored: the animator whose parameters are set. Must be set; without it every call reports the
    /// fault once and does nothing.
    Ref<casework::Animator> Animator;

    /// Sets the bool parameter `name` to false.
    void SetFalseBool(const std::string& name);
    /// Sets the bool parameter `name` to true.
    void SetTrueBool(const std::string& name);
    /// Sets the trigger parameter `name`.
    void SetTrigger(const std::string& name);
    /// Sets the float parameter `name` to `value`. Called from code (callback lists carry one argument).
    void SetFloat(const std::string& name, float value);

    static void describe(TypeBuilder<AnimatorControl>& t);

private:
    bool ready();
    RequiredReference animatorRequired_;
};

} // namespace casework
