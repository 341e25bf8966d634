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

#include <coroutine>
#include <cstddef>
#include <cstdint>

namespace casework {

class SceneScript;
class TaskScheduler;

class FrameTask {
public:
    struct promise_type {
        TaskScheduler* scheduler = nullptr;
        std::uint32_t slot = 0;       ///< the scheduler's slot of this task
        std::uint32_t generation = 0; ///< the slot's generation when the task started
        bool stopRequested = false;   ///< stopped while running: ends at its next wait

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

struct WaitForFixedStep {
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitRealSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(FrameTask::Handle h) const;
    void await_resume() const noexcept {}
};

// The awaitables' await_suspend are defined in TaskScheduler.h, which every coroutine body includes through
// SceneScript.h.
inline WaitForFixedStep waitForFixedStep() { return {}; }
inline WaitRealSeconds waitRealSeconds(float seconds) { return {seconds}; }

} // namespace casework
