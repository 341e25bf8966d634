#include "casework/engine/core/World.h"

#include "casework/engine/core/Assert.h"
#include "casework/engine/core/Life.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/StaticState.h"
#include "casework/engine/core/TaskScheduler.h"
#include "casework/engine/core/WorldObserver.h"
#include "casework/engine/store/MemoryPrefsStore.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace casework {
namespace {
// Set by the constructor and cleared by the destructor; it does not own the world.
World* g_current = nullptr;

// The slot of a script that left a list of frame or fixed-step scripts, until the list is next compacted:
// a walk calls every slot without a test, and this call does nothing.
void skipVacant(SceneScript*) {}

// Points every reference into a copied subtree at the matching part of the copy.
class Remapper : public RefVisitor {
public:
    // Source object or component to its copy. Both kinds share one map, so visit casts a value
    // back according to which kind of key it looked up.
    std::unordered_map<const void*, void*> map;
    // A reference to a component is looked up by that component, and one to a bare object by the
    // object. A target that is not in the map lies outside the copied subtree, and its reference
    // stays as it is.
    void visit(RefBase& ref) override {
        if (Component* c = ref.component()) {
            if (auto it = map.find(c); it != map.end()) {
                auto* copy = static_cast<Component*>(it->second);
                ref.reset(copy, &copy->object());
            }
        } else if (SceneObject* o = ref.owner()) {
            if (auto it = map.find(o); it != map.end())
                ref.reset(nullptr, static_cast<SceneObject*>(it->second));
        }
    }
};

// Empties each reference it visits; releaseReferences runs it over the components of a destroyed
// object.
class Releaser : public RefVisitor {
public:
    void visit(RefBase& ref) override { ref.reset(nullptr, nullptr); }
};

} // namespace

World* World::current() {
    return g_current;
}

World::World(WorldSettings settings)
    : settings_(settings), random_(settings.seed), ownPrefs_(std::make_unique<MemoryPrefsStore>()),
      prefs_(ownPrefs_.get()), scheduler_(std::make_unique<TaskScheduler>(*this)) {
    // Set before the statics are reset, so code run by the reset already gets this world from
    // current().
    g_current = this;
    StaticState::resetAll();
}

World::~World() {
    pendingLoad_.reset(); // a world that goes away loads nothing more
    unloadScene();
    // A copy, because onDestroy code run by finalizeAll may change the root lists while the batch
    // is being walked.
    const auto persistent = persistentRoots_;
    finalizeAll(persistent);
    endOfFrame();
    persistentRoots_.clear();
    // The run is over: statics let go of what they kept (the carried item, the singletons) while the
    // assets those objects point at still exist.
    StaticState::resetAll();
    // If another world has been made since, the pointer is that world's and must stay.
    if (g_current == this) g_current = nullptr;
}

void World::setPrefs(PrefsStore* store) {
    // The writes made so far belong to the store they were made to.
    (void)prefs_->commit();
    prefs_ = store ? store : ownPrefs_.get();
}

// Frame loop -----------------------------------------------------------------------------------------------

void World::frame(float realDeltaTime) {
    ++frameCount_;
    unscaledDeltaTime_ = realDeltaTime;
    realTime_ += realDeltaTime;
    const float scaled = realDeltaTime * timeScale_;
    time_ += scaled;

    runStarts();
    const FixedSteps steps =
        fixedStepsForFrame(accumulator_, scaled, settings_.fixedDeltaTime, settings_.maxFixedStepsPerFrame);
    accumulator_ = steps.accumulator;
    inFixedStep_ = true;
    deltaTime_ = settings_.fixedDeltaTime;
    for (int i = 0; i < steps.steps; ++i)
        runFixedStep();
    inFixedStep_ = false;
    deltaTime_ = scaled;

    dispatchInput();
    runStarts();
    walkScripts(frameList_, frameDirty_);
    scheduler_->resumeRealTime(realTime_, frameCount_);
    runDelayedCalls();
    endOfFrame();
    // A failed commit has gone to the store's own error reporting and to its write observer.
    (void)prefs_->commit();
}

