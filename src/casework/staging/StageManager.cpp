/*
 * Resets parts of a scene by replacing them with copies of a snapshot. onCreate has hiddenCopy
 * take one inactive snapshot per stage, and ReloadSettings later instantiates that snapshot, makes
 * the result the new live object and leaves the snapshot untouched for the next reset. Each entry
 * of Stages carries both references, so its index must keep its meaning between the two.
 */
#include "casework/staging/StageManager.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

#include <fmt/format.h>

namespace casework {

CASEWORK_REGISTER(StageManager)

void StageManager::StageSettings::describe(RecordBuilder<StageSettings>& r) {
    r.named("StageManager.StageSettings");
    r.authored("Prefab", &StageSettings::Prefab,
               "the live stage object; a reset replaces it with a fresh copy")
        .runtime("prefab", &StageSettings::prefab);
}

void StageManager::describe(TypeBuilder<StageManager>& t) {
    t.summary("Keeps stage objects resettable to the state they had when the scene started.");
    t.authored("Stages", &StageManager::Stages, "the resettable parts of the scene");
    t.operation("ReloadSettings", &StageManager::ReloadSettings);
}

SceneObject& StageManager::hiddenCopy(const SceneObject& source) {
    // Copied under an inactive holder, the copy's scripts do not start; deactivated before it leaves the
    // holder, they stay dormant at the top level too.
    SceneObject& holder = world().createObject("StageManager holder");
    holder.setActive(false);
    SceneObject& copy = world().instantiate(source, &holder);
    copy.setActive(false);
    copy.setParent(nullptr, false);
    // Without a parent, local values are world values. A stage at local x 2 under an unrotated,
    // unscaled parent at x 10 is therefore stored at 12.
    copy.setLocalPosition(source.position());
    copy.setLocalRotation(source.rotation());
    copy.setLocalScale(source.lossyScale());
    // Only after the copy has left the holder, or it would be destroyed along with it.
    world().destroy(holder);
    return copy;
}

void StageManager::onCreate() {
    for (std::size_t i = 0; i < Stages.size(); ++i) {
        StageSettings& stage = Stages[i];
        if (!stage.Prefab.present()) {
            contentFault(*this, fmt::format("Stages[{}].Prefab is missing", i));
            // The entry stays in the list with an empty prefab, so the other indices do not shift
            // and ReloadSettings can detect it.
            continue;
        }
        stage.prefab = Ref<SceneObject>(&hiddenCopy(*stage.Prefab));
    }
}

void StageManager::ReloadSettings(int Index) {
    if (Index < 0 || static_cast<std::size_t>(Index) >= Stages.size()) return;
    StageSettings& stage = Stages[static_cast<std::size_t>(Index)];
    if (!stage.prefab.present()) {
        contentFault(*this, fmt::format("Stages[{}] has no copy to reset from (its Prefab was missing when "
                                        "the manager was created)",
                                        Index));
        return;
    }
    // A live object destroyed meanwhile still tells where it stood; one never set puts the stage where the
    // hidden copy stands.
    const SceneObject& place = stage.Prefab.isSet() ? *stage.Prefab : *stage.prefab;
    const glm::vec3 position = place.position();
    const glm::quat rotation = place.rotation();
    if (stage.Prefab.present()) world().destroy(*stage.Prefab);
    // No scale is passed: hiddenCopy already stored the stage's world scale on the snapshot.
    SceneObject& fresh = world().instantiate(*stage.prefab, position, rotation);
    stage.Prefab = Ref<SceneObject>(&fresh);
    // The snapshot is inactive, so its copy has to be switched on. Stages already names the new
    // object by then, for whatever the activation starts.
    fresh.setActive(true);
}

} // namespace casework
