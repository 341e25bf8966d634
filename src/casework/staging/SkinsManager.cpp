/*
 * Passes a skin choice between managers through one static index. SetSkin only stores the number;
 * a manager reads it once, in onCreate, so the choice has to be made before the manager is
 * created.
 */
#include "casework/staging/SkinsManager.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/Log.h"
#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/media/LineStrip.h"

#include <fmt/format.h>

namespace casework {

std::int32_t SkinsManager::IndexSkin; // start value: the declaration below

CASEWORK_REGISTER(SkinsManager)

namespace {
// The 0 has to agree with the zero that the static holds at program start.
[[maybe_unused]] const StaticState::Statics& statics =
    StaticState::declare("SkinsManager").value("IndexSkin", SkinsManager::IndexSkin, 0);
} // namespace

void SkinsManager::describe(TypeBuilder<SkinsManager>& t) {
    t.summary("Gives the skinned mesh on its object the skin chosen earlier in the run.");
    t.authored("Materials", &SkinsManager::Materials, "the skins, by index");
    t.operation("SetSkin", &SkinsManager::SetSkin);
}

void SkinsManager::SetSkin(int index) {
    // Stored without a range test; onCreate compares it with its own Materials, whose length may
    // differ between managers.
    IndexSkin = index;
}

void SkinsManager::onCreate() {
    auto* renderer = object().get<SkinnedMeshRenderer>();
    if (!renderer) {
        contentFault(*this, "no SkinnedMeshRenderer on the object");
        return;
    }
    if (IndexSkin < 0 || static_cast<std::size_t>(IndexSkin) >= Materials.size()) return;
    renderer->material = Materials[static_cast<std::size_t>(IndexSkin)];
}

} // namespace casework
