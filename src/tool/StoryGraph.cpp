/*
 * Turns the built components of a game's scenes into nodes and labelled edges, and prints the
 * result as Mermaid or DOT text. StoryGraph::of inspects the scenes in turn and runs a SceneGraph
 * over each, whose second pass finds its targets in maps, keyed by component and id, that the
 * first pass filled. Routes to other scenes are gathered on the way and become edges after the
 * last scene has been read. Unreached marks are decided while the graph is built, so the two
 * printers just style the flags they find. graphCommand ties this together: coverage files, then
 * the game, then the scene name, then the output.
 */
#include "tool/StoryGraph.h"

#include "casework/dialogue/DialogManager.h"
#include "casework/loader/Game.h"
#include "casework/loader/SceneReader.h"
#include "casework/scenario/EventsSystem.h"
#include "tool/CoverageCommand.h"
#include "tool/CoverageRecorder.h"
#include "tool/ExitCode.h"
#include "tool/Player.h"
#include "tool/WrittenBindings.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <variant>

namespace casework {
namespace {

// Zero counts as positive here: 3 gives "+3", 0 gives "+0", and -3 brings its own minus sign.
std::string signedLove(int love) {
    return love < 0 ? fmt::format("{}", love) : fmt::format("+{}", love);
}

// "\noutcomes: won, lost" for a step that declares how it can end; nothing for one that does not.
std::string outcomesLine(const std::vector<std::string>& outcomes) {
    std::string out;
    // The first name brings the line break and the heading, later ones a comma, so an empty list
    // leaves the label untouched.
    for (const std::string& o : outcomes)
        out += (out.empty() ? "\noutcomes: " : ", ") + o;
    return out;
}

// Builds the nodes and edges of one scene, in two passes: nodes first, so that a call may name a dialogue
// or scenario of an object read later.
class SceneGraph {
public:
    // The graph and both strings are held by reference and must outlive this object. A null
    // `coverage` means that nothing is marked unreached.
    SceneGraph(StoryGraph& g, const std::string& scene, const std::string& sceneNode,
               const CoverageRuns* coverage)
        : g_(g), scene_(scene), sceneNode_(sceneNode), coverage_(coverage) {}

    // Must have run for all components of the scene before the first edges() call: runnerEdges and
    // nodeOf index the lists found here without a bounds check.
    void nodes(const Component& c) {
        if (c.is<EventsSystem>()) return runnerNodes(static_cast<const EventsSystem&>(c));
        if (c.is<DialogManager>()) return dialogueNodes(static_cast<const DialogManager&>(c));
    }
    // Runners and dialogue managers return early, so their callback lists are drawn once, by their
    // own methods, and not again by otherCalls.
    void edges(const Component& c) {
        if (c.is<EventsSystem>()) return runnerEdges(static_cast<const EventsSystem&>(c));
        if (c.is<DialogManager>()) return dialogueEdges(static_cast<const DialogManager&>(c));
        otherCalls(c);
    }

private:
    // `item` is the written path of the part, such as "Scenarios[0].EventsSettings[2]". It has to
    // be spelled as the coverage data spells it, or the part shows as unreached.
    bool unreached(const Component& c, const std::string& item) const {
        return coverage_ && !coverage_->reached(scene_, coverageKey(c, item));
    }
    std::string node(std::string label, bool unreachedNode) {
        // The number is the count of nodes so far in the whole graph, so ids stay unique across
        // scenes. The first scene's own node is already in the list, which makes its first id
        // "n1".
        const std::string id = fmt::format("n{}", g_.nodes.size());
        g_.nodes.push_back({id, std::move(label), scene_, unreachedNode});
        return id;
    }
    // An edge is unreached when what it leads to is, or (an answer) when it was itself never taken.
    void edge(const std::string& from, const std::string& to, std::string label, bool dashed,
              bool off = false, std::string gate = {}) {
        // Needs the target's node to exist already. An answer nobody chose stays unreached even if
        // another answer led to the same dialogue.
        g_.edges.push_back(
            {from, to, std::move(label), dashed, off || (coverage_ && nodeUnreached(to)), std::move(gate)});
    }
    // An id with no node counts as reached.
    bool nodeUnreached(const std::string& id) const {
        for (const StoryGraph::Node& n : g_.nodes)
            if (n.id == id) return n.unreached;
        return false;
    }

