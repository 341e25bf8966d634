#pragma once
// StaticInspector: the static state of script classes that a person inspecting a run wants to see (the
// affection values, the carried item, routing targets, the pacing timer, singletons). Each class has a
// function that describes its statics as JSON; the player's `dump statics` prints them all. A class does
// not register one by hand: declaring its statics (StaticState::declare, StaticState.h) registers it,
// with the start values and resets, so the three cannot drift apart.
//
// References are shown through StaticInspector::reference (the same text as in object dumps), numbers
// through codec::number.

#include "casework/engine/core/Reflection.h"

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace casework {

class RefBase;
class SceneObject;

class StaticInspector {
public:
    using Describe = std::function<Json()>;
    /// Adds the describer of `name` (a class name); a name already registered keeps its first describer.
    static bool add(std::string name, Describe describe);
    /// Every describer's output, sorted by name.
    static std::vector<std::pair<std::string, Json>> describeAll();

    /// Where an object is, as an inspector shows it: its path with same-named siblings told apart
    /// ("Panel/Button[1]", SceneObject::indexedPath), "template " first inside a template; a destroyed
    /// object shows the path it had when destroyed.
    static std::string pathOf(const SceneObject& object);
    /// A reference as an inspector shows it: null when unset, else `pathOf` its object, then "#Type" when
    /// it names a component, then " (destroyed)" when the object is destroyed.
    static Json reference(const RefBase& ref);
};

} // namespace casework
