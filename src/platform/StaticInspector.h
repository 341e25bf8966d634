#pragma once
// StaticInspector: the static state of script classes that a person inspecting a run wants to see (the
// affection values, the carried item, routing targets, the pacing timer, singletons). Each class registers
// a function that describes its statics as JSON; the player's `dump statics` prints them all.
//
//   // in the class's .cpp, at namespace scope inside namespace casework:
//   const bool inspected = StaticInspector::add("ScenesManager", [] {
//       return Json{{"nextLevel", ScenesManager::nextLevel ? Json(*ScenesManager::nextLevel) : Json()}};
//   });
//
// References are best shown by object path (SceneObject::path()), numbers through codec::number.

#include "platform/Reflection.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace casework {

class StaticInspector {
public:
    using Describe = std::function<Json()>;
    /// Adds the describer of `name` (a class name); a name already registered keeps its first describer.
    static bool add(std::string name, Describe describe);
    /// Every describer's output, sorted by name.
    static std::vector<std::pair<std::string, Json>> describeAll();
};

} // namespace casework
