#pragma once
// StoryGraph: a game's story as a graph, for `casework graph`: per scene its scenarios, their entries
// (with the step each waits for) chained by next ids, the dialogues that entries and dialogues start,
// each answer as an edge to the dialogue it leads to (with its affection, and whether it needs an ad or
// waits for a gate), branches to other scenarios, and the routes between scenes. Given coverage, what no
// run reached is marked.
//
//   casework graph examples/demo/game.json --scene Level1 --format mermaid

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace casework {

class Game;
struct CoverageRuns;

struct StoryGraph {
    struct Node {
        std::string id;    ///< "n12": stable for one game
        std::string label; ///< "entry \"walk\"\nMoveManager"
        std::string scene;
        bool unreached = false;
        /// What the call is behind when it comes from a gated callback list (StoryTraits::gated: "an
        /// affection level"); empty: none. Not drawn.
        std::string gate;
    };
    struct Edge {
        std::string from, to;
        std::string label; ///< "You are lying! (-3)"; may be empty
        bool dashed =
            false; ///< a call (starts a dialogue, branches, routes) rather than the story's own next
        bool unreached = false;
        /// What the call is behind when it comes from a gated callback list (StoryTraits::gated: "an
        /// affection level"); empty: none. Not drawn.
        std::string gate;
    };
    std::vector<std::string> scenes; ///< in build order; one cluster each
    std::vector<Node> nodes;
    std::vector<Edge> edges;

    /// The graph of every scene of `game`, or of `scene` alone (plus the routes that leave it).
    static StoryGraph of(const Game& game, const std::optional<std::string>& scene,
                         const CoverageRuns* coverage);

    std::string mermaid() const;
    std::string dot() const;
};

struct GraphOptions {
    std::filesystem::path game;
    std::optional<std::string> scene;            ///< one scene only
    bool dot = false;                            ///< Graphviz instead of Mermaid
    std::vector<std::filesystem::path> coverage; ///< coverage files: mark what no run reached
};

/// `casework graph`: prints the graph; 0, or 2 for a scene the game does not have, 65/66 as `check`.
int graphCommand(const GraphOptions& options);

} // namespace casework
