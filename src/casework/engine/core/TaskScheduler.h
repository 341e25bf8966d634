#pragma once
// TaskScheduler: keeps the FrameTasks of a world and resumes them at their waits (see FrameTask.h).
// Queues are swapped, never reallocated, so resuming waiting tasks allocates nothing in steady state.

#include "casework/engine/core/Assert.h"
#include "casework/engine/core/FrameTask.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace casework {

class SceneScript;
class World;

class TaskScheduler {
public:
    explicit TaskScheduler(World& world) : world_(world) {}
    ~TaskScheduler();
    TaskScheduler(const TaskScheduler&) = delete;
    TaskScheduler& operator=(const TaskScheduler&) = delete;

    /// Takes the task over for `owner` and runs it at once up to its first wait.
    void start(SceneScript& owner, FrameTask task);
    /// Stops every task of `owner` (a task that is running right now stops at its next wait).
    void stopAll(SceneScript& owner);
    /// Resumes the tasks that waited for a fixed step before this one began.
    void resumeAfterFixedStep();
    /// Resumes the tasks whose real-time wait is over (`frame` is the current frame's number).
    void resumeRealTime(double now, std::uint64_t frame);
    /// Number of live tasks.
    std::size_t size() const { return live_; }
    /// Tasks started since the scheduler was made.
    std::uint64_t started() const { return started_; }

private:
    struct Slot {
        FrameTask::Handle handle;
        SceneScript* owner = nullptr;
    };
    struct Waiter {
        FrameTask::Handle handle;
        std::uint32_t slot;
        std::uint32_t generation;
    };
    struct RealWaiter {
        Waiter waiter;
        double due;
        std::uint64_t frame;
    };
    // A queue with a place for every task slot made so far (each task waits in one queue at a time), so
    // that parking a task is a store and a count: no growth path in the resume loop.
    template <class T>
    struct Queue {
        std::vector<T> places; // sized to the room, not to the content
        std::size_t count = 0;

        void makeRoom(std::size_t n) {
            if (places.size() < n) places.resize(n);
        }
        void push(const T& item) {
            CASEWORK_ASSERT(count < places.size());
            places[count++] = item;
        }
        void swap(Queue& other) {
            places.swap(other.places);
            std::swap(count, other.count);
        }
    };
    void resume(std::uint32_t slot, FrameTask::Handle handle);
    void finish(std::uint32_t slot);
    // A waiter is stale once its task has finished or been stopped (the slot's generation moved on).
    bool valid(const Waiter& w) const { return generations_[w.slot] == w.generation; }

    World& world_;
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> generations_; // kept apart from the slots: the hot check reads only these
    std::vector<std::uint32_t> free_;
    Queue<Waiter> fixedWaiters_, fixedBuffer_;
    Queue<RealWaiter> realWaiters_, realBuffer_;
    std::size_t live_ = 0;
    std::uint64_t started_ = 0;
    std::int64_t running_ = -1; // slot of the task being resumed, -1 for none
};

} // namespace casework