void World::walkScripts(std::vector<ScriptCall>& list, bool& dirty) {
    // Neither walk runs inside the other (the fixed steps come before the frame's walk), and a list is
    // walked by one walk at a time.
    CASEWORK_ASSERT(!walked_ && arrivals_.empty());
    if (dirty)
        compact(list, dirty, &list == &frameList_ ? &SceneScript::frameSlot_ : &SceneScript::fixedSlot_);
    // One indirect call per script, its target read from the list beside the script (not through the
    // script's own memory), and no test: the list keeps its storage and its length while it is walked
    // (scripts enabled meanwhile wait in arrivals_), and a script disabled or destroyed meanwhile leaves
    // skipVacant in its slot.
    walked_ = &list;
    const ScriptCall* const at = list.data();
    const std::size_t count = list.size();
    for (std::size_t i = 0; i < count; ++i)
        at[i].call(at[i].script);
    walked_ = nullptr;
    if (arrivals_.empty()) return;
    list.insert(list.end(), arrivals_.begin(), arrivals_.end());
    arrivals_.clear();
}

void World::compact(std::vector<ScriptCall>& list, bool& dirty, std::int32_t SceneScript::*slot) {
    std::size_t out = 0;
    for (const ScriptCall& entry : list) {
        if (!entry.script) continue;
        entry.script->*slot = static_cast<std::int32_t>(out);
        list[out++] = entry;
    }
    list.resize(out);
    dirty = false;
}

void World::runStarts() {
    while (!startList_.empty()) {
        std::vector<SceneScript*> batch;
        batch.swap(startList_);
        for (SceneScript* s : batch) {
            if (!s) continue;
            s->startSlot_ = -1;
            if (!s->live_ || s->started_) continue;
            CASEWORK_ASSERT(s->created_ && !s->destroyed_); // onStart only after onCreate and onEnable
            s->started_ = true;
            s->onStart();
        }
    }
}

void World::runFixedStep() {
    runStarts();
    walkScripts(fixedList_, fixedDirty_);
    scheduler_->resumeAfterFixedStep();
}

void World::runDelayedCalls() {
    // Calls scheduled while these run wait for a later frame, even with a zero delay; one with a negative
    // delay sorts before older calls, so it is set aside and rejoins the queue afterwards.
    const std::uint64_t last = delayedOrder_;
    DelayedCall call;
    while (delayedCalls_.takeDue(time_, call)) {
        if (call.order > last) {
            delayedLater_.push_back(call);
            continue;
        }
        // A destroyed script's calls leave the heap before the script does (dropDestroyedCalls), and its
        // count mirrors the heap: a call here of a script counted as having none would run freed memory.
        CASEWORK_ASSERT(call.script->delayedCalls_ > 0 && !call.script->destroyed_);
        --call.script->delayedCalls_;
        if (observer_) observer_->delayedCall(*call.script, call.op->name, call.due, true);
        call.op->call(call.script, OpArg{});
    }
    for (const DelayedCall& waiting : delayedLater_)
        delayedCalls_.push(waiting);
    delayedLater_.clear();
}

void World::endOfFrame() {
    drainDestroyQueue();
    if (!pendingLoad_) return;
    const int index = *pendingLoad_;
    // Cleared before loading, so a load requested by scripts of the scene now being loaded
    // survives as a new request for the next end of frame.
    pendingLoad_.reset();
    std::string error;
    if (!performLoad(index, error)) log_.error(error);
}

void World::scheduleCall(SceneScript& script, const OpInfo& op, float seconds) {
    // The delay is in game time: at time 10 a delay of 0.5 is due at 10.5, and a time scale of 0
    // holds it back indefinitely.
    const double due = time_ + static_cast<double>(seconds);
    delayedCalls_.push({&script, &op, due, ++delayedOrder_});
    ++script.delayedCalls_;
    if (observer_) observer_->delayedCall(script, op.name, due, false);
}

// Lifecycle -----------------------------------------------------------------------------------------------

