/*
 * Compares two story graphs and builds their union, in which each node and edge is marked same,
 * added, removed or changed. Nodes are matched by a key made of scene, first label line and rank,
 * not by id, since ids belong to one graph. Edges are then matched by the keys of their ends, so
 * all nodes must be in the union before the first edge is added. The drawing methods rely on
 * nodeChange and edgeChange running parallel to the union's nodes and edges: a position there is
 * also the number used in the drawing.
 */
#include "tool/StoryDiff.h"

#include <fmt/format.h>

#include <algorithm>
#include <map>
#include <optional>

namespace casework {
namespace {

using Change = StoryDiff::Change;

// A label without a line break comes back whole, since substr accepts npos as a length.
std::string firstLine(const std::string& label) {
    return label.substr(0, label.find('\n'));
}

using Renames = std::map<std::string, std::string>;

std::string renamed(const Renames& renames, const std::string& scene) {
    const auto it = renames.find(scene);
    return it == renames.end() ? scene : it->second;
}

// Scenes renamed: at the same place in build order, the old name gone and the new one not the old
// version's. Their nodes are matched under the new name, so a rename shows as the scene node changed.
Renames sceneRenames(const StoryGraph& before, const StoryGraph& after) {
    auto has = [](const std::vector<std::string>& list, const std::string& s) {
        return std::find(list.begin(), list.end(), s) != list.end();
    };
    Renames out;
    // With Menu, Level1 before and Menu, Chapter1 after, Level1 maps to Chapter1. Scenes that
    // merely swap places are not renames, because both names still exist in both versions.
    for (std::size_t k = 0; k < before.scenes.size() && k < after.scenes.size(); ++k)
        if (!has(after.scenes, before.scenes[k]) && !has(before.scenes, after.scenes[k]))
            out[before.scenes[k]] = after.scenes[k];
    return out;
}

// "Level1\x1fentry walk\x1f0": the node's place in the story, with its rank among nodes of the same name.
std::vector<std::string> nodeKeys(const StoryGraph& g, const Renames& renames) {
    std::map<std::string, int> seen;
    std::vector<std::string> keys;
    // Only the first label line enters the key, so an edit further down shows as a change and not
    // as a removal plus an addition. Ranks count from 0 in node order: if the first of two equal
    // nodes is dropped, the one left takes rank 0 and pairs with the old first.
    for (const StoryGraph::Node& n : g.nodes) {
        std::string name = firstLine(n.label);
        // A scene node carries the scene's name in its label too, so the rename must be applied
        // there as well or its key would not match.
        if (name.starts_with("scene ")) name = "scene " + renamed(renames, name.substr(6));
        const std::string base = renamed(renames, n.scene) + '\x1f' + name;
        keys.push_back(base + '\x1f' + std::to_string(seen[base]++));
    }
    return keys;
}

// The key of the node with `id`; empty for an id the graph has no node of.
std::string keyOf(const std::map<std::string, std::string>& keys, const std::string& id) {
    const auto it = keys.find(id);
    return it == keys.end() ? std::string() : it->second;
}

// Expects keys to be in the order of g.nodes, as nodeKeys returns them.
std::map<std::string, std::string> keyOfId(const StoryGraph& g, const std::vector<std::string>& keys) {
    std::map<std::string, std::string> out;
    for (std::size_t k = 0; k < g.nodes.size(); ++k)
        out[g.nodes[k].id] = keys[k];
    return out;
}

// Grows the union and its change lists together: every push to the graph's nodes or edges comes
// with one push to the matching change list.
struct Builder {
    StoryDiff d;
    std::map<std::string, std::string> unionId; // node key -> id in the union

