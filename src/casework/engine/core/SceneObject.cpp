/*
 * Keeps the tree of scene objects: reference counts, sibling order, placement and components. A
 * parent holds Refs to its children while a child has only a plain pointer back, so the tree makes
 * no ownership cycle. Placement is stored relative to the parent; world matrices are composed on
 * demand and cached, and the local setters invalidate them for the whole subtree through
 * forgetExactPositions. Reordering and re-parenting go through siblings(), which picks the
 * parent's list or the world's root list, and they raise World::liveVersion_ so that a change can
 * be noticed.
 */
#include "casework/engine/core/SceneObject.h"

#include "casework/engine/core/Assert.h"
#include "casework/engine/core/Component.h"
#include "casework/engine/core/Life.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace casework {

namespace detail {
// The count starts at zero, so a new object belongs to nobody until the first Ref takes it; plain
// pointers do not count.
void retain(SceneObject* object) {
    CASEWORK_ASSERT(object->refs_ >= 0);
    ++object->refs_;
}
void release(SceneObject* object) {
    // One release too many deletes an object that a Ref or the tree still holds.
    CASEWORK_ASSERT(object->refs_ > 0);
    // The deletion also drops the object's Refs to its children, so one release can free a whole
    // subtree.
    if (--object->refs_ == 0) delete object;
}
bool isDestroyed(const SceneObject* object) {
    return object->destroyed_;
}
SceneObject* ownerOf(const Component* component) {
    return &component->object();
}
Life* lifeOf(const Component* component) {
    return lifeOfObject(component->object());
}
} // namespace detail

Life* lifeOfObject(const SceneObject& object) {
    return object.life_;
}

World& Component::world() const {
    return object_->world();
}

SceneObject::SceneObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), life_(Life::create()) {}

SceneObject::~SceneObject() {
    // Back pointers are cleared here because children_ releases its Refs only after this body. The
    // parent check spares a child that is still in a stale list but no longer belongs to this
    // object.
    for (auto& c : children_)
        if (c->parent_ == this) c->parent_ = nullptr; // a child kept alive by a Ref outlives its parent
    life_->kill();
    life_->release();
}

std::string SceneObject::path() const {
    // Written into one string of its final size, from the leaf up (the world takes the path of every
    // object it destroys, so an unload costs each object's depth, not a string per level).
    std::size_t size = name_.size();
    for (const SceneObject* p = parent_; p; p = p->parent_)
        size += p->name_.size() + 1;
    std::string out(size, '/');
    std::size_t end = size;
    // For "Canvas/Panel" the size is 12: "Panel" is copied to offset 7, end steps back over the
    // slash to 6, and "Canvas" lands at offset 0. The slashes are already there from the fill.
    for (const SceneObject* o = this; o; o = o->parent_) {
        end -= o->name_.size();
        std::copy(o->name_.begin(), o->name_.end(), out.begin() + static_cast<std::ptrdiff_t>(end));
        if (end > 0) --end; // past the '/' before it
    }
    return out;
}

std::string SceneObject::indexedPath() const {
    std::size_t same = 0;
    // Stops at this object. In a list that does not hold it, such as the persistent roots for a
    // scene root, every live object of the same name counts.
    auto countBefore = [&](const std::vector<Ref<SceneObject>>& siblings) {
        for (const auto& s : siblings) {
            if (s.get() == this) break;
            if (s && !s->destroyed() && s->name_ == name_) ++same;
        }
    };
    if (parent_) {
        countBefore(parent_->children());
    } else {
        // World::findByPath searches the persistent roots before the scene's, so a scene root counts the
        // persistent roots of its name too: "Ads[1]" is the scene's Ads beside an Ads kept across loads.
        if (!template_ && !persistent_) countBefore(world_->persistentRoots_);
        countBefore(world_->rootList(*this));
    }
    // The first of its name gets no suffix; the third "Button" becomes "Button[2]".
    const std::string segment = same ? name_ + "[" + std::to_string(same) + "]" : name_;
    return parent_ ? parent_->indexedPath() + "/" + segment : segment;
}

void SceneObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->refreshActivity(*this);
}

void SceneObject::setName(std::string name) {
    if (name == name_) return;
    name_ = std::move(name);
    ++world_->liveVersion_; // what a path names
}

void SceneObject::setTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    ++world_->liveVersion_; // the main camera is chosen by tag
}

