#pragma once
// A small shared liveness flag. Signals keep one per subscribed script so that a subscription whose script
// has been destroyed is skipped instead of calling into an object that is gone. Single-threaded by design:
// the count is a plain int, like everything else on the engine's main thread.

#include "casework/engine/core/Assert.h"

#include <utility>

namespace casework {

class Life {
public:
    static Life* create() { return new Life(); }
    void retain() {
        CASEWORK_ASSERT(refs_ > 0); // a Life at 0 is already freed
        ++refs_;
    }
    void release() {
        CASEWORK_ASSERT(refs_ > 0);
        if (--refs_ == 0) delete this;
    }
    bool alive() const { return alive_; }
    void kill() { alive_ = false; }

private:
    Life() = default;
    int refs_ = 1;
    bool alive_ = true;
};

/// Owning handle to a Life (null means "always alive", for subscribers that are not scene scripts).
class LifeToken {
public:
    LifeToken() = default;
    explicit LifeToken(Life* life) : life_(life) {
        if (life_) life_->retain();
    }
    LifeToken(const LifeToken& o) : LifeToken(o.life_) {}
    LifeToken(LifeToken&& o) noexcept : life_(o.life_) { o.life_ = nullptr; }
    LifeToken& operator=(LifeToken o) noexcept {
        std::swap(life_, o.life_);
        return *this;
    }
    ~LifeToken() {
        if (life_) life_->release();
    }
    bool alive() const { return !life_ || life_->alive(); }

private:
    Life* life_ = nullptr;
};

} // namespace casework
