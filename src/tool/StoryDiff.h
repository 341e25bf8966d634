#pragma once
// StoryDiff: what an edit did to a game's story graph (StoryGraph), for `casework diff`. Nodes are matched
// by their scene and the first line of their label ("entry walk", "dialogue l1-ask", "scene Level1"), in
// order when that repeats; a matched node whose label differs is changed. Edges are matched by their ends
// and kind; one with the same ends and another label (an answer reworded, a delay changed) is changed.
// The result is the union of both graphs, drawn with the graph's own Mermaid or DOT and coloured: added
// green, removed red (dashed), changed orange.
//
//   StoryDiff d = StoryDiff::of(StoryGraph::of(*oldGame, {}, nullptr), StoryGraph::of(*newGame, {},
//   nullptr)); std::cout << d.mermaid();

#include "tool/StoryGraph.h"

#include <string>
#include <vector>

namespace casework {

struct StoryDiff {
    enum class Change { Same, Added, Removed, Changed };
    struct Item {
        Change change = Change::Same;
        std::string scene;
        std::string what;   ///< the node's label, or "FROM -> TO: LABEL" for an edge (first label lines)
        std::string before; ///< for Changed: the old label
    };

    StoryGraph graph;               ///< the union; a changed label reads "NEW (was: OLD)"
    std::vector<Change> nodeChange; ///< for each node of `graph`
    std::vector<Change> edgeChange; ///< for each edge of `graph`
    std::vector<Item> nodes, edges; ///< the differences alone, nodes then edges, in the union's order

    static StoryDiff of(const StoryGraph& before, const StoryGraph& after);

    bool empty() const { return nodes.empty() && edges.empty(); }
    std::string mermaid() const;
    std::string dot() const;
};

/// "added", "removed", "changed", "same".
const char* changeName(StoryDiff::Change change);

} // namespace casework
