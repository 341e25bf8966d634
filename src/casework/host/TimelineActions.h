#pragma once
// TimelineActions: the verbs of the player's input timeline that code outside the player provides (for
// example "ads" and "social" for the simulated services). A verb is the first word of a timeline line;
// the player calls the handler before the frame that the line names, with the words after the verb.
//
//   // in a .cpp of the services library, at namespace scope:
//   const bool registered = (TimelineActions::add("ads", "ads loaded|failed|reward|close", [](World& w,
//       const std::vector<std::string>& args) -> std::string { ...; return {}; }), true);
//
// Registration happens during static initialisation; the player looks verbs up only after main starts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

class World;

class TimelineActions {
public:
    /// Runs the action; returns an empty string when done, else a message that the player writes to the
    /// transcript as a "timeline" line (the run goes on).
    using Handler = std::function<std::string(World& world, const std::vector<std::string>& args)>;
    /// Checks the arguments when the timeline is read, before playing; returns an empty string when they
    /// are acceptable, else a message (the player then refuses the timeline). May be empty.
    using Checker = std::function<std::string(const std::vector<std::string>& args)>;

    struct Action {
        std::string verb;
        std::string usage; ///< one line, shown in messages and `casework play --help`
        Handler run;
        Checker check;
    };

    /// Adds a verb. A verb that is already registered keeps its first handler (the second is ignored and
    /// add returns false).
    static bool add(std::string verb, std::string usage, Handler run, Checker check = {});
    /// The action of a verb, or null.
    static const Action* find(std::string_view verb);
    /// Every registered action, sorted by verb.
    static std::vector<const Action*> all();
};

} // namespace casework
