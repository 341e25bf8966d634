#pragma once
// TimelineActions: every verb of a host's input timeline, built-in or not. A verb is the first word of a
// timeline line; its parser reads the words after it once, when the timeline is read, and either refuses
// them (the host then refuses the timeline, naming the line) or returns the prepared action that the host
// runs before the frame the line names. Code that provides a verb registers it at namespace scope:
//
//   // in a .cpp of the host library, at namespace scope:
//   const bool registered = TimelineActions::add("social", "social hide | show | initfail",
//       [](const TimelineArgs& a, TimelineRun& run) -> std::string {
//           if (a.words.size() != 1 || a.words[0] != "hide") return "expected social hide";
//           run = [](TimelineContext& cx) { hide(cx.world); return ActionOutcome::done(); };
//           return {};
//       });
//
// Registration happens during static initialisation; hosts look verbs up only after main starts.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace casework {

class World;
class FingerTracker;
class TranscriptSink;

/// What a prepared action works on when it runs. Owned by the host for the whole run.
struct TimelineContext {
    World& world;
    FingerTracker& fingers;               ///< the fingers on the simulated screen
    TranscriptSink* transcript = nullptr; ///< where an action records what it shows (null: nowhere)
    bool quit = false;                    ///< set by an action to end the run before the coming frame
    /// Set by the host before each run of an action: true the first time, false when it runs again after
    /// waiting, so an action that waits knows when to start watching (the same prepared action may be
    /// played by several runs one after another).
    bool firstRun = true;
};

/// The result of running a prepared action once.
struct ActionOutcome {
    enum class Kind {
        Done,    ///< finished; the next action may run
        Problem, ///< could not do it: `message` becomes a "timeline" transcript line and the run goes on
        Waiting, ///< not yet: the host runs it again before the next frame, and later actions wait for it
        Failed,  ///< the run fails: it ends at once, `message` says why, and the host exits with 1
    };
    Kind kind = Kind::Done;
    std::string message;

    static ActionOutcome done() { return {}; }
    static ActionOutcome problem(std::string why) { return {Kind::Problem, std::move(why)}; }
    static ActionOutcome waiting() { return {Kind::Waiting, {}}; }
    static ActionOutcome failed(std::string why) { return {Kind::Failed, std::move(why)}; }
};

/// What a verb's parser is given: the words after the verb, and the same text as written (object paths
/// may hold spaces, so a verb that takes a path reads `rest`).
struct TimelineArgs {
    std::vector<std::string> words;
    std::string rest;
};

/// A prepared action: the parsed arguments bound in, run when its frame comes.
using TimelineRun = std::function<ActionOutcome(TimelineContext&)>;

class TimelineActions {
public:
    /// Reads the arguments once: returns an empty string and sets `run` when they are acceptable, else a
    /// message naming what is wrong (the host adds the line and the usage).
    using Parser = std::function<std::string(const TimelineArgs& args, TimelineRun& run)>;

    struct Action {
        std::string verb;
        std::string usage; ///< one line, shown in messages and `casework play --help`
        Parser parse;
    };

    /// Adds a verb. A verb that is already registered keeps its first parser (the second is ignored and
    /// add returns false).
    static bool add(std::string verb, std::string usage, Parser parse);
    /// The action of a verb, or null.
    static const Action* find(std::string_view verb);
    /// Every registered action, sorted by verb.
    static std::vector<const Action*> all();
};

} // namespace casework
