/*
 * Keeps the registered verbs in one list that add fills, find searches and all copies out in
 * sorted order.
 */
#include "casework/host/TimelineActions.h"

#include <algorithm>
#include <memory>

namespace casework {
namespace {
std::vector<std::unique_ptr<TimelineActions::Action>>& registry() {
    // Built on first use, so registrations from other files' static initialisers work in whatever
    // order they run.
    static std::vector<std::unique_ptr<TimelineActions::Action>> actions;
    return actions;
}
} // namespace

bool TimelineActions::add(std::string verb, std::string usage, Parser parse) {
    if (find(verb)) return false;
    // Each action has its own allocation, so pointers given out by find and all survive growth of
    // the list.
    registry().push_back(
        std::make_unique<Action>(Action{std::move(verb), std::move(usage), std::move(parse)}));
    return true;
}

const TimelineActions::Action* TimelineActions::find(std::string_view verb) {
    for (const auto& a : registry())
        if (a->verb == verb) return a.get();
    return nullptr;
}

std::vector<const TimelineActions::Action*> TimelineActions::all() {
    std::vector<const Action*> out;
    for (const auto& a : registry())
        out.push_back(a.get());
    std::sort(out.begin(), out.end(), [](const Action* a, const Action* b) { return a->verb < b->verb; });
    return out;
}

} // namespace casework