void World::refreshActivity(SceneObject& o) {
    // A pending destruction counts as inactive, which is how finalize gets the whole subtree
    // disabled through this same path.
    const bool should = o.activeSelf_ && !o.destroyPending_ && (!o.parent_ || o.parent_->activeInHierarchy_);
    // With no change here nothing below can change on this object's account, so the walk stops
    // early.
    if (should == o.activeInHierarchy_) return;
    o.activeInHierarchy_ = should;
    updateLive(o);
    if (o.live_) {
        // Goes by index and rereads the size, because callbacks may add components. They may also
        // switch this object again, so refreshScript looks at the current flags and not at
        // `should`.
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            if (c->type().kind != TypeKind::Script) continue;
            auto* s = static_cast<SceneScript*>(c);
            if (should && !s->created_) createScript(*s);
            refreshScript(*s);
            // Deactivating the object ends its scripts' tasks. Switching off only a script's own
            // `enabled_` goes through refreshScript and leaves them running.
            if (!o.activeInHierarchy_) scheduler_->stopAll(*s);
        }
    }
    // The children as they are now (scripts run below may re-parent), on a stack shared by the nested
    // calls so that switching a panel on or off allocates nothing once the stack has grown.
    const std::size_t base = activityStack_.size();
    for (auto& c : o.children())
        activityStack_.push_back(c.get());
    const std::size_t end = activityStack_.size();
    // A nested call pushes above `end` and shrinks back to it, so this range stays intact. With
    // three children pushed at 0 to 2, the first child's own children start at 3. A child that was
    // moved to another parent meanwhile is skipped.
    for (std::size_t i = base; i < end; ++i)
        if (SceneObject* c = activityStack_[i]; c->parent_ == &o) refreshActivity(*c);
    activityStack_.resize(base);
}

// Compares what the flags ask for with `live_` and acts only on a difference, so repeated calls do
// no harm and onEnable and onDisable alternate.
void World::refreshScript(SceneScript& s) {
    const SceneObject& o = s.object();
    const bool want = s.enabled_ && s.created_ && !s.destroyed_ && o.live_ && o.activeInHierarchy_;
    if (want && !s.live_)
        enableScript(s);
    else if (!want && s.live_)
        disableScript(s);
}

void World::createScript(SceneScript& s) {
    CASEWORK_ASSERT(!s.created_ && !s.destroyed_); // onCreate once, never after onDestroy
    s.created_ = true;
    s.onCreate();
}

void World::enableScript(SceneScript& s) {
    // Enabled after its onCreate, once: a second entry in a list would call it twice a frame.
    CASEWORK_ASSERT(s.created_ && !s.destroyed_ && !s.live_ && s.frameSlot_ < 0 && s.fixedSlot_ < 0);
    s.live_ = true;
    if (s.type().frameCall && s.frameSlot_ < 0) s.frameSlot_ = append(frameList_, s, s.type().frameCall);
    if (s.type().fixedStepCall && s.fixedSlot_ < 0)
        s.fixedSlot_ = append(fixedList_, s, s.type().fixedStepCall);
    if (!s.started_ && s.startSlot_ < 0) {
        s.startSlot_ = static_cast<std::int32_t>(startList_.size());
        startList_.push_back(&s);
    }
    s.onEnable();
}

std::int32_t World::append(std::vector<ScriptCall>& list, SceneScript& s, void (*call)(SceneScript*)) {
    if (&list != walked_) {
        list.push_back({&s, call});
        return static_cast<std::int32_t>(list.size() - 1);
    }
    arrivals_.push_back({&s, call});
    return static_cast<std::int32_t>(list.size() + arrivals_.size() - 1);
}

void World::vacate(std::vector<ScriptCall>& list, std::int32_t& slot, bool& dirty, const SceneScript& s) {
    const auto at = static_cast<std::size_t>(slot);
    ScriptCall& entry = at < list.size() ? list[at] : arrivals_[at - list.size()];
    CASEWORK_ASSERT(entry.script == &s && (at < list.size() || &list == walked_));
    entry = {nullptr, &skipVacant};
    slot = -1;
    dirty = true;
}

void World::disableScript(SceneScript& s) {
    CASEWORK_ASSERT(s.live_);
    s.live_ = false;
    if (s.frameSlot_ >= 0) vacate(frameList_, s.frameSlot_, frameDirty_, s);
    if (s.fixedSlot_ >= 0) vacate(fixedList_, s.fixedSlot_, fixedDirty_, s);
    s.onDisable();
}

void World::componentAdded(Component& c) {
    // False while a scene or copy is being built; startLifecycle then creates the script later.
    const bool live = c.object().live_ && c.object().activeInHierarchy_;
    updateLive(c, live);
    if (c.type().kind != TypeKind::Script || !live) return;
    auto& s = static_cast<SceneScript&>(c);
    createScript(s);
    // onCreate may have disabled the script or deactivated its object, so the flags are read again
    // before enabling.
    refreshScript(s);
}

