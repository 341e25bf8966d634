/*
 * Turns the end of a touch into a ray through the camera and judges the item it hits by its id.
 * The touch subscription lasts from enable to disable, while a flag set at start holds picks back
 * until the needed references have been checked. Right or wrong, a pick that finds an item ends
 * the step.
 */
#include "casework/minigames/Evidence.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/progress/Item.h"

namespace casework {
namespace {

constexpr const char* kWon = "won";
constexpr const char* kLost = "lost";

// Taps the needed item (or, by a slip, another one) where it is on the screen.
void solve(const Evidence& pick, AutoPlayer& player) {
    std::vector<const SceneObject*> right, wrong;
    player.forEachLive([&](SceneObject& o) {
        const Item* item = o.get<Item>();
        if (item && player.onScreen(o)) (item->id == pick.NeededID ? right : wrong).push_back(&o);
    });
    player.choose(right, wrong, AutoPlayer::Press::Tap);
}

} // namespace

CASEWORK_REGISTER(Evidence)

void Evidence::describe(TypeBuilder<Evidence>& t) {
    t.summary("Evidence pick: the item under a lifted finger reports right or wrong and ends the step.");
    t.authored("NeededID", &Evidence::NeededID, "id of the right item")
        .authored("InputManager", &Evidence::InputManager,
                  "the scene's touch source (a touch end is a pick)");
    t.authored("Camera", &Evidence::Camera, "the camera the pick ray is cast through");
    t.outcomes({kWon, kLost}).miniGame(PlayWay::TapItems, solve);
}

void Evidence::onEnable() {
    if (InputManager) InputManager->OnEndTouch.subscribe<&Evidence::LaunchBeam>(this);
}

void Evidence::onDisable() {
    if (InputManager.isSet()) InputManager->OnEndTouch.unsubscribe<&Evidence::LaunchBeam>(this);
}

void Evidence::onStart() {
    const bool input = requirePresent(*this, InputManager.present(), "InputManager");
    // The camera check stands left of && so that it runs, and logs, even when the input check has
    // already failed.
    ready_ = requirePresent(*this, Camera.present(), "Camera") && input;
}

void Evidence::LaunchBeam(glm::vec3 position) {
    // Camera is tested again because ready_ only tells that it was present at start.
    if (!ready_ || !Camera) return;
    const auto hit = world().raycast(Camera->screenPointToRay({position.x, position.y}));
    if (!hit || !hit->object) return;
    Item* item = hit->object->get<Item>();
    if (!item) return;
    const bool right = item->id == NeededID;
    // The outcome is reported before the item's feedback, and the step ends only after that
    // feedback has run.
    reached([right] { return right ? kWon : kLost; });
    (right ? item->OnCorrect : item->OnWrong).invoke();
    EndEvent();
}

} // namespace casework
