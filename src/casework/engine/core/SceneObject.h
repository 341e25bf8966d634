#pragma once
// SceneObject: a node of the scene hierarchy with its placement and its components.
//
// Contract
// - Activity: `activeSelf()` is the object's own flag; `activeInHierarchy()` is true when the object and
//   every ancestor are active. Changing either runs the lifecycle of the affected scripts at once (see
//   World.h for the order).
// - Children are kept in sibling order; `setSiblingIndex` moves a child among its siblings (the others keep
//   their relative order).
// - Placement: local position / rotation (quaternion) / scale relative to the parent; the world placement
//   is composed through the parents. Conventions: left-handed, y up, z forward, x right.
// - `setParent(p, keepWorldPlacement)`: with true the object stays where it is in the world and its local
//   placement is recomputed; with false its local values are kept and it moves with its new parent.
// - Destruction is requested through World::destroy and takes effect at the end of the frame; until then
//   the object is fully usable. Afterwards `destroyed()` is true, Refs to it test absent, and its fields
//   stay readable through any kept Ref.
// Create objects through World (createObject, instantiate); never with `new`.

#include "casework/engine/core/Component.h"
#include "casework/engine/core/Ref.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <memory>
#include <string>
#include <vector>

namespace casework {

class Component;
class Life;
class TypeInfo;
class World;

/// The highest render / ray-cast layer: a layer is one bit of a 32-bit layer mask (World::raycast).
inline constexpr int kMaxLayer = 31;

class SceneObject {
public:
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    World& world() const { return *world_; }

    const std::string& name() const { return name_; }
    /// Renames the object (counted by World::liveVersion: a path may name another object now).
    void setName(std::string name);
    /// The object's path from its root, names joined by '/', e.g. "Canvas/Panel/Button".
    std::string path() const;
    /// The path as timelines write it, telling same-named siblings apart: a name that k earlier siblings
    /// share carries "[k]" ("Canvas/Panel/Button[1]" is the second Button; the first stays "Button").
    std::string indexedPath() const;

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Sets the own active flag; scripts below are created, enabled or disabled at once as needed.
    void setActive(bool active);

    /// Render / ray-cast layer, 0..kMaxLayer. Layer 2 is ignored by default ray casts.
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    /// Tag used by World::findWithTag; "Untagged" by default.
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);

    SceneObject* parent() const { return parent_; }
    std::size_t childCount() const { return children().size(); }
    SceneObject* child(std::size_t index) const { return children()[index].get(); }
    const std::vector<Ref<SceneObject>>& children() const {
        if (childrenStale_) dropDestroyedChildren();
        return children_;
    }
    /// Index among the parent's children (or among the scene's roots).
    int siblingIndex() const;
    /// Moves the object to `index` among its siblings; out-of-range indexes are clamped.
    void setSiblingIndex(int index);
    /// Re-parents under `parent` (null: to the scene's top level) as the last child.
    void setParent(SceneObject* parent, bool keepWorldPlacement = true);
    /// True when `ancestor` is this object or one of its parents.
    bool isChildOf(const SceneObject* ancestor) const;
    /// True when this object comes before `other` in hierarchy order: top-level objects in order
    /// (persistent ones first), each subtree depth first in sibling order (a parent before its children).
    /// Costs the depth of both plus one sibling search where their branches part; allocates nothing.
    bool precedes(const SceneObject& other) const;

    // Placement -------------------------------------------------------------------------------------------
    glm::vec3 localPosition() const { return localPosition_; }
    glm::quat localRotation() const { return localRotation_; }
    glm::vec3 localScale() const { return localScale_; }
    void setLocalPosition(glm::vec3 p) {
        localPosition_ = p;
        forgetExactPositions(true);
    }
    void setLocalRotation(glm::quat q) {
        localRotation_ = q;
        forgetExactPositions(false);
    }
    void setLocalScale(glm::vec3 s) {
        localScale_ = s;
        forgetExactPositions(false);
    }

    /// Matrix from this object's local space to world space (parents composed).
    glm::mat4 localToWorld() const;
    /// World position. A position set with setPosition reads back exactly (bit for bit) until the object
    /// or one of its parents is moved, turned or scaled, even though it is stored relative to the parent;
    /// logic that waits for "exactly on the target" relies on that.
    glm::vec3 position() const;
    glm::quat rotation() const;
    /// World scale as the product of the scales up the chain (exact while no parent is rotated
    /// non-uniformly).
    glm::vec3 lossyScale() const;
    void setPosition(glm::vec3 worldPosition);
    void setRotation(glm::quat worldRotation);
    /// Turns the object so that its forward (z) axis points at `worldTarget`, its up axis towards `worldUp`.
    void lookAt(glm::vec3 worldTarget, glm::vec3 worldUp = {0, 1, 0});
    /// A local point of this object in world space.
    glm::vec3 transformPoint(glm::vec3 local) const;
    /// A world point in this object's local space.
    glm::vec3 inverseTransformPoint(glm::vec3 world) const;