void World::updateLive(SceneObject& o) {
    const bool live = o.live_ && o.activeInHierarchy_;
    for (auto& c : o.components_)
        updateLive(*c, live);
}

void World::updateLive(Component& c, bool live) {
    const int index = c.type().liveList;
    // A negative index marks a type that is not tracked. A component already in the wanted state
    // leaves the list and the version count untouched.
    if (index < 0 || live == (c.liveSlot_ >= 0)) return;
    ++liveVersion_;
    if (liveLists_.size() <= static_cast<std::size_t>(index))
        liveLists_.resize(static_cast<std::size_t>(index) + 1);
    std::vector<Component*>& list = liveLists_[static_cast<std::size_t>(index)];
    if (live) {
        c.liveSlot_ = static_cast<std::int32_t>(list.size());
        list.push_back(&c);
        return;
    }
    CASEWORK_ASSERT(static_cast<std::size_t>(c.liveSlot_) < list.size() &&
                    list[static_cast<std::size_t>(c.liveSlot_)] == &c);
    Component* last = list.back(); // the order carries no meaning: fill the hole with the last
    // Dropping A from [A, B, C] gives [C, B], with C's slot now 0. If the component is itself the
    // last entry it is written over itself, which is why its own slot is set to -1 only after
    // this.
    list[static_cast<std::size_t>(c.liveSlot_)] = last;
    last->liveSlot_ = c.liveSlot_;
    list.pop_back();
    c.liveSlot_ = -1;
}

// The result is the kept list itself, so activating or destroying objects changes it under a
// reader. A type that has had nothing listed yet may lie beyond the end of liveLists_ and gets the
// shared empty list.
const std::vector<Component*>& World::liveComponents(const TypeInfo& type) const {
    static const std::vector<Component*> none;
    const auto index = static_cast<std::size_t>(type.liveList);
    return type.liveList >= 0 && index < liveLists_.size() ? liveLists_[index] : none;
}

// Works in two passes: the whole subtree is marked live and listed before the first onCreate runs,
// so that callback can already find components further down the tree. In the second pass each
// script is created and enabled before the next one is looked at.
void World::startLifecycle(SceneObject& root) {
    forEachInTree(root, [this](SceneObject& o) {
        o.live_ = !o.template_;
        updateLive(o);
    });
    forEachInTree(root, [this](SceneObject& o) {
        if (!o.activeInHierarchy_ || !o.live_) return;
        for (std::size_t i = 0; i < o.components_.size(); ++i) {
            Component* c = o.components_[i].get();
            if (c->type().kind != TypeKind::Script || !o.activeInHierarchy_) continue;
            auto* s = static_cast<SceneScript*>(c);
            if (!s->created_) createScript(*s);
            refreshScript(*s);
        }
    });
}

void World::finalize(SceneObject& root) {
    // A batch may hold both a parent and its child; whichever comes second may already be
    // destroyed and is left alone.
    if (root.destroyed_) return;
    Ref<SceneObject> keep(&root);
    // Marks the whole subtree first, so refreshActivity sees it as inactive and a destroy() call
    // from a callback on one of these objects is ignored.
    forEachInTree(root, [](SceneObject& o) { o.destroyPending_ = true; });
    refreshActivity(root); // destruction disables first
    // Runs every onDestroy before the next pass marks anything destroyed, so a callback can still
    // use the rest of the subtree. A script that was never created gets no onDestroy.
    forEachInTree(root, [this](SceneObject& o) {
        for (auto& c : o.components_) {
            if (c->type().kind != TypeKind::Script) continue;
            auto* s = static_cast<SceneScript*>(c.get());
            if (s->live_) disableScript(*s); // an object already inactive has nothing live, but be sure
            scheduler_->stopAll(*s);
            if (s->created_ && !s->destroyed_) s->onDestroy();
            s->destroyed_ = true;
            // Stopped a second time for the tasks that onDestroy itself may have started.
            scheduler_->stopAll(*s);
        }
    });
    forEachInTree(root, [this](SceneObject& o) {
        for (auto& c : o.components_) {
            if (c->type().kind != TypeKind::Script) continue;
            auto* s = static_cast<SceneScript*>(c.get());
            // Only ever switched on here, so one script with waiting calls is enough to have the
            // queue filtered once after the whole batch.
            destroyedWithCalls_ = destroyedWithCalls_ || s->delayedCalls_ > 0;
            // A slot outside the list belongs to a batch of starts being run (a load from onStart).
            const auto slot = static_cast<std::size_t>(s->startSlot_);
            if (s->startSlot_ >= 0 && slot < startList_.size() && startList_[slot] == s)
                startList_[slot] = nullptr;
            s->startSlot_ = -1;
        }
        o.lastPath_ = o.path(); // still attached here: the full path
        ++objectsDestroyed_;
        o.destroyed_ = true;
        o.life_->kill();
    });
    // Leaves its list when the list is next read (dropDestroyedChildren, dropDestroyedRoots).
    if (root.parent_) {
        root.parent_->childrenStale_ = true;
        root.parent_ = nullptr;
    } else {
        rootsStale_ = true;
    }
    // Comes last, because clearing references earlier would leave the onDestroy callbacks above
    // with empty ones.
    forEachInTree(root, [this](SceneObject& o) { releaseReferences(o); });
}

