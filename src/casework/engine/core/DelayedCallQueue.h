#pragma once
// DelayedCallQueue: the world's delayed calls, taken out earliest due first and, among calls due at the
// same time, in the order they were scheduled.
//
// Calls usually arrive in firing order (the same delay from a later time): those are appended to a sorted
// run and taken from its front at no cost; a call that would fire before the run's last goes to a heap.
// Taking a call compares the two fronts. Storage is kept between frames, so a steady flow of calls
// allocates nothing.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace casework {

class SceneScript;
struct OpInfo;

struct DelayedCall {
    SceneScript* script;
    const OpInfo* op;
    double due;          ///< game time
    std::uint64_t order; ///< increases with every call scheduled
};

class DelayedCallQueue {
public:
    void push(const DelayedCall& call);
    /// Takes the first call into `out` when it is due by `time`; false (and nothing taken) otherwise.
    bool takeDue(double time, DelayedCall& out);
    /// Drops every call for which `drop` is true, keeping the order of the others.
    template <class Drop>
    void dropIf(Drop drop) {
        run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(runHead_));
        runHead_ = 0;
        std::erase_if(run_, drop); // the run stays sorted
        std::erase_if(heap_, drop);
        rebuildHeap();
    }

private:
    bool runFirst() const;
    void popRun();
    void popHeap();
    void rebuildHeap();

    std::vector<DelayedCall> run_; // sorted, consumed from runHead_
    std::size_t runHead_ = 0;
    std::vector<DelayedCall> heap_;
};

} // namespace casework
