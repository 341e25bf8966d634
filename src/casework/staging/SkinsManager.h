#pragma once
// SkinsManager: dresses the character mesh on its object in the skin chosen earlier in the run. The choice
// is a static index shared by every skin manager: it survives scene loads, starts at 0 on every launch
// and is never stored.

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/SceneScript.h"

#include <cstdint>
#include <vector>

namespace casework {

class SkinsManager : public SceneScript {
    CASEWORK_TYPE(SkinsManager, SceneScript)

public:
    /// Index of the chosen skin in Materials; 0 at program start.
    static std::int32_t IndexSkin;
    /// Authored: the skins, by index.
    std::vector<const Material*> Materials;

    /// Sets IndexSkin. Managers that exist keep their material; the index applies to managers created
    /// later (for instance in the next scene).
    void SetSkin(int index);

    static void describe(TypeBuilder<SkinsManager>& t);

protected:
    /// Puts Materials[IndexSkin] on the SkinnedMeshRenderer of this object; an index outside Materials
    /// leaves the material as it is.
    void onCreate() override;
};

} // namespace casework