    void runnerNodes(const EventsSystem& runner) {
        for (std::size_t s = 0; s < runner.Scenarios.size(); ++s) {
            const auto& scenario = runner.Scenarios[s];
            bool any = false;
            // Keyed by the scenario's position rather than its id, because two scenarios of one
            // runner may share an id.
            std::vector<std::string>& entries = entries_[{&runner, s}];
            for (std::size_t e = 0; e < scenario.EventsSettings.size(); ++e) {
                const auto& entry = scenario.EventsSettings[e];
                const bool off = unreached(runner, fmt::format("Scenarios[{}].EventsSettings[{}]", s, e));
                // Without coverage `off` is false, so one entry is enough to set `any`.
                any = any || !off;
                // StoryDiff matches nodes by the first line of the label, so the step and its
                // outcomes go on later lines, where a change to them does not break the match.
                std::string label = "entry " + entry.id;
                if (entry.Event) {
                    label += "\n" + entry.Event->type().name + " " + entry.Event->object().name();
                    label += outcomesLine(entry.Event->type().outcomes());
                }
                entries.push_back(node(label, off));
                // When several entries wait for the same step, try_emplace keeps the first, and
                // the step's own callbacks are drawn from there.
                if (entry.Event) stepEntries_.try_emplace(entry.Event.get(), entries.back());
            }
            // With coverage, a scenario is unreached when none of its entries was reached, which
            // includes a scenario that has no entries.
            scenarios_[&runner].emplace(scenario.id, node("scenario " + scenario.id, coverage_ && !any));
        }
    }
    void dialogueNodes(const DialogManager& m) {
        for (std::size_t d = 0; d < m.Dialogs.size(); ++d) {
            const auto& dialog = m.Dialogs[d];
            std::string label = "dialogue " + dialog.id;
            if (dialog.Event) label += "\nafter " + dialog.Event->object().name();
            if (dialog.LastDiologue) label += "\nlast";
            // A multimap keeps equal ids in the order they were added, which is the order of
            // Dialogs; nodeOf counts on this to tell repeated ids apart.
            dialogues_[&m].emplace(dialog.id, node(label, unreached(m, fmt::format("Dialogs[{}]", d))));
        }
    }

