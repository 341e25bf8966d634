#pragma once
// StateDump: the state of scene objects as records for the player's `dump` action, one record per object.
// A record holds the object's placement and activity and every component's registered fields (authored
// and runtime, written through the registry, so a new script shows its fields with no extra code); the
// engine's own components show their state the same way (button listeners added by code, animator
// parameters, whether an audio player is playing). References are written as paths ("Canvas/Panel",
// "Runner#EventsSystem"), prefixed "template " inside templates; an object that is gone keeps the path it had
// when destroyed, marked " (destroyed)" (see StaticInspector::reference). The record format is documented in
// docs/player.md.

#include "casework/engine/core/Reflection.h"

#include <vector>

namespace casework {

class SceneObject;

/// The record of one object.
Json dumpObject(const SceneObject& object);
/// The records of `object` and, with `subtree`, of every object below it (depth first, sibling order).
std::vector<Json> dumpObjects(const SceneObject& object, bool subtree);

} // namespace casework
