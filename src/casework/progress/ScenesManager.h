#pragma once
// ScenesManager: the routing of the scene it sits in. Before its first frame it copies its authored
// targets into the static routing targets, which the statistics holder follows when a level is won; a
// scene without a manager keeps the targets of the scene before it.

#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneScript.h"

#include <optional>
#include <string>

namespace casework {

class ScenesManager : public SceneScript {
    CASEWORK_TYPE(ScenesManager, SceneScript)

public:
    /// The manager created last (no code reads it).
    static Ref<ScenesManager> scenesManager;
    std::string NextLevel; ///< authored: name of the scene that follows this level
    /// Routing target of GoLevel: NextLevel of the manager that ran its first frame last; absent until then.
    static std::optional<std::string> nextLevel;
    std::string AdditionalSceneId; ///< authored: name of the additional scene
    /// Routing target of GoAdditionalScene, copied together with nextLevel.
    static std::optional<std::string> additionalSceneId;

    /// Requests the load of the scene named by nextLevel (at the end of the frame). An absent target or a
    /// name that is not in the game's list of scenes gives an error line and the game stays where it is.
    static void GoLevel();
    /// The same for additionalSceneId.
    static void GoAdditionalScene();

    static void describe(TypeBuilder<ScenesManager>& t);

protected:
    void onCreate() override;
    void onStart() override;
};

} // namespace casework