    // Edges for the calls of `list` made from node `from`: dialogues started, scenarios branched to.
    void calls(const std::string& from, const CallbackList& list) {
        for (const CallbackBinding& b : list.bindings) {
            const auto* name = std::get_if<std::string>(&b.argument);
            // Dialogues and scenarios are named by a string, so a binding with another kind of
            // argument cannot lead to a node.
            if (!b.component || !name || !b.operation) continue;
            const Component* target = b.component.get();
            // The operation's name alone is compared; the target is checked by the lookup, which
            // finds nothing for a component that has no dialogues in this scene. A repeated id
            // gives one edge for each match.
            if (b.operation->name == "StartDialog")
                for (const std::string& to : lookUp(dialogues_, target, *name))
                    edge(from, to, "starts", true);
            if (b.operation->name == "SetScenarioIndex")
                for (const std::string& to : lookUp(scenarios_, target, *name))
                    edge(from, to, "branches", true);
        }
    }
    // Edges for the callback lists of any other component (a mini-game's OnLose branching to a scenario, a
    // timer starting a dialogue), drawn from the entry whose step it is, else from the scene, and named
    // after the list. Its bindings are read from its written fields, so every list of every type counts.
    void otherCalls(const Component& c) {
        // Writes each reference as its position in `list`, so that the JSON can be turned back
        // into a component pointer: the third reference becomes {"$ref": 2}.
        struct Targets : WriteContext {
            std::vector<const Component*> list;
            Json reference(const RefBase& ref) override {
                list.push_back(ref.component());
                return {{"$ref", list.size() - 1}};
            }
        } targets;
        auto step = stepEntries_.find(&c);
        const std::string& from = step == stepEntries_.end() ? sceneNode_ : step->second;
        forEachWrittenBinding(c, targets, [&](const Json& j, const std::string& list) {
            // Passes over arguments that are not text and targets not written as a reference
            // object, such as null.
            if (!j.contains("arg") || !j["arg"].is_string() || !j["target"].is_object() ||
                !j["target"].contains("$ref"))
                return;
            const Component* target = targets.list[j["target"]["$ref"].get<std::size_t>()];
            const std::string call = j["call"].get<std::string>(), arg = j["arg"].get<std::string>();
            // Keeps what follows the first dot: "DialogManager.StartDialog" gives "StartDialog".
            // With no dot, npos + 1 wraps to 0 and the whole text is kept.
            const std::string op = call.substr(call.find('.') + 1);
            const std::string gate = gateOf(c, list);
            if (op == "StartDialog")
                for (const std::string& to : lookUp(dialogues_, target, arg))
                    edge(from, to, list + ": starts", true, false, gate);
            if (op == "SetScenarioIndex")
                for (const std::string& to : lookUp(scenarios_, target, arg))
                    edge(from, to, list + ": branches", true, false, gate);
        });
    }

    using ById = std::map<const Component*, std::multimap<std::string, std::string>>;
    // Returns the node ids in the order the nodes were made. An unknown owner or id gives an empty
    // list, so a call that leads nowhere in this scene draws no edge.
    static std::vector<std::string> lookUp(const ById& by, const Component* owner, const std::string& id) {
        std::vector<std::string> out;
        auto it = by.find(owner);
        if (it == by.end()) return out;
        for (auto [a, b] = it->second.equal_range(id); a != b; ++a)
            out.push_back(a->second);
        return out;
    }

    void runnerEdges(const EventsSystem& runner) {
        for (std::size_t s = 0; s < runner.Scenarios.size(); ++s) {
            const auto& scenario = runner.Scenarios[s];
            const std::vector<std::string>& entries = entries_[{&runner, s}];
            // One node id per scenario that shares this id, in the order of Scenarios. It holds at
            // least this scenario's own node once runnerNodes has run.
            const std::vector<std::string> self = lookUp(scenarios_, &runner, scenario.id);
            // The scenario's own node: the one made for this scenario (ids may repeat).
            const std::string& head = self[countBefore(runner, s)];
            // Compared by id, so each scenario that repeats the starting id gets a "starts" edge.
            if (scenario.id == runner.ScenarioIndex) edge(sceneNode_, head, "starts", false);
            if (entries.empty()) continue;
            // The scenario's node is tied to its first entry alone; the others are joined by next
            // ids, not by their position.
            edge(head, entries.front(), "", false);
            for (std::size_t e = 0; e < entries.size(); ++e) {
                // entries[e] belongs to EventsSettings[e], because runnerNodes adds exactly one
                // node per entry.
                const auto& entry = scenario.EventsSettings[e];
                calls(entries[e], entry.KivoEvents);
                if (!entry.NextEventsID) continue;
                // The next id is sought within this scenario and the first match wins. An entry
                // may name itself, which draws a loop, and an id that matches nothing draws no
                // edge.
                for (std::size_t k = 0; k < entries.size(); ++k)
                    if (scenario.EventsSettings[k].id == *entry.NextEventsID) {
                        // {:g} drops trailing zeros: a delay of 2.0 reads "2 s" and 1.5 reads "1.5
                        // s". A delay of zero or less leaves the edge unlabelled.
                        edge(entries[e], entries[k],
                             entry.Delay > 0 ? fmt::format("{:g} s", entry.Delay) : "", false);
                        break;
                    }
            }
        }
    }
    // Finds which of the equal ids this scenario is. With ids a, b, a and s = 2 the result is 1,
    // so runnerEdges takes the second node made for "a".
    static std::size_t countBefore(const EventsSystem& runner, std::size_t s) {
        std::size_t n = 0;
        for (std::size_t k = 0; k < s; ++k)
            n += runner.Scenarios[k].id == runner.Scenarios[s].id ? 1 : 0;
        return n;
    }