void World::finalizeAll(const std::vector<Ref<SceneObject>>& batch) {
    for (const Ref<SceneObject>& r : batch)
        finalize(*r);
    dropDestroyedCalls();
}

void World::dropDestroyedCalls() {
    // Once for the whole batch, while its scripts still exist: the heap is filtered and rebuilt.
    if (!destroyedWithCalls_) return;
    destroyedWithCalls_ = false;
    delayedCalls_.dropIf([](const DelayedCall& d) { return d.script->destroyed_; });
}

void World::releaseReferences(SceneObject& o) {
    Releaser releaser;
    for (auto& c : o.components_) {
        c->type().visitRefs(c.get(), releaser);
        c->dropReferences();
    }
}

// Objects ------------------------------------------------------------------------------------------------

SceneObject& World::newObject(std::string name) {
    ++objectsCreated_;
    return *new SceneObject(*this, std::move(name));
}

std::vector<Ref<SceneObject>>& World::rootList(const SceneObject& o) {
    // Destroyed roots leave first, so a caller that works with positions in the list does not
    // count them.
    dropDestroyedRoots();
    if (o.template_) return templateRoots_;
    return o.persistent_ ? persistentRoots_ : sceneRoots_;
}

SceneObject& World::createObject(std::string name, SceneObject* parent) {
    SceneObject& o = newObject(std::move(name));
    // Objects made during a build stay out of the lifecycle until startLifecycle marks them live.
    o.live_ = !building_;
    if (parent) {
        o.template_ = parent->template_;
        o.live_ = o.live_ && !o.template_;
        o.parent_ = parent;
        parent->children_.push_back(Ref<SceneObject>(&o));
    } else {
        sceneRoots_.push_back(Ref<SceneObject>(&o));
    }
    refreshActivity(o);
    return o;
}

SceneObject& World::createTemplate(std::string name) {
    SceneObject& o = newObject(std::move(name));
    o.template_ = true;
    templateRoots_.push_back(Ref<SceneObject>(&o));
    refreshActivity(o);
    return o;
}

namespace {
// Copies depth first and records each object and component in `map`, which the remapping needs
// complete before it starts. The active flag is copied last, after the components and children are
// in place.
SceneObject* cloneTree(World& world, const SceneObject& src, SceneObject* parent,
                       std::unordered_map<const void*, void*>& map,
                       const std::function<SceneObject&(std::string, SceneObject*)>& create) {
    SceneObject& copy = create(src.name(), parent);
    map[&src] = &copy;
    copy.setTag(src.tag());
    copy.setLayer(src.layer());
    copy.setLocalPosition(src.localPosition());
    copy.setLocalRotation(src.localRotation());
    copy.setLocalScale(src.localScale());
    for (const auto& c : src.components()) {
        Component* added = copy.add(c->type());
        // A component that could not be added is left out of the map too, so references to it keep
        // pointing at the source.
        if (!added) continue;
        c->type().copyAuthored(added, c.get());
        map[c.get()] = added;
    }
    for (std::size_t i = 0; i < src.childCount(); ++i)
        cloneTree(world, *src.child(i), &copy, map, create);
    copy.setActive(src.activeSelf());
    return &copy;
}
} // namespace

