#pragma once
// Signal<Args...>: a code-level multicast callback.
//
// Contract
// - A subscription is identified by its instance and its operation (and, for handlers that carry a
//   record, that record): `subscribe<&T::Handler>(this)`. The same handler may be subscribed more than once.
// - `unsubscribe` removes the most recent matching subscription and leaves every other one in place;
//   `unsubscribeAll(obj)` removes every subscription of one instance, whatever its operations and records.
// - `raise` calls the subscriptions as they were when the raise began, in subscription order: one added
//   during the raise is not called by it; one removed during the raise is still called by it. Raising
//   without subscribers does nothing.
// - A subscription whose instance is a scene script is skipped once that script's object has been
//   destroyed, so a forgotten unsubscribe can never call into an object that is gone.
// - Raising allocates nothing; changes made during a raise are folded in when the outermost raise ends.

#include "casework/engine/core/Assert.h"
#include "casework/engine/core/Life.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <type_traits>
#include <vector>

namespace casework {

class Component;
namespace detail {
Life* lifeOf(const Component* component);
template <auto M>
inline constexpr char operationKey = 0; // one distinct address per operation
} // namespace detail

template <class... Args>
class Signal {
public:
    /// Subscribes `obj->*Method(args...)`.
    template <auto Method, class T>
    void subscribe(T* obj) {
        add(obj, &detail::operationKey<Method>, nullptr, &thunk<Method, T>, lifeFor(obj));
    }
    /// Subscribes `obj->*Method(extra, args...)`: a handler bound to a record (for example an answer).
    template <auto Method, class T, class X>
    void subscribe(T* obj, X* extra) {
        add(obj, &detail::operationKey<Method>, const_cast<void*>(static_cast<const void*>(extra)),
            &thunkWith<Method, T, X>, lifeFor(obj));
    }
    /// Subscribes a free function.
    void subscribe(void (*fn)(Args...)) {
        add(reinterpret_cast<void*>(fn), nullptr, nullptr, &freeThunk, LifeToken());
    }

    /// Removes the most recent matching subscription. Returns false when there was none.
    template <auto Method, class T>
    bool unsubscribe(T* obj) {
        return remove(obj, &detail::operationKey<Method>, nullptr);
    }
    template <auto Method, class T, class X>
    bool unsubscribe(T* obj, X* extra) {
        return remove(obj, &detail::operationKey<Method>, const_cast<void*>(static_cast<const void*>(extra)));
    }
    bool unsubscribe(void (*fn)(Args...)) { return remove(reinterpret_cast<void*>(fn), nullptr, nullptr); }
    /// Removes every subscription of `obj` (the pointer it was subscribed with), as `unsubscribe` removes
    /// one: a raise in progress still calls them. Returns how many there were.
    template <class T>
    std::size_t unsubscribeAll(const T* obj) {
        std::size_t removed = 0;
        const void* inst = obj;
        for (Slot& s : slots_) {
            if (s.removed != kNever || s.instance != inst) continue;
            s.removed = ++clock_;
            ++removed;
        }
        if (removed == 0) return 0;
        garbage_ = true;
        if (depth_ == 0)
            compact();
        else
            settlePending_ = true;
        return removed;
    }

    /// Calls every subscription that existed when the raise began (see the contract above).
    void raise(Args... args) {
        const std::size_t count = slots_.size();
        if (count == 0) return;
        // The slots' storage stays put for the whole raise (see add), so it is read through one pointer.
        const Slot* const slots = slots_.data();
        // Slots marked removed before this raise began exist only while a compaction is pending.
        const bool anyRemoved = garbage_;
        const std::uint64_t start = clock_;
        ++depth_;
        for (std::size_t i = 0; i < count; ++i) {
            const Slot& s = slots[i];
            if ((anyRemoved && s.removed <= start) || !s.life.alive()) continue;
            s.call(s.instance, s.extra, args...);
        }
        if (--depth_ == 0 && settlePending_) settle();
    }

    /// Number of live subscriptions.
    std::size_t size() const {
        std::size_t n = 0;
        for (const Slot& s : slots_)
            n += s.removed == kNever ? 1 : 0;
        return n;
    }
    bool empty() const { return size() == 0; }
    /// Removes every subscription (those of a raise in progress are still called by it).
    void clear() {
        for (Slot& s : slots_)
            if (s.removed == kNever) s.removed = ++clock_;
        garbage_ = true;
        if (depth_ == 0)
            compact();
        else
            settlePending_ = true;
    }

private:
    using Call = void (*)(void* instance, void* extra, Args...);
    static constexpr std::uint64_t kNever = std::numeric_limits<std::uint64_t>::max();

    struct Slot {
        void* instance;
        const void* key;
        void* extra;
        Call call;
        LifeToken life;
        std::uint64_t removed;
    };

    template <auto Method, class T>
    static void thunk(void* inst, void*, Args... args) {
        (static_cast<T*>(inst)->*Method)(args...);
    }
    template <auto Method, class T, class X>
    static void thunkWith(void* inst, void* extra, Args... args) {
        (static_cast<T*>(inst)->*Method)(static_cast<X*>(extra), args...);
    }
    static void freeThunk(void* fn, void*, Args... args) { reinterpret_cast<void (*)(Args...)>(fn)(args...); }
    template <class T>
    static LifeToken lifeFor(T* obj) {
        if constexpr (std::is_base_of_v<Component, T>)
            return LifeToken(detail::lifeOf(obj));
        else
            return LifeToken();
    }

    void add(void* inst, const void* key, void* extra, Call call, LifeToken life) {
        if (depth_ > 0 && slots_.size() == slots_.capacity()) {
            // Growing during a raise: the running raises still read the old storage, so copy into new
            // storage and retire the old one until the outermost raise ends.
            std::vector<Slot> grown;
            grown.reserve(slots_.capacity() * 2 + 4);
            grown.insert(grown.end(), slots_.begin(), slots_.end());
            retired_.push_back(std::move(slots_));
            slots_ = std::move(grown);
            settlePending_ = true;
        }
        // A slot added during a raise sits beyond that raise's count, so the raise never reaches it.
        slots_.push_back(Slot{inst, key, extra, call, std::move(life), kNever});
    }
    bool remove(void* inst, const void* key, void* extra) {
        for (std::size_t i = slots_.size(); i-- > 0;) {
            Slot& s = slots_[i];
            if (s.removed != kNever || s.instance != inst || s.key != key || s.extra != extra) continue;
            if (depth_ == 0) {
                slots_.erase(slots_.begin() + static_cast<std::ptrdiff_t>(i));
            } else {
                s.removed = ++clock_; // still called by the raises already running
                garbage_ = true;
                settlePending_ = true;
            }
            return true;
        }
        return false;
    }
    void compact() {
        std::erase_if(slots_, [](const Slot& s) { return s.removed != kNever; });
        garbage_ = false;
    }
    void settle() {
        CASEWORK_ASSERT(depth_ == 0); // running raises still read the retired storage
        if (garbage_) compact();
        retired_.clear();
        settlePending_ = false;
    }

    std::vector<Slot> slots_;
    std::vector<std::vector<Slot>> retired_;
    std::uint64_t clock_ = 0;
    bool settlePending_ = false; // a compaction or a retired storage waits for the outermost raise to end
    int depth_ = 0;
    bool garbage_ = false;
};

} // namespace casework