    void dialogueEdges(const DialogManager& m) {
        for (std::size_t d = 0; d < m.Dialogs.size(); ++d) {
            const auto& dialog = m.Dialogs[d];
            const std::string from = nodeOf(m, dialog);
            calls(from, dialog.OnEndDialog);
            for (std::size_t k = 0; k < dialog.Answers.size(); ++k) {
                const auto& answer = dialog.Answers[k];
                std::string label = answer.Text + " (" + signedLove(answer.AddingScaleLove) + ")";
                if (answer.Type == DialogManager::Answer::TypeAnswer::AnswerWithAdvertising)
                    label += " after an ad";
                // An answer has its own coverage item, since a dialogue can be reached without
                // this answer being chosen.
                const bool off = unreached(m, fmt::format("Dialogs[{}].Answers[{}]", d, k));
                for (const std::string& to : lookUp(dialogues_, &m, answer.IDNextDialog))
                    edge(from, to, label, false, off);
                // An answer has no node, so its calls leave from the dialogue. They are drawn even
                // when IDNextDialog matches nothing.
                calls(from, answer.OnPressing);
            }
        }
    }
    // `dialog` must be the element inside m.Dialogs and not a copy: it is recognised by address,
    // and a copy would never stop the count, giving an index past the end.
    std::string nodeOf(const DialogManager& m, const DialogManager::Dialog& dialog) const {
        std::size_t same = 0;
        for (const auto& d : m.Dialogs) {
            if (&d == &dialog) break;
            same += d.id == dialog.id ? 1 : 0;
        }
        return lookUp(dialogues_, &m, dialog.id)[same];
    }

