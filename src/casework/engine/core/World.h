#pragma once
// World: the engine. It owns the scene, runs the frame loop and the clocks, and gives scripts their
// services (log, random source, touch input, key-value store, ray casts).
//
// One frame, in this order (tested in tests/engine/FrameLoopTest.cpp, PhasesRunInTheDocumentedOrder;
// docs/engine.md repeats the list word for word, held equal by DocsListTheFrameOrderOfWorldH):
//   1. Clocks advance: real time by the frame time, game time by the frame time times the time scale.
//   2. Due onStart calls.
//   3. The fixed steps that fit in the accumulated game time (FixedStepClock.h), at most
//      maxFixedStepsPerFrame: the surplus is dropped, so a stalled host slows the game down instead of
//      spiralling. Each: due onStart calls, every enabled script's onFixedStep, then the tasks waiting
//      for a fixed step.
//   4. Input: the host's touch list for this frame is current; queued button clicks are dispatched.
//   5. Due onStart calls, then every enabled script's onFrame.
//   6. Tasks whose real-time wait is over, then delayed calls that are due: the earliest first, those due
//      at the same time in the order they were scheduled; a call scheduled while they run waits for a
//      later frame, even with a zero or negative delay.
//   7. End of frame: requested destructions take effect, then a requested scene load.
//   8. The store's batch is committed: every write of the frame (and of the load) lands together.
// Walks over scripts, children and subscribers are safe against changes made during the walk: a script
// enabled during a walk is not called by it, one disabled during it is skipped, and a destroyed object is
// still there until the end of the frame.
//
// Clocks are 32-bit floats as seen by scripts (`deltaTime`, `fixedDeltaTime`); absolute times are kept in
// double so that long runs do not lose precision. Inside a fixed step `deltaTime()` is the fixed step's
// duration; inside a frame it is the frame's scaled time. A time scale of 0 stops game time and fixed
// steps; real time is never scaled.
//
// Only one World exists at a time (`World::current()`); creating one resets every class's static state,
// as a fresh program start would, and destroying one resets it again, so that nothing static keeps
// objects of a world that is gone.

