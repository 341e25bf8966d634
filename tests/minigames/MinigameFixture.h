#pragma once
// Small helpers for the mini-game tests: callback lists bound to recorders, and a world that ends a step.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "support/Recorder.h"

#include <string>
#include <vector>

namespace casework::test {

/// A callback list with one binding: `recorder`'s Poke, which writes "<name>.Poke" to journal().
inline CallbackList pokes(Recorder& recorder) {
    CallbackList list;
    CallbackBinding b;
    b.component = Ref<Component>(&recorder);
    b.operation = recorder.type().findOperation("Poke");
    b.callName = "Recorder.Poke";
    list.bindings.push_back(b);
    return list;
}

/// A recorder on its own top-level object named `name`.
inline Recorder& recorderNamed(World& world, const std::string& name) {
    return *world.createObject(name).add<Recorder>();
}

/// The Poke entries of journal() (the callback lists' calls, without the recorders' lifecycle), in order.
inline std::vector<std::string> poked() {
    std::vector<std::string> out;
    for (const auto& e : journal())
        if (e.size() > 5 && e.compare(e.size() - 5, 5, ".Poke") == 0) out.push_back(e);
    return out;
}

/// How many times `entry` appears in journal().
inline int count(const std::string& entry) {
    int n = 0;
    for (const auto& e : journal())
        n += e == entry ? 1 : 0;
    return n;
}

} // namespace casework::test
