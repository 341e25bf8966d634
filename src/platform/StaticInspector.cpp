/*
 * Keeps a table of named describer functions and runs them only when asked, so the output shows
 * the statics as they are at that moment.
 */
#include "platform/StaticInspector.h"

#include <map>

namespace casework {
namespace {
std::map<std::string, StaticInspector::Describe>& describers() {
    // Built on first use, so registrations from other source files' static initialisers work in
    // whatever order they run.
    static std::map<std::string, StaticInspector::Describe> all;
    return all;
}
} // namespace

bool StaticInspector::add(std::string name, Describe describe) {
    return describers().emplace(std::move(name), std::move(describe)).second;
}

std::vector<std::pair<std::string, Json>> StaticInspector::describeAll() {
    std::vector<std::pair<std::string, Json>> out;
    for (const auto& [name, describe] : describers())
        out.emplace_back(name, describe());
    return out;
}

} // namespace casework