SceneObject& World::instantiate(const SceneObject& source, SceneObject* parent) {
    Remapper remap;
    // Build the copy outside the lifecycle, remap it, place it, then let it live.
    const bool wasBuilding = building_;
    building_ = true;
    auto create = [this](std::string name, SceneObject* p) -> SceneObject& {
        SceneObject& o = createObject(std::move(name), p);
        o.template_ = false;
        o.live_ = false;
        return o;
    };
    // Built at the top level even when a parent is given; setParent moves it once the references
    // are remapped.
    SceneObject* copy = cloneTree(*this, source, nullptr, remap.map, create);
    building_ = wasBuilding;
    forEachInTree(*copy, [&remap](SceneObject& o) {
        for (auto& c : o.components())
            c->type().visitRefs(c.get(), remap);
    });
    if (parent) {
        copy->setParent(parent, false);
    } else {
        // With no parent, local values are world values, so the source's world placement is
        // written straight into them.
        copy->setLocalPosition(source.position());
        copy->setLocalRotation(source.rotation());
        copy->setLocalScale(source.lossyScale());
    }
    // Inside a scene build the start is left to performLoad, which runs it for the whole scene.
    if (!building_) startLifecycle(*copy);
    return *copy;
}

SceneObject& World::instantiate(const SceneObject& source, glm::vec3 position, glm::quat rotation) {
    const bool wasBuilding = building_;
    building_ = true; // place the copy before its scripts are created
    // With `building_` set, the inner call skips startLifecycle, so onCreate first runs with the
    // position and rotation given here.
    SceneObject& copy = instantiate(source, nullptr);
    building_ = wasBuilding;
    copy.setLocalPosition(position);
    copy.setLocalRotation(rotation);
    if (!building_) startLifecycle(copy);
    return copy;
}

void World::destroy(SceneObject& object) {
    // Only the object itself is marked, not its children, so a child may be queued as well;
    // finalize skips it if its parent went first.
    if (object.destroyPending_ || object.destroyed_) return;
    object.destroyPending_ = true;
    ++liveVersion_; // a component being destroyed is no longer a choice
    pendingDestroy_.push_back(Ref<SceneObject>(&object));
}

void World::keepAcrossLoads(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_)
        root = root->parent_;
    // Templates have their own list and are never moved to the persistent one.
    if (root->persistent_ || root->template_) return;
    ++liveVersion_; // persistent roots come first in hierarchy order
    // Carries the reference over while the root is in neither list.
    Ref<SceneObject> keep(root);
    dropDestroyedRoots();
    sceneRoots_.erase(std::remove(sceneRoots_.begin(), sceneRoots_.end(), keep), sceneRoots_.end());
    root->persistent_ = true;
    persistentRoots_.push_back(keep);
}

void World::dropDestroyedRoots() const {
    if (!rootsStale_) return;
    rootsStale_ = false;
    for (auto* list : {&sceneRoots_, &persistentRoots_, &templateRoots_})
        std::erase_if(*list, [](const Ref<SceneObject>& r) { return r->destroyed_; });
}

World::Roots World::roots() const {
    dropDestroyedRoots();
    return Roots(persistentRoots_, sceneRoots_);
}

std::vector<SceneObject*> World::findWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    forEachRoot([&](SceneObject& root) {
        forEachInTree(root, [&](SceneObject& o) {
            // A requested destruction does not hide an object by itself: destroy() leaves it
            // active and findable until finalize runs.
            if (o.activeInHierarchy() && !o.destroyed() && o.tag() == tag) out.push_back(&o);
        });
    });
    return out;
}

SceneObject* World::findByPath(std::string_view path) const {
    // Segments are names; "name[k]" picks the k-th (from 0) of several siblings with that name. Walks the
    // lists in place: a wait that looks an object up before every frame allocates nothing.
    auto match = [](const auto& candidates, std::string_view segment) -> SceneObject* {
        std::string_view name = segment;
        int wanted = 0;
        if (auto open = segment.rfind('['); open != std::string_view::npos && segment.back() == ']') {
            name = segment.substr(0, open);
            const std::string_view index = segment.substr(open + 1, segment.size() - open - 2);
            if (std::from_chars(index.data(), index.data() + index.size(), wanted).ec != std::errc())
                wanted = 0;
        }
        for (const auto& candidate : candidates) {
            SceneObject* c = &*candidate;
            if (c->name() == name && wanted-- == 0) return c;
        }
        return nullptr;
    };
    if (path.empty()) return nullptr;
    auto next = [&path] {
        const auto slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        return segment;
    };
    SceneObject* found = match(roots(), next());
    while (found && !path.empty()) {
        const std::string_view segment = next();
        found = match(found->children(), segment);
    }
    return found;
}

