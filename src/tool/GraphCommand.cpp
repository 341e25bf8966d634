// `casework graph`: a game's story as a Mermaid or Graphviz graph.
#include "tool/Command.h"
#include "tool/StoryGraph.h"

#include <CLI/CLI.hpp>

namespace casework {

namespace {

// Binds the options of the graph subcommand to members in define, then hands them to graphCommand
// in run. CLI11 writes through references to those members while parsing, so the object has to
// outlive the parse.
class GraphCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "graph",
            "Print GAME's story as a graph: scenarios and their entries, dialogues and their answers, "
            "branches and routes between scenes (Mermaid, or Graphviz dot).");
        cmd->add_option("GAME", options_.game, "the game's manifest")->required();
        cmd->add_option("--scene", options_.scene, "only this scene (and the routes that leave it)");
        cmd->add_option("--format", format_, "mermaid (default) or dot")
            ->check(CLI::IsMember({"mermaid", "dot"}));
        cmd->add_option(
            "--coverage", options_.coverage,
            "coverage files of runs (play --coverage): what none reached is drawn dashed and grey");
        return cmd;
    }

    int run() override {
        // The check on --format admits mermaid or dot and the default is mermaid, so a value other
        // than dot means Mermaid.
        options_.dot = format_ == "dot";
        return graphCommand(options_);
    }

private:
    GraphOptions options_;
    std::string format_ = "mermaid";
};

// The factory returns the base pointer, and the object it makes owns the members that define
// binds.
const CommandRegistration kGraph{kOrderGraph, "graph",
                                 [] { return std::unique_ptr<Command>(new GraphCommand); }};

} // namespace

} // namespace casework
