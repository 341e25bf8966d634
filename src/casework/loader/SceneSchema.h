#pragma once
// SceneSchema: the JSON Schema (draft 2020-12) of scene and part files, generated from the type registry,
// so that an editor and the loader accept the same files.

#include "casework/engine/core/Reflection.h"

namespace casework {

/// The schema of a scene or part file (a part is a scene file without "name").
Json sceneSchema();

} // namespace casework
