#pragma once
// FrameTask: a C++20 coroutine owned by a script and resumed by the frame loop.
//
// Contract
// - Started with SceneScript::startTask, it runs at once up to its first wait.
// - `co_await waitForFixedStep()` resumes it right after the next fixed step that begins after the wait
//   (after that step's scripts have run).
// - `co_await waitRealSeconds(s)` resumes it in the first later frame whose real time (unaffected by the
//   time scale) is at least s seconds past the wait, in the frame's task phase. It never resumes in the
//   frame in which it waited, so a zero wait resumes in the next frame.
// - It stops (its frame is destroyed, nothing after its current wait runs) when its script's object is
//   deactivated or destroyed. Disabling only the script does not stop it.
// - Frames come from a recycling pool: tasks started in steady state allocate nothing from the heap.

#include "casework/engine/core/Coroutine.h"

#include <cstddef>
#include <cstdint>

namespace casework {

class SceneScript;

class FrameTask {
public:
    struct promise_type {
        std::uint32_t slot = 0;       ///< the scheduler's slot of this task
        std::uint32_t generation = 0; ///< the slot's generation when the task started
        bool stopRequested = false;   ///< stopped while running: ends at its next wait
        bool waitsRealTime = false;   ///< the wait it is suspended at: real time (else a fixed step)
        float waitSeconds = 0.0f;     ///< the real-time wait's length

        FrameTask get_return_object() { return FrameTask(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() noexcept;
        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    FrameTask(FrameTask&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    FrameTask& operator=(FrameTask&&) = delete;
    ~FrameTask() {
        if (handle_) handle_.destroy();
    }
    /// Hands the coroutine over (to the scheduler).
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    explicit FrameTask(Handle h) : handle_(h) {}
    Handle handle_;
};

// The awaitables only note in the task's own frame what it waits for; the scheduler queues it once the
// task has suspended, so a resumed task never reaches into the scheduler.
struct WaitForFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const noexcept { h.promise().waitsRealTime = false; }
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const noexcept {
        h.promise().waitsRealTime = true;
        h.promise().waitSeconds = seconds;
    }
    void await_resume() const noexcept {}
};

inline WaitForFixedStep waitForFixedStep() {
    return {};
}
inline WaitRealSeconds waitRealSeconds(float seconds) {
    return {seconds};
}

} // namespace casework
