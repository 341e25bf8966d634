#pragma once
// SceneScript: base of every script class.
//
// Lifecycle, one order for every script (tested in tests/engine/LifecycleTest.cpp):
//   onCreate      once, when the script's object is first active in a loaded scene or copy (also when the
//                 script itself is disabled)
//   onEnable      each time the script becomes enabled: its own flag is on and its object active in the
//                 hierarchy
//   onStart       once, before the script's first onFrame or onFixedStep (a script enabled during a frame
//                 gets it before its first frame or fixed step)
//   onFixedStep   every fixed step while enabled
//   onFrame       every frame while enabled
//   onDisable     each time it stops being enabled; destruction disables first
//   onDestroy     once, when its object's destruction takes effect (end of the frame)
// Within a scene load or a copy: depth first in sibling order, each object's scripts in component order,
// each script created then enabled before the next.
//
// A script class overrides only the calls it needs; a script without onFrame / onFixedStep costs nothing
// in those phases. Declare the class with CASEWORK_TYPE and register it with CASEWORK_REGISTER (see
// TypeBuilder.h) so that scene files, callback lists and delayed calls can reach it by name.

#include "casework/engine/core/Component.h"
#include "casework/engine/core/FrameTask.h"
#include "casework/engine/core/Log.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/WorldObserver.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace casework {

class Log;
class Random;

class SceneScript : public Component {
    CASEWORK_TYPE(SceneScript, Component)

public:
    static void describe(TypeBuilder<SceneScript>& t);

    /// The script's own enabled flag (true by default). Effective only while the object is active.
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    /// True while the script receives frames and fixed steps.
    bool isActiveAndEnabled() const { return live_; }
    bool created() const { return created_; }
    bool started() const { return started_; }

    /// Starts a coroutine owned by this script: it runs at once up to its first wait (see FrameTask.h).
    void startTask(FrameTask task);
    /// Calls this script's registered zero-argument operation `operation` after `seconds` of game time
    /// (scaled time), in the frame's delayed-call phase. Cancelled when the object is destroyed. An unknown
    /// operation is reported as an error line in the log and nothing is scheduled.
    void invoke(std::string_view operation, float seconds);

    /// Shortcuts to the world's services.
    Log& log() const;
    Random& random() const;

    /// Tells the world's observer, if there is one, that `item()` of this script has been played (see
    /// WorldObserver::reached); `item` is only called when someone watches, so unwatched runs build nothing.
    template <class Item>
    void reached(Item&& item) const {
        if (WorldObserver* o = observer(); o && o->recordsReached()) o->reached(*this, item());
    }

protected:
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onFixedStep() {}
    virtual void onDestroy() {}

private:
    WorldObserver* observer() const;
    friend class World;
    friend class TaskScheduler;
    bool enabled_ = true;
    bool created_ = false;
    bool started_ = false;
    bool live_ = false;
    bool destroyed_ = false;
    std::int32_t frameSlot_ = -1;
    std::int32_t fixedSlot_ = -1;
    std::int32_t startSlot_ = -1;
    std::int32_t delayedCalls_ = 0; // calls of it waiting in the world's heap
    std::vector<std::uint32_t> tasks_;
};

} // namespace casework