    StoryGraph& g_;
    const std::string& scene_;
    const std::string& sceneNode_;
    const CoverageRuns* coverage_;
    // Runner and scenario position -> the entry nodes, in the order of EventsSettings.
    std::map<std::pair<const EventsSystem*, std::size_t>, std::vector<std::string>> entries_;
    // Owning component -> id -> node. The owner is part of the key because two managers or runners
    // in a scene may use the same id.
    ById scenarios_, dialogues_;
    std::map<const Component*, std::string> stepEntries_; // a step -> the node of the first entry it ends
};

// A label inside Mermaid's quotes: it is read as HTML with `#name;` and `#number;` entity codes, so
// markup characters, `#`, quotes and backticks are written as codes; a new line is a line break.
std::string mermaidText(std::string_view text) {
    // Works character by character on the source, so the `#` of an inserted code is not escaped
    // again: "A & B" becomes "A #amp; B".
    std::string out;
    for (char c : text) {
        switch (c) {
        case '"':
            out += "#quot;";
            break;
        case '#':
            out += "#35;";
            break;
        case '<':
            out += "#lt;";
            break;
        case '>':
            out += "#gt;";
            break;
        case '&':
            out += "#amp;";
            break;
        case '`':
            out += "#96;";
            break;
        case '\n':
            out += "<br/>";
            break;
        // Dropped, so that a Windows line ending gives one break.
        case '\r':
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A label inside DOT's quotes: a quote and a backslash are escaped (so that no `\l`, `\N` or `\G` escape
// of Graphviz is formed), a new line is a centred line break.
std::string dotText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\r') continue;
        // The added backslash goes before the character: \N in a label is written \\N. A real new
        // line is not doubled, as its \n is made on the next line.
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    return out;
}

} // namespace

StoryGraph StoryGraph::of(const Game& game, const std::optional<std::string>& only,
                          const CoverageRuns* coverage) {
    StoryGraph g;
    std::vector<std::string> sceneNodes;
    for (const std::string& name : game.sceneNames()) {
        // Scenes left out by `only` get an id too, so a route can point at them and a scene keeps
        // its id whether or not the graph is limited.
        sceneNodes.push_back(fmt::format("s{}", sceneNodes.size()));
        if (!only || *only == name) g.scenes.push_back(name);
    }
    std::vector<std::pair<std::size_t, std::string>> routes; // scene index -> scene name
    for (int index = 0; index < static_cast<int>(game.sceneNames().size()); ++index) {
        const std::string& name = game.sceneNames()[static_cast<std::size_t>(index)];
        if (only && *only != name) continue;
        const std::string& sceneNode = sceneNodes[static_cast<std::size_t>(index)];
        // Added before the scene's other nodes, as runner and route edges start from it.
        g.nodes.push_back({sceneNode, "scene " + name, name, coverage && !coverage->scenes.contains(name)});
        game.inspect(index, [&](const SceneModel& model, const SceneReader& reader) {
            SceneGraph scene(g, name, sceneNode, coverage);
            // Kept in one list so that both passes see the same components; templates and
            // components the reader did not build are left out. The pointers are used inside this
            // callback only.
            std::vector<const Component*> built;
            for (const auto& node : model.objects)
                for (std::size_t i = 0; !node->isTemplate && i < node->components.size(); ++i)
                    if (const Component* c = reader.built(*node, i)) built.push_back(c);
            for (const Component* c : built)
                scene.nodes(*c);
            for (const Component* c : built) {
                scene.edges(*c);
                for (const RouteOut& route : routesOut(*c))
                    routes.emplace_back(index, route.to);
            }
        });
    }
    // Done after the loop over the scenes, so a target further down the list already has its node.
    for (const auto& [from, to] : routes) {
        std::size_t k = 0;
        while (k < game.sceneNames().size() && game.sceneNames()[k] != to)
            ++k;
        if (k == game.sceneNames().size()) continue; // a route to no scene: `casework check` reports it
        const std::string& target = sceneNodes[k];
        bool known = false;
        for (const Node& n : g.nodes)
            known = known || n.id == target;
        // Happens when the graph is limited to one scene. The empty scene name makes the printers
        // put the node outside the clusters, and a second route to the same target finds it again.
        if (!known) g.nodes.push_back({target, "scene " + to, "", false});
        // Without coverage a route counts as taken, so nothing is greyed.
        const bool taken = !coverage || coverage->routes.contains(routeKey(game.sceneNames()[from], to));
        g.edges.push_back({sceneNodes[from], target, "routes", true, !taken});
    }
    return g;
}

std::string StoryGraph::mermaid() const {
    std::string out = "flowchart TD\n";
    auto nodeLine = [](const Node& n) { return fmt::format("{}[\"{}\"]", n.id, mermaidText(n.label)); };
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        out += fmt::format("  subgraph c{}[\"{}\"]\n", s, mermaidText(scenes[s]));
        for (const Node& n : nodes)
            if (n.scene == scenes[s]) out += "    " + nodeLine(n) + "\n";
        out += "  end\n";
    }
    for (const Node& n : nodes)
        if (n.scene.empty()) out += "  " + nodeLine(n) + "\n";
    std::vector<std::string> offEdges;
    // Mermaid's linkStyle names links by their position in the text, so this loop must write
    // exactly one link per edge, in order. If edges 2 and 5 are unreached, the line below reads
    // "linkStyle 2,5".
    for (std::size_t e = 0; e < edges.size(); ++e) {
        const Edge& edge = edges[e];
        const std::string arrow = edge.dashed ? "-.->" : "-->";
        const std::string label = edge.label.empty() ? "" : "|\"" + mermaidText(edge.label) + "\"|";
        out += fmt::format("  {} {}{} {}\n", edge.from, arrow, label, edge.to);
        if (edge.unreached) offEdges.push_back(std::to_string(e));
    }
    std::string offNodes;
    for (const Node& n : nodes)
        if (n.unreached) offNodes += (offNodes.empty() ? "" : ",") + n.id;
    // Written only when there is a node to name; the same holds for linkStyle below.
    if (!offNodes.empty())
        out += "  classDef unreached stroke-dasharray:4 4,color:#888\n  class " + offNodes + " unreached\n";
    if (!offEdges.empty()) {
        std::string list;
        for (const std::string& e : offEdges)
            list += (list.empty() ? "" : ",") + e;
        out += "  linkStyle " + list + " stroke-dasharray:4 4,stroke:#bbb\n";
    }
    return out;
}

std::string StoryGraph::dot() const {
    std::string out = "digraph story {\n  node [shape=box];\n";
    auto nodeLine = [](const Node& n) {
        return fmt::format("{} [label=\"{}\"{}];", n.id, dotText(n.label),
                           n.unreached ? ", style=dashed, fontcolor=gray, color=gray" : "");
    };
    for (std::size_t s = 0; s < scenes.size(); ++s) {
        // Graphviz draws a box around a subgraph only if its name starts with "cluster". The
        // doubled brace is fmt's way to write a single one.
        out += fmt::format("  subgraph cluster_{} {{\n    label=\"{}\";\n", s, dotText(scenes[s]));
        for (const Node& n : nodes)
            if (n.scene == scenes[s]) out += "    " + nodeLine(n) + "\n";
        out += "  }\n";
    }
    for (const Node& n : nodes)
        if (n.scene.empty()) out += "  " + nodeLine(n) + "\n";
    for (const Edge& e : edges) {
        // DOT takes styles on the edge itself, so no positions need tracking. An unreached call
        // reads [label="starts", style=dashed, color=gray, fontcolor=gray], and an edge with no
        // attributes gets no brackets.
        std::vector<std::string> attributes;
        if (!e.label.empty()) attributes.push_back("label=\"" + dotText(e.label) + "\"");
        if (e.dashed) attributes.push_back("style=dashed");
        if (e.unreached) attributes.push_back("color=gray, fontcolor=gray");
        std::string list;
        for (const std::string& a : attributes)
            list += (list.empty() ? "" : ", ") + a;
        out += fmt::format("  {} -> {}{};\n", e.from, e.to, list.empty() ? "" : " [" + list + "]");
    }
    return out + "}\n";
}

int graphCommand(const GraphOptions& opt) {
    int code = exit_code::kDone;
    CoverageRuns coverage;
    // Coverage is read before the game is opened; if either step fails, the command ends with the
    // code that step left in `code`.
    if (!opt.coverage.empty() && !coverage.read(opt.coverage, code)) return code;
    std::unique_ptr<Game> game = openGame(opt.game, code);
    if (!game) return code;
    const auto& names = game->sceneNames();
    // Checked here because StoryGraph::of would simply return an empty graph for an unknown scene.
    if (opt.scene && std::find(names.begin(), names.end(), *opt.scene) == names.end()) {
        std::string list;
        for (const std::string& name : names)
            list += (list.empty() ? "" : ", ") + name;
        std::fprintf(stderr, "casework: the game has no scene \"%s\" (its scenes: %s)\n", opt.scene->c_str(),
                     list.c_str());
        return exit_code::kUsage;
    }
    // With no coverage files the pointer must be null: an empty CoverageRuns would mark the whole
    // story as unreached.
    const StoryGraph g = StoryGraph::of(*game, opt.scene, opt.coverage.empty() ? nullptr : &coverage);
    std::fputs((opt.dot ? g.dot() : g.mermaid()).c_str(), stdout);
    return exit_code::kDone;
}

} // namespace casework
