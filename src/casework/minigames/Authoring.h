#pragma once
// Small helpers shared by the mini-games for copying templates. (Faults in authored data are reported
// through engine/core/ContentFault.h.)

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/World.h"

#include <cstddef>
#include <string_view>

namespace casework::authoring {

/// The component of `copy` that plays the part of `original` on the object it was copied from: the one at
/// the same position among that object's components of type T. Null when the copy has no such component.
template <class T>
T* counterpart(const T& original, const SceneObject& copy) {
    const auto originals = original.object().template getAll<T>();
    const auto copies = copy.template getAll<T>();
    for (std::size_t i = 0; i < originals.size() && i < copies.size(); ++i)
        if (originals[i] == &original) return copies[i];
    return nullptr;
}

/// Copies the object that carries the template component `original` (with its subtree) as the last child
/// of `parent`, at the template's local placement, and returns the copy's counterpart of `original`.
template <class T>
T* copyUnder(const T& original, SceneObject& parent) {
    SceneObject& copy = parent.world().instantiate(original.object(), &parent);
    return counterpart(original, copy);
}

} // namespace casework::authoring
