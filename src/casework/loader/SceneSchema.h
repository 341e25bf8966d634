#pragma once
// SceneSchema: the JSON Schema (draft 2020-12) of scene and part files and of the game's manifest,
// generated from the type registry (each script's summary, fields and their initial values), so that an
// editor and the loader accept the same files. Shared shapes (records, callback lists, components) are
// defined once under "$defs"; both documents carry every definition.

#include "casework/engine/core/Reflection.h"

namespace casework {

/// The schema of a scene or part file (a part is a scene file without "name").
Json sceneSchema();
/// The schema of a game's manifest (game.json).
Json manifestSchema();
/// The reference of every script, asset type and record with its fields (type, initial value), as
/// Markdown: docs/scripts.md is this text.
std::string schemaMarkdown();

} // namespace casework
