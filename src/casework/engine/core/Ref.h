#pragma once
// Ref<T>: a reference to a scene object or to a component (script, widget, camera...) on one.
//
// Contract
// - A Ref keeps the referenced object's memory alive, so a destroyed object's fields stay readable through
//   a kept reference (a carried item whose scene is gone still tells its id and sprite).
// - `present()` (and `explicit operator bool`) is true only while the Ref is set and its object has not
//   been destroyed. `isSet()` only tells whether it was set at all. `get()` / `->` work in both cases.
// - When an object is destroyed, the references that its own scripts hold to other objects are released
//   (set to none), which breaks reference cycles between scripts; plain values stay readable.
// - Refs compare equal when they refer to the same object or component.
// Single-threaded: counts are plain integers.

#include <cstddef>
#include <type_traits>

namespace casework {

class SceneObject;
class Component;

namespace detail {
void retain(SceneObject* object);
void release(SceneObject* object);
bool isDestroyed(const SceneObject* object);
SceneObject* ownerOf(const Component* component);
} // namespace detail

/// The untyped part of every Ref; the type registry uses it to remap and release references generically.
class RefBase {
public:
    Component* component() const { return component_; }
    SceneObject* owner() const { return owner_; }
    bool isSet() const { return owner_ != nullptr; }
    bool present() const { return owner_ && !detail::isDestroyed(owner_); }
    explicit operator bool() const { return present(); }

    /// Points this reference at another target: a component (owner = its object) or, with a null
    /// component, an object. Used by copies (remapping) and by destruction (releasing).
    void reset(Component* component, SceneObject* owner) {
        if (owner) detail::retain(owner);
        SceneObject* old = owner_;
        component_ = component;
        owner_ = owner;
        if (old) detail::release(old);
    }

protected:
    RefBase() = default;
    RefBase(Component* c, SceneObject* o) : component_(c), owner_(o) {
        if (owner_) detail::retain(owner_);
    }
    RefBase(const RefBase& o) : RefBase(o.component_, o.owner_) {}
    RefBase(RefBase&& o) noexcept : component_(o.component_), owner_(o.owner_) {
        o.component_ = nullptr;
        o.owner_ = nullptr;
    }
    RefBase& operator=(const RefBase& o) {
        if (this != &o) reset(o.component_, o.owner_);
        return *this;
    }
    RefBase& operator=(RefBase&& o) noexcept {
        if (this == &o) return *this;
        SceneObject* old = owner_;
        component_ = o.component_;
        owner_ = o.owner_;
        o.component_ = nullptr;
        o.owner_ = nullptr;
        if (old) detail::release(old);
        return *this;
    }
    ~RefBase() {
        if (owner_) detail::release(owner_);
    }

    Component* component_ = nullptr;
    SceneObject* owner_ = nullptr;
};

template <class T>
class Ref : public RefBase {
    static constexpr bool kIsObject = std::is_same_v<std::remove_const_t<T>, SceneObject>;

public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    explicit Ref(T* target) {
        if (!target) return;
        if constexpr (kIsObject)
            reset(nullptr, const_cast<SceneObject*>(target));
        else
            reset(const_cast<Component*>(static_cast<const Component*>(target)), detail::ownerOf(target));
    }
    template <class U>
    requires(!std::is_same_v<U, T> && std::is_convertible_v<U*, T*>) Ref(const Ref<U>& other)
        : Ref(other.get()) {}

    T* get() const {
        if constexpr (kIsObject)
            return owner_;
        else
            return static_cast<T*>(component_);
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }

    /// The target as another type (a dynamic check); none when it is not one.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(get()));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return !a.isSet(); }
};

template <class T>
Ref<T> makeRef(T* target) {
    return Ref<T>(target);
}

} // namespace casework