    // Components ------------------------------------------------------------------------------------------
    /// The first component that is a T (in the order they were added), or null. T is a registered type;
    /// the match is by registered type (Component::is), not by a run-time cast.
    template <class T>
    T* get() const {
        for (const auto& c : components_)
            if (c->template is<T>()) return static_cast<T*>(c.get());
        return nullptr;
    }
    /// Every component that is a T, in order.
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (c->template is<T>()) out.push_back(static_cast<T*>(c.get()));
        return out;
    }
    /// Adds a component of a registered type; on an active object of a running scene a script is created
    /// and enabled at once.
    template <class T>
    T* add() {
        return static_cast<T*>(add(T::staticType()));
    }
    Component* add(const TypeInfo& type);
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // State ------------------------------------------------------------------------------------------------
    /// True once the destruction has taken effect (end of the frame in which it was requested).
    bool destroyed() const { return destroyed_; }
    /// True between the destruction request and the end of the frame.
    bool destroyPending() const { return destroyPending_; }
    /// The path the object had when its destruction took effect, before it left the hierarchy (a
    /// destroyed object has no parent any more, so `path()` no longer tells where it was); empty until
    /// then.
    const std::string& lastPath() const { return lastPath_; }
    /// True for template objects: they never run a lifecycle and serve only as sources of copies.
    bool isTemplate() const { return template_; }

private:
    friend class World;
    friend void detail::retain(SceneObject*);
    friend void detail::release(SceneObject*);
    friend bool detail::isDestroyed(const SceneObject*);
    friend Life* lifeOfObject(const SceneObject&);

    SceneObject(World& world, std::string name);
    /// Drops the remembered exact world positions of the children (and of this object when `self`) and the
    /// remembered matrices of the whole subtree.
    void forgetExactPositions(bool self);
    /// True while the remembered local-to-world matrix still holds: nothing placed this object or a parent
    /// since, and no object up the chain changed its parent.
    bool worldMatrixCached() const;
    const glm::mat4& worldMatrix() const;
    const glm::mat4& worldInverse() const;
    std::vector<Ref<SceneObject>>& siblings();
    /// Removes the children whose destruction took effect since the list was last read.
    void dropDestroyedChildren() const;

    World* world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool live_ = false; // takes part in the lifecycle (a loaded scene's object, not a template)
    bool template_ = false;
    bool persistent_ = false; // survives scene loads
    bool destroyPending_ = false;
    bool destroyed_ = false;
    int refs_ = 0;
    Life* life_;
    SceneObject* parent_ = nullptr;
    std::string lastPath_; // set by World when the destruction takes effect
    // A destroyed child leaves the list when the list is next read, so that destroying many children of
    // one parent in a frame compacts the list once instead of erasing from its middle for each.
    mutable std::vector<Ref<SceneObject>> children_;
    mutable bool childrenStale_ = false;
    std::vector<std::unique_ptr<Component>> components_;
    glm::vec3 localPosition_{0.0f};
    glm::quat localRotation_{1.0f, 0.0f, 0.0f, 0.0f};
    glm::vec3 localScale_{1.0f};
    glm::vec3 exactPosition_{0.0f}; // the world position last set, while still valid
    bool exactPositionValid_ = false;
    // Placement is read far more often than it changes (a ray cast or an inverse per moved child), so the
    // composed matrices are kept until forgetExactPositions walks this object's subtree. The parent they
    // were composed under is kept too: the world detaches a destroyed subtree by resetting `parent_`.
    mutable glm::mat4 toWorld_{1.0f};
    mutable glm::mat4 fromWorld_{1.0f};
    mutable const SceneObject* toWorldParent_ = nullptr;
    mutable bool toWorldValid_ = false;
    mutable bool fromWorldValid_ = false;
};

/// Calls `f` on `root`, then on every object below it, depth first in sibling order. `f` must not add,
/// remove or re-parent objects of the tree.
template <class F>
void forEachInTree(SceneObject& root, F&& f) {
    f(root);
    for (std::size_t i = 0; i < root.childCount(); ++i)
        forEachInTree(*root.child(i), f);
}

} // namespace casework