std::vector<Ref<SceneObject>>& SceneObject::siblings() {
    if (!parent_) return world_->rootList(*this);
    // Called for its side effect: it drops destroyed children, so the list returned below has no
    // stale entries to upset indexes.
    parent_->children();
    return parent_->children_;
}

void SceneObject::dropDestroyedChildren() const {
    // A detached child no longer points back here, and that is what marks it for removal; the
    // others keep their order.
    std::erase_if(children_, [this](const Ref<SceneObject>& c) { return c->parent_ != this; });
    childrenStale_ = false;
}

int SceneObject::siblingIndex() const {
    // The cast only gives access to siblings(), which may compact the list but does not reorder
    // it. An object missing from its list yields -1, which setSiblingIndex relies on to do
    // nothing.
    auto& list = const_cast<SceneObject*>(this)->siblings();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == this) return static_cast<int>(i);
    return -1;
}

void SceneObject::setSiblingIndex(int index) {
    auto& list = siblings();
    const int from = siblingIndex();
    if (from < 0) return;
    const int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    ++world_->liveVersion_;
    // This Ref keeps the object alive while the list briefly lets go of it.
    Ref<SceneObject> self = list[static_cast<std::size_t>(from)];
    list.erase(list.begin() + from);
    // `to` is the final index, counted after the removal: moving A to 2 in A B C D leaves B C D,
    // then gives B C A D.
    list.insert(list.begin() + to, std::move(self));
}

bool SceneObject::isChildOf(const SceneObject* ancestor) const {
    for (const SceneObject* p = this; p; p = p->parent_)
        if (p == ancestor) return true;
    return false;
}

namespace {
int depthOf(const SceneObject* o) {
    int depth = 0;
    for (; o->parent(); o = o->parent())
        ++depth;
    return depth;
}
} // namespace

bool SceneObject::precedes(const SceneObject& other) const {
    const SceneObject* a = this;
    const SceneObject* b = &other;
    int depthA = depthOf(a);
    int depthB = depthOf(b);
    // Taken before the loops below, which change both depths.
    const bool deeper = depthA > depthB;
    for (; depthA > depthB; --depthA)
        a = a->parent_;
    for (; depthB > depthA; --depthB)
        b = b->parent_;
    // Once level, equal nodes mean that one object lies above the other or both are the same. The
    // shallower one comes first, and an object does not precede itself.
    if (a == b) return !deeper && this != &other; // an ancestor comes before its subtree
    // Climbs both branches in step until they share a parent; objects of different trees stop at
    // their roots, where both parents are null.
    while (a->parent_ != b->parent_) {
        a = a->parent_;
        b = b->parent_;
    }
    // Siblings now: the one met first among the parent's children (or among the roots) comes first.
    if (!a->parent_ && a->persistent_ != b->persistent_) return a->persistent_;
    for (const auto& s : a->parent_ ? a->parent_->children() : world_->rootList(*a)) {
        if (s.get() == a) return true;
        if (s.get() == b) return false;
    }
    return false;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPlacement) {
    // A null parent is let through even for a root, which then moves to the end of the top level.
    if (newParent == parent_ && newParent) return;
    // isChildOf counts the object itself, so parenting an object to itself is refused here too.
    if (newParent && newParent->isChildOf(this)) return; // would make a cycle
    // The world placement must be read before parent_ changes, because these calls compose it
    // through the old parent.
    const glm::vec3 worldPos = position();
    const glm::quat worldRot = rotation();
    const glm::vec3 worldScale = lossyScale();
    ++world_->liveVersion_;
    // Without this Ref, erasing the list's entry could drop the last reference and delete the
    // object in the middle of the move.
    Ref<SceneObject> self(this);
    auto& from = siblings();
    from.erase(std::remove(from.begin(), from.end(), self), from.end());
    // siblings() depends on parent_: the call above found the old list, the one below finds the
    // new one.
    parent_ = newParent;
    siblings().push_back(self);
    if (keepWorldPlacement) {
        setPosition(worldPos);
        setRotation(worldRot);
        const glm::vec3 ps = parent_ ? parent_->lossyScale() : glm::vec3(1.0f);
        // Undoes the parent's scale per axis: a world scale of 6 under a parent scale of 2 gives 3
        // locally. A zero parent axis cannot be divided out, so the world value is stored as it
        // is.
        setLocalScale(glm::vec3(ps.x != 0 ? worldScale.x / ps.x : worldScale.x,
                                ps.y != 0 ? worldScale.y / ps.y : worldScale.y,
                                ps.z != 0 ? worldScale.z / ps.z : worldScale.z));
    } else {
        forgetExactPositions(true); // the object moves with its new parent
    }
    // The new ancestors may differ in activity from the old ones, which can change
    // activeInHierarchy for the moved subtree.
    world_->refreshActivity(*this);
}

