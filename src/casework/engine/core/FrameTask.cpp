#include "casework/engine/core/FrameTask.h"

#include "casework/engine/core/Log.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/World.h"

#include <algorithm>
#include <array>
#include <new>

namespace casework {
namespace {

// Coroutine frames are recycled through free lists by size class, so that tasks started in steady state
// (a particle's flight, a typed speech) do not reach the heap once the pool has warmed up.
class FramePool {
public:
    void* allocate(std::size_t size) {
        const int c = sizeClass(size);
        if (c < 0) return ::operator new(size);
        if (Block* b = free_[static_cast<std::size_t>(c)]) {
            free_[static_cast<std::size_t>(c)] = b->next;
            return b;
        }
        return ::operator new (std::size_t{1} << (c + kMinShift));
    }
    void deallocate(void* p, std::size_t size) {
        const int c = sizeClass(size);
        if (c < 0) return ::operator delete(p);
        auto* b = static_cast<Block*>(p);
        b->next = free_[static_cast<std::size_t>(c)];
        free_[static_cast<std::size_t>(c)] = b;
    }

private:
    struct Block {
        Block* next;
    };
    static constexpr int kMinShift = 6; // 64 bytes
    static constexpr int kClasses = 7;  // up to 4 KiB
    static int sizeClass(std::size_t size) {
        for (int c = 0; c < kClasses; ++c)
            if (size <= (std::size_t{1} << (c + kMinShift))) return c;
        return -1;
    }
    std::array<Block*, kClasses> free_{};
};

FramePool& pool() {
    static FramePool* p = new FramePool(); // never destroyed: frames may outlive static destruction order
    return *p;
}

} // namespace

void* FrameTask::promise_type::operator new(std::size_t size) {
    return pool().allocate(size);
}
void FrameTask::promise_type::operator delete(void* p, std::size_t size) {
    pool().deallocate(p, size);
}

void FrameTask::promise_type::unhandled_exception() noexcept {
    // Game logic does not throw; should a task do so anyway, it ends here and the game goes on.
    if (World* w = World::current()) w->log().error("a frame task ended with an exception");
}

TaskScheduler::~TaskScheduler() {
    for (Slot& s : slots_)
        if (s.handle) s.handle.destroy();
}

// Inline: it is the body of both resume walks, where a call of its own (which saved six registers for the
// queues' growth path) cost a quarter of every resume.
inline void TaskScheduler::resume(std::uint32_t slot, FrameTask::Handle handle) {
    const std::int64_t outer = running_; // a task may start another one, which runs nested
    running_ = slot;
    handle.resume();
    running_ = outer;
    FrameTask::promise_type& task = handle.promise();
    if (handle.done() || task.stopRequested) return finish(slot);
    const Waiter waiter{handle, slot, task.generation};
    if (!task.waitsRealTime)
        fixedWaiters_.push(waiter);
    else
        realWaiters_.push({waiter, world_.realTime() + task.waitSeconds, world_.frameCount()});
}

void TaskScheduler::start(SceneScript& owner, FrameTask task) {
    FrameTask::Handle h = task.release();
    if (!h) return;
    std::uint32_t slot;
    if (!free_.empty()) {
        slot = free_.back();
        free_.pop_back();
    } else {
        slot = static_cast<std::uint32_t>(slots_.size());
        slots_.emplace_back();
        generations_.push_back(0);
        // So that finishing tasks never grows the free list later, nor waiting tasks the queues.
        free_.reserve(slots_.capacity());
        for (auto* queue : {&fixedWaiters_, &fixedBuffer_})
            queue->makeRoom(slots_.capacity());
        for (auto* queue : {&realWaiters_, &realBuffer_})
            queue->makeRoom(slots_.capacity());
    }
    Slot& s = slots_[slot];
    s.handle = h;
    s.owner = &owner;
    h.promise().slot = slot;
    h.promise().generation = generations_[slot];
    owner.tasks_.push_back(slot);
    ++live_;
    ++started_;
    resume(slot, h);
}

void TaskScheduler::finish(std::uint32_t slot) {
    Slot& s = slots_[slot];
    FrameTask::Handle h = s.handle;
    s.handle = {};
    ++generations_[slot];
    auto& owned = s.owner->tasks_;
    if (auto it = std::find(owned.begin(), owned.end(), slot); it != owned.end()) {
        *it = owned.back();
        owned.pop_back();
    }
    s.owner = nullptr;
    free_.push_back(slot);
    --live_;
    h.destroy();
}

void TaskScheduler::stopAll(SceneScript& owner) {
    while (!owner.tasks_.empty()) {
        const std::uint32_t slot = owner.tasks_.back();
        if (static_cast<std::int64_t>(slot) == running_) {
            // Destroying a running coroutine would pull the frame from under it; it ends at its next wait.
            slots_[slot].handle.promise().stopRequested = true;
            owner.tasks_.pop_back();
            continue;
        }
        finish(slot);
    }
}

// By index, with the waiter copied: a resumed task that starts a task may grow the buffer being walked
// (start() makes room in every queue), which moves its elements.
void TaskScheduler::resumeAfterFixedStep() {
    fixedBuffer_.swap(fixedWaiters_);
    for (std::size_t i = 0; i < fixedBuffer_.count; ++i)
        if (const Waiter w = fixedBuffer_.places[i]; valid(w)) resume(w.slot, w.handle);
    fixedBuffer_.count = 0;
}

void TaskScheduler::resumeRealTime(double now, std::uint64_t frame) {
    realBuffer_.swap(realWaiters_);
    for (std::size_t i = 0; i < realBuffer_.count; ++i) {
        const RealWaiter r = realBuffer_.places[i];
        if (!valid(r.waiter)) continue;
        if (r.frame < frame && now >= r.due)
            resume(r.waiter.slot, r.waiter.handle);
        else
            realWaiters_.push(r);
    }
    realBuffer_.count = 0;
}

} // namespace casework
