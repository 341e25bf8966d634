#pragma once
// How a class declares itself to the type registry.
//
//   // Timer.h
//   class Timer : public SceneScript {
//       CASEWORK_TYPE(Timer, SceneScript)
//   public:
//       float TimeWait = 0.0f;     // the initial value of a field left out of a scene file
//       CallbackList OnEndTimer;
//       float Wait = 0.0f;         // runtime state: shown by the inspector, never read from files
//       void Restart();            // an operation: callback lists and timelines may call it
//       static void describe(TypeBuilder<Timer>& t);
//   };
//
//   // Timer.cpp
//   CASEWORK_REGISTER(Timer)
//   void Timer::describe(TypeBuilder<Timer>& t) {
//       t.summary("Fires a callback list once, a set time after its first frame.");
//       t.authored("TimeWait", &Timer::TimeWait, "seconds from the first frame to the callbacks")
//           .authored("OnEndTimer", &Timer::OnEndTimer, "called once when the wait is over");
//       t.runtime("Wait", &Timer::Wait);
//       t.operation("Restart", &Timer::Restart);          // zero or one argument
//   }
//
// What the class is to the story's tools (its texts to translate, the outcomes it reports, whether it is a
// mini-game and how to win it) is declared here too: see StoryTraits.h.
//
// Every authored field carries one short line saying what it means to a writer, with its unit where it has
// one ("seconds", "pixels", "16-bit units per second"); `casework schema` shows it as the field's
// "description" and docs/scripts.md as its Meaning, and a test fails on an authored field without one.
// Every registered class must define its own `describe` (even an empty one). Operation arguments may be
// bool, int, float, std::string (or const std::string&), Ref<SceneObject>, Ref<SomeComponent> or a
// const pointer to an asset type.

#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/StaticRegistration.h"
#include "casework/engine/core/TypeDecl.h"

#include <type_traits>

namespace casework {

template <class A>
struct ArgTraits;

template <>
struct ArgTraits<bool> {
    static ArgType type() { return {ArgKind::Bool}; }
    static bool get(const OpArg& a) { return std::get<bool>(a); }
};
template <>
struct ArgTraits<int> {
    static ArgType type() { return {ArgKind::Int}; }
    static int get(const OpArg& a) { return std::get<int>(a); }
};
template <>
struct ArgTraits<float> {
    static ArgType type() { return {ArgKind::Float}; }
    static float get(const OpArg& a) { return std::get<float>(a); }
};
template <>
struct ArgTraits<std::string> {
    static ArgType type() { return {ArgKind::String}; }
    static const std::string& get(const OpArg& a) { return std::get<std::string>(a); }
};
template <>
struct ArgTraits<Ref<SceneObject>> {
    static ArgType type() { return {ArgKind::Object}; }
    static const Ref<SceneObject>& get(const OpArg& a) { return std::get<Ref<SceneObject>>(a); }
};
template <class T>
struct ArgTraits<Ref<T>> {
    static ArgType type() { return {ArgKind::Component, &T::staticType()}; }
    static Ref<T> get(const OpArg& a) { return std::get<Ref<Component>>(a).template as<T>(); }
};
template <class A>
requires std::is_base_of_v<Asset, A>
struct ArgTraits<const A*> {
    static ArgType type() { return {ArgKind::Asset, &A::staticType()}; }
    static const A* get(const OpArg& a) { return dynamic_cast<const A*>(std::get<const Asset*>(a)); }
};

template <class T>
class TypeBuilder : public FieldListBuilder<T> {
public:
    explicit TypeBuilder(TypeInfo& info) : FieldListBuilder<T>(info.fields), info_(info) {}

