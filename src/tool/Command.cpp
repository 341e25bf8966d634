/*
 * Collects the tool's commands while statics are initialised and later builds instances of them in
 * CommandOrder. The constructors append to one shared list, readers work on a sorted copy of it,
 * and commandsFor picks by the first word of the command line.
 */
#include "tool/Command.h"

#include <algorithm>
#include <utility>

namespace casework {

namespace {

struct Registered {
    CommandOrder order;
    const char* name; // null: defined for every command line
    CommandRegistration::Factory make;
};

// A function-local static: registrations run during static initialisation, in no set order between files.
std::vector<Registered>& registry() {
    static std::vector<Registered> commands;
    return commands;
}

std::vector<Registered> sorted() {
    std::vector<Registered> out = registry();
    // Stable, so commands of equal order keep their registration order.
    std::stable_sort(out.begin(), out.end(),
                     [](const Registered& a, const Registered& b) { return a.order < b.order; });
    return out;
}

} // namespace

CommandRegistration::CommandRegistration(CommandOrder order, const char* name, Factory make) {
    // Only the pointer is kept, so `name` must live as long as the registry; a string literal
    // does.
    registry().push_back({order, name, make});
}

CommandRegistration::CommandRegistration(CommandOrder order, Factory make)
    : CommandRegistration(order, nullptr, make) {}

std::vector<std::unique_ptr<Command>> makeCommands() {
    return commandsFor({});
}

std::vector<const char*> commandNames() {
    std::vector<const char*> names;
    for (const Registered& r : sorted())
        names.push_back(r.name);
    return names;
}

std::vector<std::unique_ptr<Command>> commandsFor(std::string_view first) {
    const std::vector<Registered> all = sorted();
    // The null test must come first: a nameless entry cannot be compared as text.
    const bool named =
        std::any_of(all.begin(), all.end(), [&](const Registered& r) { return r.name && r.name == first; });
    std::vector<std::unique_ptr<Command>> commands;
    if (first == "--version") return commands;
    // `lint` makes the lint command plus the nameless ones; a mistyped `lnt` leaves `named` false
    // and makes them all.
    for (const Registered& r : all)
        if (!named || !r.name || r.name == first) commands.push_back(r.make());
    return commands;
}

} // namespace casework