glm::mat4 SceneObject::localToWorld() const {
    return worldMatrix();
}

bool SceneObject::worldMatrixCached() const {
    // Even a cache hit costs a walk to the root: one ancestor without a valid matrix, or with a
    // parent other than the one it was composed under, rules out the cached matrix.
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->toWorldValid_ || o->toWorldParent_ != o->parent_) return false;
    return true;
}

const glm::mat4& SceneObject::worldMatrix() const {
    if (worldMatrixCached()) return toWorld_;
    // Applied to a point from right to left: scale, then rotation, then translation. The parent's
    // matrix goes on the left, so it acts last.
    const glm::mat4 m = glm::translate(glm::mat4(1.0f), localPosition_) * glm::mat4_cast(localRotation_) *
                        glm::scale(glm::mat4(1.0f), localScale_);
    toWorld_ = parent_ ? parent_->worldMatrix() * m : m;
    toWorldParent_ = parent_;
    toWorldValid_ = true;
    fromWorldValid_ = false;
    return toWorld_;
}

const glm::mat4& SceneObject::worldInverse() const {
    // Must come before the test below: invalidation clears only toWorldValid_, and it is the
    // recomposition in worldMatrix() that marks the inverse as outdated.
    const glm::mat4& toWorld = worldMatrix();
    if (fromWorldValid_) return fromWorld_;
    fromWorld_ = glm::inverse(toWorld);
    fromWorldValid_ = true;
    return fromWorld_;
}

glm::vec3 SceneObject::position() const {
    if (exactPositionValid_) return exactPosition_;
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void SceneObject::forgetExactPositions(bool self) {
    // With `self` false the object has only turned or scaled about its own origin, so its
    // remembered position still holds, while those of its children do not.
    if (self) exactPositionValid_ = false;
    toWorldValid_ = false;
    for (auto& c : children())
        c->forgetExactPositions(true);
}

glm::quat SceneObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

glm::vec3 SceneObject::lossyScale() const {
    return parent_ ? parent_->lossyScale() * localScale_ : localScale_;
}

void SceneObject::setPosition(glm::vec3 worldPosition) {
    // Has to run first, since setLocalPosition clears the remembered position that the next lines
    // store.
    setLocalPosition(parent_ ? parent_->inverseTransformPoint(worldPosition) : worldPosition);
    // Composing the local position back through the parents may miss the last bit; remember the value.
    exactPosition_ = worldPosition;
    // A root needs no remembered value, as its local position already is the world position.
    exactPositionValid_ = parent_ != nullptr;
}

void SceneObject::setRotation(glm::quat worldRotation) {
    // Solves parent * local = world for the local part: under a parent turned 30 degrees about y,
    // a world turn of 90 about y is stored as 60.
    setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * worldRotation : worldRotation);
}

void SceneObject::lookAt(glm::vec3 worldTarget, glm::vec3 worldUp) {
    const glm::vec3 dir = worldTarget - position();
    // A target at the object's own position gives no direction, so the rotation stays as it was.
    if (dir == glm::vec3(0.0f)) return;
    setRotation(math::lookRotation(dir, worldUp));
}

glm::vec3 SceneObject::transformPoint(glm::vec3 local) const {
    // The fourth component of 1 makes the matrix's translation apply to the point.
    return glm::vec3(worldMatrix() * glm::vec4(local, 1.0f));
}

glm::vec3 SceneObject::inverseTransformPoint(glm::vec3 world) const {
    return glm::vec3(worldInverse() * glm::vec4(world, 1.0f));
}

Component* SceneObject::add(const TypeInfo& type) {
    // An abstract type has no factory; the caller gets null and nothing is added.
    if (!type.createComponent) return nullptr;
    std::unique_ptr<Component> c = type.createComponent();
    // Owner and type are set before the world hears of the component, because Component::world()
    // goes through object_.
    c->object_ = this;
    c->type_ = &type;
    components_.push_back(std::move(c));
    // Taken before componentAdded, which may run script code: if that adds further components,
    // back() would be another one, while this pointer stays valid as the vector grows.
    Component* added = components_.back().get();
    world_->componentAdded(*added);
    return added;
}

} // namespace casework