    // The id is taken before the push, so it equals the node's index: the first is d0. The drawn
    // copy gets the "was" note, while the entry in d.nodes keeps the plain label and the old one
    // apart.
    void node(const StoryGraph::Node& n, const std::string& key, Change change, const std::string& before) {
        StoryGraph::Node copy = n;
        copy.id = fmt::format("d{}", d.graph.nodes.size());
        copy.unreached = false;
        if (change == Change::Changed) copy.label += "\n(was: " + before + ")";
        unionId[key] = copy.id;
        d.graph.nodes.push_back(copy);
        d.nodeChange.push_back(change);
        if (change != Change::Same) d.nodes.push_back({change, n.scene, n.label, before});
    }
    // The graph g must be the one e comes from, because the ends are looked up there by e's own
    // ids to describe the edge. The scene reported is that of the node it starts from.
    void edge(const std::string& fromKey, const std::string& toKey, const StoryGraph::Edge& e, Change change,
              const std::string& before, const StoryGraph& g) {
        StoryGraph::Edge copy = e;
        copy.from = unionId[fromKey];
        copy.to = unionId[toKey];
        copy.unreached = false;
        if (change == Change::Changed) copy.label += " (was: " + before + ")";
        d.graph.edges.push_back(copy);
        d.edgeChange.push_back(change);
        if (change == Change::Same) return;
        std::string from, to, scene;
        for (const StoryGraph::Node& n : g.nodes) {
            if (n.id == e.from) from = firstLine(n.label), scene = n.scene;
            if (n.id == e.to) to = firstLine(n.label);
        }
        d.edges.push_back(
            {change, scene, from + " -> " + to + (e.label.empty() ? "" : ": " + e.label), before});
    }
};

} // namespace

const char* changeName(Change change) {
    switch (change) {
    case Change::Same:
        return "same";
    case Change::Added:
        return "added";
    case Change::Removed:
        return "removed";
    case Change::Changed:
        return "changed";
    }
    return "";
}

StoryDiff StoryDiff::of(const StoryGraph& before, const StoryGraph& after) {
    Builder b;
    // Only the old keys are renamed, which brings both versions under the new scene names.
    const std::vector<std::string> oldKeys = nodeKeys(before, sceneRenames(before, after)),
                                   newKeys = nodeKeys(after, {});
    std::map<std::string, std::size_t> oldByKey;
    for (std::size_t k = 0; k < oldKeys.size(); ++k)
        oldByKey[oldKeys[k]] = k;
    // Scenes: the new version's, then the ones it dropped.
    b.d.graph.scenes = after.scenes;
    for (const std::string& s : before.scenes)
        if (std::find(after.scenes.begin(), after.scenes.end(), s) == after.scenes.end())
            b.d.graph.scenes.push_back(s);
    for (std::size_t k = 0; k < after.nodes.size(); ++k) {
        const auto it = oldByKey.find(newKeys[k]);
        if (it == oldByKey.end()) {
            b.node(after.nodes[k], newKeys[k], Change::Added, "");
            continue;
        }
        const std::string& was = before.nodes[it->second].label;
        b.node(after.nodes[k], newKeys[k], was == after.nodes[k].label ? Change::Same : Change::Changed, was);
        // What is matched leaves the map, so whatever is still in it after this loop was removed.
        // The reference was points into before, not into the map, and stays valid.
        oldByKey.erase(it);
    }
    // Goes through the old nodes rather than the map, so removed nodes keep their story order
    // instead of key order.
    for (std::size_t k = 0; k < before.nodes.size(); ++k)
        if (oldByKey.contains(oldKeys[k])) b.node(before.nodes[k], oldKeys[k], Change::Removed, "");

    // Edges by their ends' keys and kind: the same label first, then pairs in order as changed.
    const auto oldKeyOf = keyOfId(before, oldKeys), newKeyOf = keyOfId(after, newKeys);
    // Serves as a map key through the defaulted comparison. With dashed as part of it, a dashed
    // edge never pairs with a solid one.
    struct Ends {
        std::string from, to;
        bool dashed;
        auto operator<=>(const Ends&) const = default;
    };
    auto ends = [](const StoryGraph::Edge& e, const std::map<std::string, std::string>& keys) {
        return Ends{keyOf(keys, e.from), keyOf(keys, e.to), e.dashed};
    };
    std::map<Ends, std::vector<std::size_t>> oldByEnds;
    for (std::size_t k = 0; k < before.edges.size(); ++k)
        oldByEnds[ends(before.edges[k], oldKeyOf)].push_back(k);
    // Equal labels are claimed in a pass of their own. With old labels A, B and new ones B, C
    // between the same ends, B pairs with B and C becomes "C (was: A)". A single pass would pair B
    // with A and report two changes.
    std::vector<bool> oldUsed(before.edges.size(), false), newSame(after.edges.size(), false);
    for (std::size_t k = 0; k < after.edges.size(); ++k)
        for (std::size_t o : oldByEnds[ends(after.edges[k], newKeyOf)])
            if (!oldUsed[o] && before.edges[o].label == after.edges[k].label) {
                oldUsed[o] = newSame[k] = true;
                break;
            }
    for (std::size_t k = 0; k < after.edges.size(); ++k) {
        const Ends e = ends(after.edges[k], newKeyOf);
        if (newSame[k]) {
            b.edge(e.from, e.to, after.edges[k], Change::Same, "", after);
            continue;
        }
        // Takes the first old edge between these ends that is still unclaimed; when there is none,
        // the edge is new.
        std::optional<std::size_t> was;
        for (std::size_t o : oldByEnds[e])
            if (!oldUsed[o]) {
                was = o;
                break;
            }
        if (was) oldUsed[*was] = true;
        b.edge(e.from, e.to, after.edges[k], was ? Change::Changed : Change::Added,
               was ? before.edges[*was].label : "", after);
    }
    // Old edges that neither pass claimed are the removed ones, described from the old graph.
    for (std::size_t k = 0; k < before.edges.size(); ++k)
        if (!oldUsed[k]) {
            const Ends e = ends(before.edges[k], oldKeyOf);
            b.edge(e.from, e.to, before.edges[k], Change::Removed, "", before);
        }
    // A member of a local is not moved implicitly on return, so without std::move the whole result
    // would be copied.
    return std::move(b.d);
}

namespace {

// One row for each change that is drawn differently. Same has no row, so unchanged parts keep the
// look of the plain drawing.
struct Colour {
    Change change;
    const char* name; // the Mermaid class
    const char* mermaidNode;
    const char* mermaidEdge;
    const char* dotNode;
    const char* dotEdge;
};

// One list of the colours, for both formats.
const Colour kColours[] = {
    {Change::Added, "added", "fill:#dafbe1,stroke:#1a7f37,color:#1a7f37", "stroke:#1a7f37,color:#1a7f37",
     "color=\"#1a7f37\", fontcolor=\"#1a7f37\", style=filled, fillcolor=\"#dafbe1\"",
     "color=\"#1a7f37\", fontcolor=\"#1a7f37\""},
    {Change::Removed, "removed", "fill:#ffebe9,stroke:#cf222e,color:#cf222e,stroke-dasharray:4 4",
     "stroke:#cf222e,color:#cf222e,stroke-dasharray:4 4",
     "color=\"#cf222e\", fontcolor=\"#cf222e\", style=\"filled,dashed\", fillcolor=\"#ffebe9\"",
     "color=\"#cf222e\", fontcolor=\"#cf222e\", style=dashed"},
    {Change::Changed, "changed", "fill:#fff8c5,stroke:#bc4c00,color:#bc4c00", "stroke:#bc4c00,color:#bc4c00",
     "color=\"#bc4c00\", fontcolor=\"#bc4c00\", style=filled, fillcolor=\"#fff8c5\"",
     "color=\"#bc4c00\", fontcolor=\"#bc4c00\""},
};

// For the changes same, added, added, asking for added with prefix "d" gives "d1,d2". The result
// is empty when nothing matches, which callers test before writing a line.
std::string joinedWhere(const std::vector<Change>& changes, Change wanted, const std::string& prefix) {
    std::string out;
    for (std::size_t k = 0; k < changes.size(); ++k)
        if (changes[k] == wanted) out += (out.empty() ? "" : ",") + prefix + std::to_string(k);
    return out;
}

} // namespace

std::string StoryDiff::mermaid() const {
    // The graph's own drawing, then the classes and link styles that colour it (edges are numbered in the
    // order the drawing writes them).
    std::string out = graph.mermaid();
    for (const Colour& c : kColours) {
        const std::string nodesOf = joinedWhere(nodeChange, c.change, "d");
        if (!nodesOf.empty())
            out += fmt::format("  classDef {} {}\n  class {} {}\n", c.name, c.mermaidNode, nodesOf, c.name);
        const std::string edgesOf = joinedWhere(edgeChange, c.change, "");
        if (!edgesOf.empty()) out += fmt::format("  linkStyle {} {}\n", edgesOf, c.mermaidEdge);
    }
    return out;
}

std::string StoryDiff::dot() const {
    // The graph's own drawing with each edge line given its colour (its edges are its last lines, one each,
    // in order) and each changed node's attributes added at the end (DOT merges a node's attributes).
    std::string drawn = graph.dot();
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < drawn.size();) {
        const std::size_t end = drawn.find('\n', at);
        // On a last line without a line break, end is npos and substr stops at the end of the
        // text.
        lines.push_back(drawn.substr(at, end - at));
        at = end == std::string::npos ? drawn.size() : end + 1;
    }
    lines.pop_back(); // "}"
    const std::size_t firstEdge = lines.size() - graph.edges.size();
    auto colour = [](Change change) -> const Colour* {
        for (const Colour& c : kColours)
            if (c.change == change) return &c;
        return nullptr;
    };
    std::string out;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        const Colour* c = k >= firstEdge ? colour(edgeChange[k - firstEdge]) : nullptr;
        std::string& line = lines[k];
        // An edge line that already has attributes is reopened by cutting its "];" and extending
        // the list. One without them loses only its ";" and gets a new bracket.
        if (c && line.ends_with("];"))
            line = line.substr(0, line.size() - 2) + ", " + c->dotEdge + "];";
        else if (c)
            line = line.substr(0, line.size() - 1) + " [" + c->dotEdge + "];";
        out += line + "\n";
    }
    // These lines must come before the closing brace, which was taken off above and is put back at
    // the end.
    for (std::size_t k = 0; k < nodeChange.size(); ++k)
        if (const Colour* c = colour(nodeChange[k])) out += fmt::format("  d{} [{}];\n", k, c->dotNode);
    return out + "}\n";
}

} // namespace casework
