#pragma once
// Component: anything attached to a SceneObject (scripts, widgets, cameras, colliders, audio players...).
// A component belongs to exactly one object for its whole life and is destroyed with it.

#include "casework/engine/core/TypeDecl.h"

#include <cstdint>

namespace casework {

class SceneObject;
class World;
class TypeInfo;

class Component {
    CASEWORK_TYPE(Component, void)

public:
    static void describe(TypeBuilder<Component>& t);
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    /// The object this component is attached to.
    SceneObject& object() const { return *object_; }
    /// The world of that object.
    World& world() const;
    /// The registered type of this component (its most derived registered class).
    const TypeInfo& type() const { return *type_; }
    /// True when this component is a `T` (or derives from it), by its registered type.
    template <class T>
    bool is() const {
        return isA(*type_, T::staticType());
    }

    /// Called once when the component's object is destroyed, after the destruction lifecycle calls, to let
    /// go of references held outside the registered fields (code-added listeners, runtime records).
    /// Registered reference fields are released by the engine itself.
    virtual void dropReferences() {}

protected:
    Component() = default;

private:
    friend class SceneObject;
    friend class World;
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    std::int32_t liveSlot_ = -1; // place in the world's list of live instances of its type, if listed
};

} // namespace casework
