/*
 * Keeps the program-wide resets and declared statics. Each declare adds one entry for its whole
 * class, so fields chained on afterwards are reset at that class's place in the list.
 */
#include "casework/engine/core/StaticState.h"

#include <memory>

namespace casework {
namespace {
// One list for both kinds, so that resets run in the order the classes registered, as they always have.
std::vector<std::function<void()>>& resets() {
    static std::vector<std::function<void()>> list;
    return list;
}

// Held by pointer so that each Statics keeps its address while the list grows: the lambdas in
// declare and inspected refer to it.
std::vector<std::unique_ptr<StaticState::Statics>>& declared() {
    static std::vector<std::unique_ptr<StaticState::Statics>> list;
    return list;
}
} // namespace

void StaticState::add(Reset reset) {
    resets().emplace_back(reset);
}

StaticState::Statics& StaticState::declare(std::string owner) {
    Statics& statics = *declared().emplace_back(std::make_unique<Statics>(std::move(owner)));
    resets().emplace_back([&statics] { statics.reset(); });
    return statics;
}

void StaticState::resetAll() {
    for (const auto& r : resets())
        r();
}

void StaticState::Statics::reset() const {
    for (const auto& r : resets_)
        r();
}

Json StaticState::Statics::describe() const {
    Json out = Json::object();
    for (const auto& [name, show] : show_)
        out[name] = show();
    return out;
}

// Runs after each shown value, but registers once; describe reads show_ when called, so values
// declared later still appear.
StaticState::Statics& StaticState::Statics::inspected() {
    if (!registered_) registered_ = StaticInspector::add(owner_, [this] { return describe(); });
    return *this;
}

} // namespace casework
