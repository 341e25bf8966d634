#pragma once
// StaticRegistration: what a file's static initializer would register (a script type, a lint rule), put
// off until a registry is first used, then run in the order the initializers queued it. A start that
// reads no registry (`casework --version`) does none of that work; one that does finds the registries
// exactly as if every registration had run at its initializer, since they run in that same order.
//
//   // MoveManagerLint.cpp
//   const StaticRegistration registered([] { LintRules::code({"CW106", ...}); });
//
// Every way into a registry (TypeRegistry::instance, a type's staticType, LintRules) calls runPending
// first.

#include <atomic>

namespace casework {

class StaticRegistration {
public:
    /// Queues `run`, allocating nothing (this object is the queue's link): define it at namespace scope,
    /// with static storage duration, so that it outlives the queue.
    explicit StaticRegistration(void (*run)());
    StaticRegistration(const StaticRegistration&) = delete;
    StaticRegistration& operator=(const StaticRegistration&) = delete;

    /// Runs every queued registration, oldest first, each once; one load when none is queued. A
    /// registration that reaches a registry while they run finds it as the registrations before it left
    /// it. Another thread calling meanwhile waits until all have run.
    static void runPending() {
        if (pending_.load(std::memory_order_acquire)) runAll();
    }

private:
    static void runAll();

    void (*run_)();
    StaticRegistration* next_ = nullptr;
    static std::atomic<bool> pending_;
};

} // namespace casework
