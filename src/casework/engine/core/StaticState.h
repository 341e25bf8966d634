#pragma once
// Static state of script classes (singletons, carried values) lives for a whole program run. Creating a
// World puts every static back to its start value, so that every World starts like a fresh program (tests
// rely on that), and the player's `dump statics` shows them (StaticInspector).
//
// A class declares each of its statics once, in its .cpp after their definitions, with the start value
// and whether an inspector shows it; the declaration sets the start value at once, again at every
// resetAll, and registers the inspector entry in the order declared:
//
//   float MyTimer::Timer; // start value: the declaration below
//   bool MyTimer::Finished;
//   namespace {
//   [[maybe_unused]] const StaticState::Statics& statics = StaticState::declare("MyTimer")
//       .value("Timer", MyTimer::Timer, 0.0f)
//       .value("Finished", MyTimer::Finished, false);
//   } // namespace
//
// Shown values are written as an inspector writes them: a float through codec::number, a Ref through
// StaticInspector::reference, an absent optional as null; `value(name, field, start, show)` takes its own
// writer. Listeners kept in a static Signal are let go with `cleared(field)` (not shown).

#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/StaticInspector.h"

#include <functional>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace casework {

class StaticState {
public:
    class Statics;

    /// A reset run by every resetAll, for state that is not a class's declared static (a cache).
    using Reset = void (*)();
    static void add(Reset reset);
    /// The statics of `owner` (a class name, as the inspector shows it), declared one by one on the result.
    /// The result lives for the whole program.
    static Statics& declare(std::string owner);
    /// Puts every declared static back to its start value and runs every added reset, in registration
    /// order.
    static void resetAll();

    class Statics {
    public:
        explicit Statics(std::string owner) : owner_(std::move(owner)) {}
        Statics(const Statics&) = delete;
        Statics& operator=(const Statics&) = delete;

        /// `field` starts (now and at every reset) as `start` and is shown under `name`.
        template <class T, class Start>
        Statics& value(const char* name, T& field, Start start) {
            return value(name, field, std::move(start), [](const T& v) { return shown(v); });
        }
        /// As above, written for the inspector by `show(field)`.
        template <class T, class Start, class Show>
        Statics& value(const char* name, T& field, Start start, Show show) {
            field = start;
            resets_.emplace_back([&field, start] { field = start; });
            show_.emplace_back(name, [&field, show] { return Json(show(field)); });
            return inspected();
        }
        /// `field` (a Signal or a container) is emptied at every reset; not shown.
        template <class T>
        Statics& cleared(T& field) {
            resets_.emplace_back([&field] { field.clear(); });
            return *this;
        }

        void reset() const;
        Json describe() const;

    private:
        template <class T>
        static Json shown(const T& v) {
            if constexpr (std::is_base_of_v<RefBase, T>)
                return StaticInspector::reference(v);
            else if constexpr (std::is_same_v<T, float>)
                return codec::number(v);
            else if constexpr (std::is_same_v<T, std::optional<std::string>>)
                return v ? Json(*v) : Json();
            else
                return Json(v);
        }
        Statics& inspected();

        std::string owner_;
        bool registered_ = false;
        std::vector<std::function<void()>> resets_;
        std::vector<std::pair<std::string, std::function<Json()>>> show_;
    };
};

} // namespace casework

#define CASEWORK_STATIC_RESET_CONCAT_INNER(a, b) a##b
#define CASEWORK_STATIC_RESET_CONCAT(a, b) CASEWORK_STATIC_RESET_CONCAT_INNER(a, b)
/// Registers a reset function for state that is not a declared static (in a .cpp file, inside namespace
/// casework).
#define CASEWORK_STATIC_RESET(fn)                                                                            \
    namespace {                                                                                              \
    [[maybe_unused]] const bool                                                                              \
        CASEWORK_STATIC_RESET_CONCAT(staticReset_, __LINE__) = (::casework::StaticState::add(fn), true);     \
    }