// Scenes ---------------------------------------------------------------------------------------------------

void World::setSceneList(std::vector<std::string> names, SceneBuilder builder) {
    sceneNames_ = std::move(names);
    sceneBuilder_ = std::move(builder);
}

void World::loadScene(std::string_view name) {
    for (std::size_t i = 0; i < sceneNames_.size(); ++i)
        if (sceneNames_[i] == name) {
            // The last valid request of a frame wins. If a name is listed twice, the first entry
            // is loaded.
            pendingLoad_ = static_cast<int>(i);
            return;
        }
    log_.error(fmt::format("Scene \"{}\" cannot be loaded: it is not in the game's list of scenes; add it to "
                           "the manifest's \"scenes\" or fix the name",
                           name));
}

void World::loadScene(int buildIndex) {
    if (buildIndex < 0 || buildIndex >= static_cast<int>(sceneNames_.size())) {
        log_.error(fmt::format(
            "Scene with build index {} cannot be loaded: the game has {} scenes (indexes 0 to {})",
            buildIndex, sceneNames_.size(), static_cast<int>(sceneNames_.size()) - 1));
        return;
    }
    pendingLoad_ = buildIndex;
}

bool World::loadSceneNow(int buildIndex, std::string& error) {
    // Leaves pendingLoad_ alone, so a load requested earlier still takes place at the next end of
    // frame.
    return performLoad(buildIndex, error);
}

void World::unloadScene() {
    dropDestroyedRoots();
    // Copied, since callbacks may add roots or have the list compacted during the walk. Persistent
    // roots are not part of the batch and stay.
    const auto scene = sceneRoots_;
    finalizeAll(scene);
    const auto templates = templateRoots_;
    finalizeAll(templates);
    drainDestroyQueue();
    // Wholesale: the lists lose the scene at once, and the starts it never ran leave no holes behind for
    // scenes loaded without a frame between them.
    dropDestroyedRoots();
    dropEmptyStarts();
}

void World::dropEmptyStarts() {
    std::size_t out = 0;
    for (SceneScript* s : startList_) {
        if (!s) continue;
        // Scripts of persistent objects may still be waiting here. Their slots must follow them,
        // because finalize finds a waiting start by its slot.
        s->startSlot_ = static_cast<std::int32_t>(out);
        startList_[out++] = s;
    }
    startList_.resize(out);
}

void World::drainDestroyQueue() {
    // Destructions asked for by onDestroy calls of this batch go to the next batch.
    std::vector<Ref<SceneObject>> batch;
    while (!pendingDestroy_.empty()) {
        // If A's onDestroy destroys B, B lands in the emptied queue and the loop takes another
        // turn, until a batch asks for nothing more.
        batch.swap(pendingDestroy_);
        finalizeAll(batch);
        batch.clear();
    }
}

bool World::performLoad(int index, std::string& error) {
    // Checked before anything is unloaded, so a bad index or a missing builder leaves the running
    // scene untouched.
    if (index < 0 || index >= static_cast<int>(sceneNames_.size()) || !sceneBuilder_) {
        error = fmt::format("Scene with build index {} cannot be loaded: the game has {} scenes", index,
                            sceneNames_.size());
        return false;
    }
    unloadScene();
    activeSceneName_ = sceneNames_[static_cast<std::size_t>(index)];
    activeSceneIndex_ = index;
    // Keeps each new object out of the lifecycle until the whole scene exists, so an onCreate can
    // find objects that were built after its own.
    building_ = true;
    const bool ok = sceneBuilder_(*this, index, error);
    building_ = false;
    if (!ok) {
        // Removes what a failed builder had already made; none of it was started by this load.
        unloadScene();
        return false;
    }
    if (observer_) observer_->sceneLoaded(activeSceneName_, activeSceneIndex_);
    // Walks a copy, because starting one root may create, destroy or keep others. Copies
    // instantiated by these scripts start on their own, as `building_` is false again.
    for (auto roots = sceneRoots_; auto& r : roots)
        if (!r->destroyed_) startLifecycle(*r);
    return true;
}

} // namespace casework
