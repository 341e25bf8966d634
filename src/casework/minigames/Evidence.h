#pragma once
// Evidence: the evidence pick. At every touch end a ray from `Camera` through the touch point picks the
// object under it; when that object itself carries an Item, the item's OnCorrect (its id equals NeededID,
// exactly) or OnWrong runs, then EndEvent. A touch end over nothing, or over an object without an Item
// (an Item on a parent or child does not count), does nothing. A missing InputManager or Camera is logged
// once when the game starts and the game then does nothing.

#include "casework/engine/camera/Camera.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/Signal.h"
#include "casework/scenario/Event.h"
#include "casework/scenario/InputManager.h"

#include <glm/glm.hpp>

#include <string>

namespace casework {

class Evidence : public Event {
    CASEWORK_TYPE(Evidence, Event)

public:
    std::string NeededID;                     ///< authored: id of the right item
    Ref<casework::InputManager> InputManager; ///< authored: source of touch ends
    Ref<casework::Camera> Camera;             ///< authored: the camera of the pick ray
    Signal<> OnChoice;                        ///< not raised by the game

    static void describe(TypeBuilder<Evidence>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onStart() override;

private:
    void LaunchBeam(glm::vec3 position);
    bool ready_ = false;
};

} // namespace casework
