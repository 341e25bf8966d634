/*
 * Keeps waiting calls in a sorted run and a heap, and hands out the earlier of their two fronts
 * once it is due.
 */
#include "casework/engine/core/DelayedCallQueue.h"

#include <algorithm>

namespace casework {
namespace {
// The standard heap functions keep the greatest element in front, so ordering by "later" puts the
// earliest call at heap_.front().
bool firesLater(const DelayedCall& a, const DelayedCall& b) {
    return a.due != b.due ? a.due > b.due : a.order > b.order;
}
} // namespace

void DelayedCallQueue::push(const DelayedCall& call) {
    if (runHead_ == run_.size()) {
        run_.clear();
        runHead_ = 0;
    }
    // With a run ending at due 5, a call due 5 is appended and one due 3 goes to the heap.
    if (run_.empty() || !firesLater(run_.back(), call)) {
        run_.push_back(call);
        return;
    }
    heap_.push_back(call);
    std::push_heap(heap_.begin(), heap_.end(), firesLater);
}

bool DelayedCallQueue::runFirst() const {
    if (runHead_ == run_.size()) return false;
    return heap_.empty() || firesLater(heap_.front(), run_[runHead_]);
}

bool DelayedCallQueue::takeDue(double time, DelayedCall& out) {
    const bool fromRun = runFirst();
    if (!fromRun && heap_.empty()) return false;
    const DelayedCall& first = fromRun ? run_[runHead_] : heap_.front();
    if (first.due > time) return false;
    // `first` refers into the storage that the pop changes, so the copy must come before it.
    out = first;
    fromRun ? popRun() : popHeap();
    return true;
}

void DelayedCallQueue::popHeap() {
    std::pop_heap(heap_.begin(), heap_.end(), firesLater);
    heap_.pop_back();
}

void DelayedCallQueue::popRun() {
    ++runHead_;
    // Calls keep coming while older ones wait: drop the consumed front once it is half the run.
    if (runHead_ > 64 && runHead_ * 2 > run_.size()) {
        run_.erase(run_.begin(), run_.begin() + static_cast<std::ptrdiff_t>(runHead_));
        runHead_ = 0;
    }
}

void DelayedCallQueue::rebuildHeap() {
    std::make_heap(heap_.begin(), heap_.end(), firesLater);
}

} // namespace casework
