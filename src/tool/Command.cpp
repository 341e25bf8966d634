#include "tool/Command.h"

#include <algorithm>
#include <utility>

namespace casework {

namespace {

struct Registered {
    CommandOrder order;
    CommandRegistration::Factory make;
};

// A function-local static: registrations run during static initialisation, in no set order between files.
std::vector<Registered>& registry() {
    static std::vector<Registered> commands;
    return commands;
}

} // namespace

CommandRegistration::CommandRegistration(CommandOrder order, Factory make) {
    registry().push_back({order, make});
}

std::vector<std::unique_ptr<Command>> makeCommands() {
    std::vector<Registered> sorted = registry();
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Registered& a, const Registered& b) { return a.order < b.order; });
    std::vector<std::unique_ptr<Command>> commands;
    commands.reserve(sorted.size());
    for (const Registered& r : sorted)
        commands.push_back(r.make());
    return commands;
}

} // namespace casework
