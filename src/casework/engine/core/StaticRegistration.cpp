#include "casework/engine/core/StaticRegistration.h"

#include <mutex>

namespace casework {
namespace {

// Constant-initialised, so that an initializer of any file may queue before this file's run.
constinit StaticRegistration* g_head = nullptr;
constinit StaticRegistration** g_tail = &g_head;
constinit bool g_running = false;

std::recursive_mutex& runLock() {
    static std::recursive_mutex lock;
    return lock;
}

} // namespace

constinit std::atomic<bool> StaticRegistration::pending_{false};

StaticRegistration::StaticRegistration(void (*run)()) : run_(run) {
    *g_tail = this;
    g_tail = &next_;
    pending_.store(true, std::memory_order_release);
}

void StaticRegistration::runAll() {
    const std::lock_guard lock(runLock());
    // A registration run below that reaches a registry comes back here: the ones after it run in turn.
    if (g_running) return;
    g_running = true;
    while (StaticRegistration* r = g_head) {
        g_head = r->next_;
        if (!g_head) g_tail = &g_head;
        r->run_();
    }
    g_running = false;
    pending_.store(false, std::memory_order_release);
}

} // namespace casework