    /// One line describing the class, shown in the schema.
    TypeBuilder& summary(std::string text) {
        info_.summary = std::move(text);
        return *this;
    }
    /// Asks every world to keep a list of this type's live instances (and its subclasses'): components on
    /// live objects active in the hierarchy (World::liveComponents). For types looked up every frame
    /// (cameras), so that finding them needs no walk over the scene.
    TypeBuilder& trackLive() {
        if (info_.liveList < 0) info_.liveList = TypeRegistry::instance().addLiveList();
        return *this;
    }
    /// Texts of this class that translators translate (StoryTraits.h): line ids, translation tables and
    /// `play --locale` read them through this.
    TypeBuilder& texts(TextGroups groups) {
        info_.story.texts.push_back(std::move(groups));
        return *this;
    }
    /// Outcomes the script reports as reached when it ends one way (`reached([] { return kWon; })`), written
    /// once as constants beside the code that reports them; coverage and the graph list them.
    TypeBuilder& outcomes(std::initializer_list<const char*> names) {
        for (const char* name : names)
            info_.story.outcomes.emplace_back(name);
        return *this;
    }
    /// Lists the other story items an instance can reach (scenario entries, dialogues, a wrong pick of each
    /// frame...), each as the script reports it when it is played.
    TypeBuilder& reachable(std::function<void(const T&, std::vector<ReachableItem>&)> list) {
        info_.story.items = [list = std::move(list)](const Component& c, std::vector<ReachableItem>& out) {
            list(static_cast<const T&>(c), out);
        };
        return *this;
    }
    /// Lists the scenes an instance's routing may send the game to from its scene, with why a route is
    /// never taken where none is (StoryTraits.h: RouteOut); coverage and the explorer list them.
    TypeBuilder& routes(std::function<void(const T&, std::vector<RouteOut>&)> list) {
        info_.story.routes = [list = std::move(list)](const Component& c, std::vector<RouteOut>& out) {
            list(static_cast<const T&>(c), out);
        };
        return *this;
    }
    /// Marks the callback list `field` as run only past a threshold of play, `gate` ("an affection level"):
    /// what the explorer says an item only it leads to is behind.
    TypeBuilder& gated(std::string field, std::string gate) {
        info_.story.gated.push_back({std::move(field), std::move(gate)});
        return *this;
    }
    /// Lists the lines of an instance that voice actors record, for voice scripts.
    TypeBuilder&
    voiced(std::function<void(const T&, const WorldSettings&, float, std::vector<VoicedLine>&)> list) {
        info_.story.voiced = [list = std::move(list)](const Component& c, const WorldSettings& world,
                                                      float frameTime, std::vector<VoicedLine>& out) {
            list(static_cast<const T&>(c), world, frameTime, out);
        };
        return *this;
    }
    /// Marks the class as a mini-game taking the PlayWays `ways`, with the explorer's `solve` for it (empty:
    /// none). `timed`: the solver is asked every frame, not only after a player's reaction time. A mini-game
    /// is tracked live (trackLive): the explorer's bot looks for an open one before every frame.
    TypeBuilder& miniGame(unsigned ways, std::function<void(const T&, AutoPlayer&)> solve = {},
                          bool timed = false) {
        static_assert(std::is_base_of_v<SceneScript, T>, "a mini-game is a script");
        MiniGameTraits traits{ways, {}, timed};
        if (solve)
            traits.solver = [solve = std::move(solve)](const SceneScript& game, AutoPlayer& player) {
                solve(static_cast<const T&>(game), player);
            };
        info_.story.miniGame = std::move(traits);
        return trackLive();
    }
    /// An operation without argument, callable from callback lists and delayed calls.
    template <class C>
    TypeBuilder& operation(std::string name, void (C::*method)()) {
        info_.operations.push_back({std::move(name), {}, [method](void* target, const OpArg&) {
                                        (static_cast<T*>(target)->*method)();
                                    }});
        return *this;
    }
    /// An operation with one argument.
    template <class C, class A>
    TypeBuilder& operation(std::string name, void (C::*method)(A)) {
        using Arg = std::remove_cvref_t<A>;
        using Traits = ArgTraits<std::conditional_t<std::is_same_v<Arg, std::string_view>, std::string, Arg>>;
        info_.operations.push_back(
            {std::move(name), Traits::type(), [method](void* target, const OpArg& arg) {
                 (static_cast<T*>(target)->*method)(Traits::get(arg));
             }});
        return *this;
    }

private:
    TypeInfo& info_;
};

namespace detail {
template <class T>
void fillType(TypeInfo& info) {
    if constexpr (!std::is_void_v<typename T::Base>) {
        info.base = &T::Base::staticType();
        info.liveList = info.base->liveList; // a subclass is listed with its tracked base
    }
    if constexpr (std::is_base_of_v<SceneScript, T>) {
        info.kind = TypeKind::Script;
        if constexpr (!std::is_same_v<decltype(&T::onFrame), decltype(&SceneScript::onFrame)>)
            info.frameCall = [](SceneScript* s) { static_cast<T*>(s)->T::onFrame(); };
        if constexpr (!std::is_same_v<decltype(&T::onFixedStep), decltype(&SceneScript::onFixedStep)>)
            info.fixedStepCall = [](SceneScript* s) { static_cast<T*>(s)->T::onFixedStep(); };
    } else if constexpr (std::is_base_of_v<Asset, T>) {
        info.kind = TypeKind::Asset;
    }
    if constexpr (!std::is_abstract_v<T> && std::is_default_constructible_v<T>) {
        if constexpr (std::is_base_of_v<Asset, T>) {
            info.createAsset = [&info] {
                auto a = std::make_unique<T>();
                a->assetType = &info;
                return std::unique_ptr<Asset>(std::move(a));
            };
        } else {
            info.createComponent = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
        }
    }
    TypeBuilder<T> builder(info);
    T::describe(builder);
}
} // namespace detail

template <class T>
const TypeInfo& defineType(const char* name) {
    TypeInfo& info = TypeRegistry::instance().add(name);
    detail::fillType<T>(info);
    return info;
}

} // namespace casework

#define CASEWORK_CONCAT_INNER(a, b) a##b
#define CASEWORK_CONCAT(a, b) CASEWORK_CONCAT_INNER(a, b)

/// Registers a class declared with CASEWORK_TYPE; put it in the class's .cpp file, in the class's namespace.
#define CASEWORK_REGISTER(Class) CASEWORK_REGISTER_AS(Class, #Class)

/// Registers a class under a name of its own, for a class whose name in scene files differs from its C++
/// name (a name the files have always spelled with a letter that C++ code should not carry).
/// The type is defined when a registry is first used (StaticRegistration), in the order of the files'
/// initializers, or earlier where a registration before it names it.
#define CASEWORK_REGISTER_AS(Class, Name)                                                                    \
    const ::casework::TypeInfo& Class::staticType() {                                                        \
        ::casework::StaticRegistration::runPending();                                                        \
        static const ::casework::TypeInfo& type = ::casework::defineType<Class>(Name);                       \
        return type;                                                                                         \
    }                                                                                                        \
    namespace {                                                                                              \
    const ::casework::StaticRegistration CASEWORK_CONCAT(registered_,                                        \
                                                         __LINE__)([] { (void)Class::staticType(); });       \
    }