#include "casework/engine/core/Asset.h"
#include "casework/engine/core/DelayedCallQueue.h"
#include "casework/engine/core/FixedStepClock.h"
#include "casework/engine/core/Log.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/Touch.h"
#include "casework/engine/math/Random.h"

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace casework {

class Camera;
class Collider;
class Component;
struct OpInfo;
class PrefsStore;
class SceneObject;
class SceneScript;
class TaskScheduler;
class TypeInfo;
class UiButton;
class WorldObserver;

struct WorldSettings {
    float fixedDeltaTime = 0.02f;      ///< seconds per fixed step (default 0.02)
    int maxFixedStepsPerFrame = 8;     ///< cap of fixed steps in one frame
    glm::ivec2 screenSize{1080, 1920}; ///< pixels, width x height
    std::uint64_t seed = 1;            ///< seed of the random source
};

struct Ray {
    glm::vec3 origin{0.0f};
    glm::vec3 direction{0.0f, 0.0f, 1.0f}; ///< unit length
};

struct RaycastHit {
    glm::vec3 point{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
    SceneObject* object = nullptr;
};

/// Layers hit by default ray casts: every layer but 2 (the "ignore ray casts" layer).
inline constexpr std::uint32_t kDefaultRaycastLayers = ~(1u << 2);

class World {
public:
    explicit World(WorldSettings settings = {});
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    /// The live world (null when there is none).
    static World* current();

    // Frame loop and clocks ------------------------------------------------------------------------------
    /// Runs one frame whose real duration is `realDeltaTime` seconds. Its last act is to commit the
    /// store's batch, so every write of the frame (including those of a scene load at its end) lands
    /// together; writes made outside a frame go with the next frame's batch.
    void frame(float realDeltaTime);
    std::uint64_t frameCount() const { return frameCount_; }
    /// Elapsed time of the current step: the fixed step's duration inside a fixed step, else the frame's
    /// scaled time.
    float deltaTime() const { return deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return settings_.fixedDeltaTime; }
    void setFixedDeltaTime(float seconds) { settings_.fixedDeltaTime = seconds; }
    float timeScale() const { return timeScale_; }
    /// 0 stops game time and fixed steps; negative values are taken as 0.
    void setTimeScale(float scale) { timeScale_ = scale < 0.0f ? 0.0f : scale; }
    /// Game (scaled) time at the start of this frame, seconds.
    double time() const { return time_; }
    /// Real time at the start of this frame, seconds.
    double realTime() const { return realTime_; }
    /// True while fixed steps are running.
    bool inFixedStep() const { return inFixedStep_; }
    const WorldSettings& settings() const { return settings_; }

    // Services ---------------------------------------------------------------------------------------------
    Log& log() { return log_; }
    AssetLibrary& assets() { return assets_; }
    Random& random() { return random_; }
    TouchInput& touches() { return touches_; }
    /// The key-value store (an in-memory one until the host sets another; the host keeps ownership, and a
    /// store it sets must outlive the world or be replaced first: setPrefs(nullptr) returns to the world's
    /// own). Its batch is committed at the end of every frame (see frame()).
    PrefsStore& prefs() { return *prefs_; }
    void setPrefs(PrefsStore* store);
    glm::ivec2 screenSize() const { return settings_.screenSize; }
    void setScreenSize(glm::ivec2 pixels) { settings_.screenSize = pixels; }
    /// Service locator for the platform's outside services (advertising, social and analytics SDKs, the
    /// transcript sink, the ad settings): a host or test installs an implementation by its interface type;
    /// null when none is installed. Not owned, and an installed service must outlive the world: scripts
    /// keep pointers to it and stay subscribed to its signals until they are destroyed, at the latest by
    /// the world's destructor.
    template <class T>
    T* service() const {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }
    template <class T>
    void setService(T* implementation) {
        services_[std::type_index(typeid(T))] = implementation;
    }
    /// Optional observer of the world's events (not owned; null for none). It must outlive the world or be
    /// cleared first.
    WorldObserver* observer() const { return observer_; }
    void setObserver(WorldObserver* observer) { observer_ = observer; }

    // Objects ----------------------------------------------------------------------------------------------
    /// Creates an empty active object at the top level (or under `parent`, keeping local values at zero).
    SceneObject& createObject(std::string name, SceneObject* parent = nullptr);
    /// Creates a template object: it never runs a lifecycle and serves as a source of copies.
    SceneObject& createTemplate(std::string name);
    /// Deep copy of `source`'s subtree with its components and their registered authored fields; every
    /// reference that pointed inside the subtree points to the matching part of the copy, references
    /// outside it are kept. Without a parent the copy stands at the top level at the source's world
    /// placement; with one it becomes its last child with the source's local placement. The copy's scripts
    /// are created and enabled at once when it is active in a running scene.
    SceneObject& instantiate(const SceneObject& source, SceneObject* parent = nullptr);
    /// A top-level copy at a given world position and rotation.
    SceneObject& instantiate(const SceneObject& source, glm::vec3 position, glm::quat rotation);
    /// Requests destruction at the end of the frame (children included). Repeated requests are ignored.
    void destroy(SceneObject& object);
    /// Keeps a top-level object (and its subtree) across scene loads; a child's root is kept instead.
    void keepAcrossLoads(SceneObject& object);
    /// Active objects with this tag, in hierarchy order (persistent objects first).
    std::vector<SceneObject*> findWithTag(std::string_view tag) const;
    /// The object at a '/'-separated path from a root ("Canvas/Panel/Button"), or null.
    SceneObject* findByPath(std::string_view path) const;
    /// The top-level objects as a range over the world's own lists, without a copy: persistent ones
    /// first, then the scene's, in order. Valid until top-level objects are added, removed or re-ordered.
    class Roots {
    public:
        class iterator {
        public:
            using value_type = SceneObject*;
            using difference_type = std::ptrdiff_t;
            iterator() = default;
            SceneObject* operator*() const { return at_->get(); }
            iterator& operator++() {
                if (++at_ == firstEnd_) at_ = second_;
                return *this;
            }
            iterator operator++(int) {
                iterator before = *this;
                ++*this;
                return before;
            }
            bool operator==(const iterator& other) const { return at_ == other.at_; }

        private:
            friend class Roots;
            using It = std::vector<Ref<SceneObject>>::const_iterator;
            iterator(It at, It firstEnd, It second)
                : at_(at == firstEnd ? second : at), firstEnd_(firstEnd), second_(second) {}
            It at_{}, firstEnd_{}, second_{};
        };
        iterator begin() const { return {first_.begin(), first_.end(), second_.begin()}; }
        iterator end() const { return {second_.end(), first_.end(), second_.begin()}; }
        std::size_t size() const { return first_.size() + second_.size(); }
        bool empty() const { return size() == 0; }
        SceneObject* operator[](std::size_t i) const {
            return i < first_.size() ? first_[i].get() : second_[i - first_.size()].get();
        }

    private:
        friend class World;
        Roots(const std::vector<Ref<SceneObject>>& first, const std::vector<Ref<SceneObject>>& second)
            : first_(first), second_(second) {}
        const std::vector<Ref<SceneObject>>& first_;
        const std::vector<Ref<SceneObject>>& second_;
    };
    /// Top-level objects of the scene (persistent ones first), in order.
    Roots roots() const;
    /// Calls `f` with each top-level object, in the order of roots(), without building a list (frame code
    /// allocates nothing). `f` must not add, remove or re-order top-level objects.
    template <class F>
    void forEachRoot(F&& f) const {
        dropDestroyedRoots();
        for (const Ref<SceneObject>& r : persistentRoots_)
            f(*r);
        for (const Ref<SceneObject>& r : sceneRoots_)
            f(*r);
    }
    /// The live components of type T, a type registered with TypeBuilder::trackLive, and of its subclasses:
    /// those on live objects (of a loaded scene or a started copy, not templates) that are active in the
    /// hierarchy, in no particular order. The list is kept as objects are activated, deactivated, built and
    /// destroyed, so reading it costs nothing per object of the scene. Components' own `enabled` fields
    /// are not seen here; readers check them.
    template <class T>
    const std::vector<Component*>& liveComponents() const {
        return liveComponents(T::staticType());
    }
    const std::vector<Component*>& liveComponents(const TypeInfo& type) const;
    /// Counts the changes that can change a choice among live components: one listed or unlisted, a
    /// destruction requested, an object re-parented, re-ordered among its siblings, kept across loads,
    /// re-tagged or renamed. A choice made earlier in the frame stays valid while the count is unchanged.
    std::uint64_t liveVersion() const { return liveVersion_; }
    /// Objects created (copies and templates included) and destructions that took effect, since the world
    /// was made: a host tells frames that build or tear down from those that only run.
    std::uint64_t objectsCreated() const { return objectsCreated_; }
    std::uint64_t objectsDestroyed() const { return objectsDestroyed_; }

    // Scenes -----------------------------------------------------------------------------------------------
    /// Builds scene `index` of the list into the world (called by the loader; returns false with a
    /// message when it cannot). Objects it creates wait until the whole scene is built before their
    /// lifecycle starts.
    using SceneBuilder = std::function<bool(World&, int index, std::string& error)>;
    void setSceneList(std::vector<std::string> names, SceneBuilder builder);
    const std::vector<std::string>& sceneList() const { return sceneNames_; }
    /// Requests a scene load at the end of the frame. A name or index that is not in the list is logged as
    /// an error and leaves the game where it is.
    void loadScene(std::string_view name);
    void loadScene(int buildIndex);
    /// Loads a scene now, outside the frame loop (the host's first scene).
    bool loadSceneNow(int buildIndex, std::string& error);
    const std::string& activeSceneName() const { return activeSceneName_; }
    int activeSceneIndex() const { return activeSceneIndex_; }
    /// While building a scene: objects created are not live until the build ends.
    bool building() const { return building_; }

    // Input ------------------------------------------------------------------------------------------------
    // Defined in engine/ui/WorldClicks.cpp, beside the button type.
    /// Queues a click on a button, dispatched in this frame's input phase.
    void queueClick(UiButton& button);

    // Physics and cameras -----------------------------------------------------------------------------------
    // Defined in engine/camera/WorldCameras.cpp, beside the camera and collider types.
    /// First hit of a ray against the enabled colliders of active objects on `layers`, or none.
    std::optional<RaycastHit> raycast(const Ray& ray,
                                      float maxDistance = std::numeric_limits<float>::infinity(),
                                      std::uint32_t layers = kDefaultRaycastLayers) const;
    /// The main camera: the first active camera on an object tagged "MainCamera", else the first camera
    /// (first in hierarchy order; found among the live cameras, without a walk over the scene).
    Camera* mainCamera() const;

    // Used by the engine's own types --------------------------------------------------------------------
    TaskScheduler& scheduler() { return *scheduler_; }
    void scheduleCall(SceneScript& script, const OpInfo& op, float seconds);
    void refreshActivity(SceneObject& object);
    void refreshScript(SceneScript& script);
    void componentAdded(Component& component);

private:
    friend class SceneObject;
    /// A script of a list of frame or fixed-step scripts and its type's call for that phase.
    struct ScriptCall {
        SceneScript* script;
        void (*call)(SceneScript*);
    };
    void walkScripts(std::vector<ScriptCall>& list, bool& dirty);
    void compact(std::vector<ScriptCall>& list, bool& dirty, std::int32_t SceneScript::*slot);
    /// Appends `s` with `call` to a list of frame or fixed-step scripts (to its arrivals while the list is
    /// walked) and returns its slot.
    std::int32_t append(std::vector<ScriptCall>& list, SceneScript& s, void (*call)(SceneScript*));
    /// Empties the slot of a script leaving a list of frame or fixed-step scripts.
    void vacate(std::vector<ScriptCall>& list, std::int32_t& slot, bool& dirty, const SceneScript& s);
    void runStarts();
    void runFixedStep();
    void dispatchInput();
    void runDelayedCalls();
    void endOfFrame();
    void finalize(SceneObject& object);
    /// Finalizes every object of `batch`, then drops the delayed calls of the scripts destroyed.
    void finalizeAll(const std::vector<Ref<SceneObject>>& batch);
    /// Finalizes every queued destruction, including those queued while it runs.
    void drainDestroyQueue();
    void dropDestroyedCalls();
    void startLifecycle(SceneObject& object);
    void enableScript(SceneScript& script);
    void disableScript(SceneScript& script);
    void createScript(SceneScript& script);
    void releaseReferences(SceneObject& object);
    void updateLive(SceneObject& object);
    void updateLive(Component& component, bool live);
    void unloadScene();
    void dropEmptyStarts();
    bool performLoad(int index, std::string& error);
    SceneObject& newObject(std::string name);
    std::vector<Ref<SceneObject>>& rootList(const SceneObject& object);
    /// Removes destroyed objects from the lists of roots, once after many destructions (see children_).
    void dropDestroyedRoots() const;

    WorldSettings settings_;
    Log log_;
    AssetLibrary assets_;
    Random random_;
    TouchInput touches_;
    std::unique_ptr<PrefsStore> ownPrefs_;
    PrefsStore* prefs_ = nullptr;
    WorldObserver* observer_ = nullptr;
    // The interfaces have no common base, so each is kept type-erased under its own type: service<T>()
    // casts back only what setService<T>() stored. Not owned (see service()).
    std::unordered_map<std::type_index, void*> services_;
    std::unique_ptr<TaskScheduler> scheduler_;

    std::uint64_t frameCount_ = 0;
    double time_ = 0.0;
    double realTime_ = 0.0;
    double accumulator_ = 0.0;
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float timeScale_ = 1.0f;
    bool inFixedStep_ = false;

    // A destroyed root leaves its list when the lists are next read (rootsStale_), so an unload or a mass
    // destruction compacts them once.
    mutable std::vector<Ref<SceneObject>> persistentRoots_;
    mutable std::vector<Ref<SceneObject>> sceneRoots_;
    mutable std::vector<Ref<SceneObject>> templateRoots_;
    mutable bool rootsStale_ = false;
    std::vector<ScriptCall> frameList_, fixedList_;
    std::vector<SceneScript*> startList_;
    bool frameDirty_ = false, fixedDirty_ = false, startDirty_ = false;
    // Scripts enabled while their list is walked wait in arrivals_ (their slots numbered on from the end
    // of the list) and join it when the walk ends, so the storage a walk reads never moves under it.
    std::vector<ScriptCall>* walked_ = nullptr;
    std::vector<ScriptCall> arrivals_;
    std::vector<Ref<SceneObject>> pendingDestroy_;
    std::vector<SceneObject*> activityStack_;        // children being refreshed, see refreshActivity
    std::vector<std::vector<Component*>> liveLists_; // by TypeInfo::liveList
    std::uint64_t liveVersion_ = 0;
    std::uint64_t objectsCreated_ = 0, objectsDestroyed_ = 0;
    DelayedCallQueue delayedCalls_;
    std::vector<DelayedCall> delayedLater_; // scheduled while calls run, waiting to rejoin the queue
    std::uint64_t delayedOrder_ = 0;
    bool destroyedWithCalls_ = false; // a script with delayed calls was destroyed: drop them
    std::vector<Ref<UiButton>> pendingClicks_, clicksInFlight_;

    std::vector<std::string> sceneNames_;
    SceneBuilder sceneBuilder_;
    std::string activeSceneName_;
    int activeSceneIndex_ = -1;
    std::optional<int> pendingLoad_;
    bool building_ = false;
};

} // namespace casework
