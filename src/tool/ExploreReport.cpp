/*
 * Turns runs and findings into a JSON report, joins shard reports into one, and renders the result
 * to files and an HTML page. exploreItems lists what the story offers, and unreachedJson sets that
 * list against what was covered. summarise derives the figures, so mergeReports calls it last, and
 * reportPage needs it to have run. Items are matched by their text throughout: the forms "scene
 * X", "route A -> B" and "SCENE: KEY" must stay the same where they are written and where they are
 * split.
 */
#include "tool/ExploreReport.h"

#include "casework/engine/core/JsonText.h"
#include "casework/loader/Game.h"
#include "tool/CoverageCommand.h"
#include "tool/StoryGraph.h"
#include "tool/StoryMap.h"

#include <fmt/format.h>

#include <algorithm>
#include <fstream>
#include <map>

namespace casework {
namespace {

// The first line of a graph node's label, or an item's label without its quotes and what follows the id:
// `dialogue "l1-ask"` and `entry "walk" of scenario "main"` as the graph names them, "dialogue l1-ask".
std::string nodeName(const std::string& label) {
    // A label of one line has no newline: find gives npos and substr keeps all of it.
    return label.substr(0, label.find('\n'));
}
std::string itemNodeName(const std::string& label) {
    // In entry "walk" of scenario "main" the space before the first quote is at 5 and the closing
    // quote at 11, so the id is the 4 characters from 7 and the result is "entry walk". A label
    // without a quoted id comes back whole.
    const std::size_t open = label.find(" \"");
    if (open == std::string::npos) return label;
    const std::size_t close = label.find('"', open + 2);
    if (close == std::string::npos) return label;
    return label.substr(0, open) + " " + label.substr(open + 2, close - open - 2);
}

// The dialogue record a speech or an answer key belongs to ("...Dialogs[1].Speechs[0]" -> "...Dialogs[1]").
std::string ownerKey(const std::string& key) {
    // The key's own closing bracket has no dot after it, so the last match is the end of the
    // owner's index. A key without one gives an empty string, which matches no item, as each
    // starts with its scene and a colon.
    const std::size_t dot = key.rfind("].");
    return dot == std::string::npos ? std::string() : key.substr(0, dot + 1);
}

bool has(const std::set<std::string>& set, const std::string& item) {
    return set.contains(item);
}

// Quotes are escaped too, so the result fits an attribute value as well as text. The input is
// walked once, so the ampersand of an entity just written is not escaped again.
std::string escaped(const std::string& text) {
    std::string out;
    for (const char c : text)
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    return out;
}

// A JSON value's text as the page shows it (strings unquoted).
std::string shown(const Json& j) {
    // Both forms go through escaped, so a caller must not escape the result again.
    return escaped(j.is_string() ? j.get<std::string>() : jsonText(j));
}

} // namespace

// The order of the tests decides: a run that crashed after a win is crashed, not won. Any result
// but Win counts as lost.
std::string ExploreRun::end() const {
    if (crashed) return "crashed";
    if (softLock) return "stuck";
    if (!brokenCheck.empty()) return "broken";
    if (lastResult.empty()) return "quit";
    return lastResult == "Win" ? "won" : "lost";
}

// end is written although it follows from the run, because lastResult is not, and runFromJson gets
// it back from end.
Json runJson(const ExploreRun& r) {
    Json j = {{"run", r.index},
              {"seed", r.seed},
              {"skill", r.skill},
              {"scenes", r.scenes},
              {"won", r.won},
              {"lost", r.lost},
              {"errors", r.errors},
              {"crashed", r.crashed},
              {"softLock", r.softLock},
              {"ended", r.ended},
              {"frames", r.frames},
              {"where", r.where},
              {"stallFrame", r.stallFrame},
              {"end", r.end()},
              {"ads", r.adsWatched}};
    // Left out when no check broke, which is why runFromJson reads it with a default.
    if (!r.brokenCheck.empty()) j["broke"] = r.brokenCheck;
    return j;
}

ExploreRun runFromJson(const Json& j) {
    ExploreRun r;
    r.index = j.at("run");
    r.seed = j.at("seed");
    r.skill = j.at("skill");
    r.scenes = j.at("scenes").get<std::vector<std::string>>();
    r.won = j.at("won");
    r.lost = j.at("lost");
    r.errors = j.at("errors").get<std::vector<std::string>>();
    r.crashed = j.at("crashed");
    r.softLock = j.at("softLock");
    r.ended = j.at("ended");
    r.frames = j.at("frames");
    r.where = j.at("where");
    r.stallFrame = j.at("stallFrame");
    r.adsWatched = j.at("ads");
    r.brokenCheck = j.value("broke", "");
    const std::string end = j.at("end");
    // Only won and lost tell what lastResult was. For crashed, stuck and broken it stays empty,
    // and end() still gives the same word, as it tests those before lastResult.
    r.lastResult = end == "won" ? "Win" : end == "lost" ? "Lose" : "";
    return r;
}

namespace {

constexpr const char* kAd = "a rewarded ad";

// What a way in through `e` is behind: an answer after an ad, a call of a gated list; empty: nothing.
std::string behindOf(const StoryGraph::Edge& e) {
    // The ad wins over a gate on the same edge. An edge with neither gives an empty string, which
    // joined takes as a plain way in.
    return e.label.ends_with("after an ad") ? kAd : e.gate;
}

// The gates of every way in to a node joined, or empty when one of them is plain.
std::string joined(const std::set<std::string>& gates) {
    // The set has dropped repeats: two ways behind an ad and one behind an affection level give "a
    // rewarded ad or an affection level", and one plain way beside them makes the result empty.
    if (gates.contains("")) return {};
    std::string out;
    for (const std::string& g : gates)
        out += (out.empty() ? "" : " or ") + g;
    return out;
}

} // namespace

// Works in two passes per scene: the first judges an item by its scene, its own never text and the
// graph's edges, the second lets a speech or an answer inherit from its dialogue. Each scene is
// followed by its items, and the routes come last.
std::vector<ExploreItem> exploreItems(const Game& game) {
    const StoryMap map = StoryMap::of(game);
    const StoryGraph graph = StoryGraph::of(game, std::nullopt, nullptr);
    // Per scene, the graph's nodes by name, and for those with a way in (an edge to them) what each way in
    // is behind.
    std::map<std::string, std::string> nodeScene;
    std::set<std::string> named;
    // A node with no edge to it has no entry at all. That absence means nothing starts it, while a
    // plain way in leaves an entry holding an empty string.
    std::map<std::string, std::set<std::string>> waysIn;
    for (const StoryGraph::Node& n : graph.nodes) {
        // The scene is part of the key because two scenes may use the same id. Nodes of one scene
        // with the same name share their ways in.
        named.insert(n.scene + "|" + nodeName(n.label));
        nodeScene[n.id] = n.scene + "|" + nodeName(n.label);
    }
    for (const StoryGraph::Edge& e : graph.edges) {
        const auto to = nodeScene.find(e.to);
        if (to != nodeScene.end()) waysIn[to->second].insert(behindOf(e));
    }
    std::set<std::string> routedTo; // by a route some run may take
    // In "A -> B" the arrow is found at 1 and the name starts 4 further on, at B.
    for (const StoryRoute& route : map.routes)
        if (route.never.empty()) routedTo.insert(route.key.substr(route.key.find(" -> ") + 4));
    std::vector<ExploreItem> out;
    for (std::size_t s = 0; s < map.scenes.size(); ++s) {
        const SceneStory& scene = map.scenes[s];
        ExploreItem sceneItem{"scene " + scene.name, "scene " + scene.name, "", ""};
        // The first scene in the map is accepted without a route to it.
        if (s > 0 && !routedTo.contains(scene.name)) sceneItem.why = "no way in: no route leads to it";
        out.push_back(sceneItem);
        std::vector<ExploreItem> items;
        for (const StoryItem& item : scene.items) {
            // why keeps the first reason that applies: the scene's, then the item's never text,
            // then a missing edge.
            ExploreItem e{scene.name + ": " + item.key, item.label,
                          sceneItem.why.empty() ? "" : "no way in: its scene has none", ""};
            if (e.why.empty() && !item.never.empty()) e.why = "no way in: " + item.never;
            const std::string node = scene.name + "|" + itemNodeName(item.label);
            // For an item without a node the graph proves nothing, so it is not called unreachable
            // here.
            if (e.why.empty() && named.contains(node)) {
                const auto in = waysIn.find(node);
                if (in == waysIn.end())
                    e.why = "no way in: nothing starts it";
                else
                    e.behind = joined(in->second);
            }
            // The answer's own ad replaces a gate found above, and the pass below leaves it alone
            // because behind is then set.
            if (item.kind == "answer" && item.label.ends_with("(ad)")) e.behind = kAd;
            items.push_back(std::move(e));
        }
        // A speech or an answer is behind what its dialogue is behind.
        std::map<std::string, std::size_t> byKey;
        for (std::size_t i = 0; i < items.size(); ++i)
            byKey[items[i].item] = i;
        // "main: Dialogs[1].Speechs[0]" looks up "main: Dialogs[1]". If nothing starts that
        // dialogue, the speech gets "no way in: nothing starts it (its dialogue)". A why or behind
        // the item already has is kept.
        for (ExploreItem& e : items) {
            const auto owner = byKey.find(ownerKey(e.item));
            if (owner == byKey.end()) continue;
            const ExploreItem& dialogue = items[owner->second];
            if (&dialogue == &e) continue;
            if (e.why.empty() && !dialogue.why.empty()) e.why = dialogue.why + " (its dialogue)";
            if (e.behind.empty()) e.behind = dialogue.behind;
        }
        out.insert(out.end(), items.begin(), items.end());
    }
    for (const StoryRoute& route : map.routes)
        out.push_back({"route " + route.key, "route " + route.key,
                       route.never.empty() ? "" : "no way in: " + route.never, ""});
    return out;
}

// Reasons are tried in a fixed order: no way in, a gate, a scene never loaded, then a plain miss.
// A gated item in a scene that never loaded is thus listed by its gate.
Json unreachedJson(const std::vector<ExploreItem>& items, const std::set<std::string>& covered) {
    Json out = Json::array();
    for (const ExploreItem& e : items) {
        if (has(covered, e.item)) continue;
        std::string why = e.why;
        // "main: Dialogs[1]" gives main. The scene and route forms have no such separator, so the
        // test of the scene is skipped for them.
        const std::size_t colon = e.item.find(": ");
        const std::string scene = colon == std::string::npos ? std::string() : e.item.substr(0, colon);
        if (why.empty() && !e.behind.empty()) why = "behind " + e.behind;
        if (why.empty() && !scene.empty() && !has(covered, "scene " + scene))
            why = "its scene " + scene + " was never loaded";
        if (why.empty()) why = "not reached by these runs";
        out.push_back({{"item", e.item}, {"label", e.label}, {"why", why}});
    }
    return out;
}

// An item behind an ad or a gate has an empty why, so it must be covered too. An empty list gives
// true.
bool everyReachableCovered(const std::vector<ExploreItem>& items, const std::set<std::string>& covered) {
    return std::all_of(items.begin(), items.end(),
                       [&](const ExploreItem& e) { return !e.why.empty() || has(covered, e.item); });
}

// Needs runs, softLocks, broken, and coverage with total and unreached. The results are assigned,
// not added, so a second call gives the same figures.
void summarise(Json& report) {
    // These four ends are listed even at zero; crashed and broken appear once a run ends that way.
    std::map<std::string, int> scenes, errors, ends = {{"won", 0}, {"lost", 0}, {"quit", 0}, {"stuck", 0}};
    std::map<int, int> adsPerRun;
    int won = 0, lost = 0, crashes = 0, ended = 0, ads = 0;
    const Json& runs = report["runs"];
    for (const Json& r : runs) {
        for (const Json& s : r["scenes"])
            ++scenes[s.get<std::string>()];
        for (const Json& e : r["errors"])
            ++errors[e.get<std::string>()];
        won += r["won"].get<int>();
        lost += r["lost"].get<int>();
        crashes += r["crashed"].get<bool>();
        ended += r["ended"].get<bool>();
        ++ends[r["end"].get<std::string>()];
        ads += r["ads"].get<int>();
        ++adsPerRun[r["ads"].get<int>()];
    }
    report["merged"] = {{"runs", runs.size()},
                        {"scenes", scenes},
                        {"won", won},
                        {"lost", lost},
                        {"errors", errors},
                        {"crashes", crashes},
                        {"ended", ended},
                        {"softLocks", report["softLocks"].size()},
                        {"broken", report["broken"].size()}};
    Json levels = Json::object();
    // A scene listed by 3 of 4 runs gets 0.75. Without the casts the integer division would give
    // 0.
    for (const auto& [scene, n] : scenes)
        levels[scene] = static_cast<double>(n) / static_cast<double>(std::max<std::size_t>(1, runs.size()));
    report["levels"] = levels;
    report["ends"] = ends;
    Json perRun = Json::object();
    // JSON object keys are text, hence to_string. Runs with 0, 0 and 2 ads give "0": 2 and "2": 1,
    // with 2 watched.
    for (const auto& [n, count] : adsPerRun)
        perRun[std::to_string(n)] = count;
    report["ads"] = {{"watched", ads}, {"runs", perRun}};
    Json& coverage = report["coverage"];
    // Worked out anew because a merge shortens unreached: a total of 40 with 12 unreached gives
    // 28. The subtraction is unsigned, so the list must not be longer than total.
    coverage["reached"] = coverage["total"].get<std::size_t>() - coverage["unreached"].size();
}

// A null result means nothing was merged. error is set when the reports clash, and left as it was
// when the list is empty.
Json mergeReports(const std::vector<Json>& reports, std::string& error) {
    if (reports.empty()) return {};
    const Json& first = reports.front();
    Json out = {{"game", first["game"]},
                {"manifest", first["manifest"]},
                {"seed", first["seed"]},
                {"guided", false},
                {"complete", true}};
    // Keyed by run number, so the order in which the reports are given does not change the order
    // of the runs.
    std::map<int, Json> runs;
    std::map<std::string, Json> locks, breaks;
    std::map<std::string, int> items; // sorted, as one machine writes them
    std::vector<Json> unreached;
    for (std::size_t i = 0; i < reports.size(); ++i) {
        const Json& r = reports[i];
        // A guided run starts from a corpus grown by earlier runs, so its own seed does not settle
        // it. A different total means the reports do not share one list of items.
        if (r["game"] != first["game"] || r["seed"] != first["seed"] || r["guided"].get<bool>() ||
            r["coverage"]["total"] != first["coverage"]["total"]) {
            error = "the reports are not shards of one random exploration (the same game and --seed, "
                    "without --guided)";
            return {};
        }
        out["complete"] = out["complete"].get<bool>() && r["complete"].get<bool>();
        // emplace refuses a number already present. Without this check, a shard given twice would
        // have its coverage counts doubled.
        for (const Json& run : r["runs"])
            if (!runs.emplace(run["run"].get<int>(), run).second) {
                error = fmt::format("run {} is in two of the reports", run["run"].get<int>());
                return {};
            }
        // Counts add up: 3 in one shard and 5 in another give 8, starting from 0 for an item not
        // met before.
        for (const auto& [item, n] : r["coverage"]["items"].items())
            items[item] += n.get<int>();
        if (i == 0) unreached = r["coverage"]["unreached"].get<std::vector<Json>>();
        // Keeps what every report so far lists. [A, B, C] and then [B, C, D] leave [B, C]: the
        // second shard reached A and the first reached D. The first report is compared with itself
        // and loses nothing.
        std::erase_if(unreached, [&](const Json& u) {
            const Json& theirs = r["coverage"]["unreached"];
            return std::none_of(theirs.begin(), theirs.end(),
                                [&](const Json& t) { return t["item"] == u["item"]; });
        });
        // A finding met in several shards: its runs together, the reproducer of the shortest first run.
        auto fold = [&](std::map<std::string, Json>& into, const char* list, const char* key) {
            for (const Json& f : r[list]) {
                const std::string k = f[key];
                auto [at, fresh] = into.emplace(k, f);
                if (fresh) continue;
                Json& kept = at->second;
                // Copied before kept may be replaced, or its run numbers would go with it.
                std::vector<int> all = kept["runs"].get<std::vector<int>>();
                for (const Json& n : f["runs"])
                    all.push_back(n);
                std::sort(all.begin(), all.end());
                // Fewer frames win, and on a tie the lower first run. If kept has 900 frames and
                // runs [2, 8], and f has 700 and [5], the entry becomes f with runs [2, 5, 8]. A
                // finding must list at least one run, as the first is read.
                const bool shorter =
                    std::make_pair(f["frames"].get<std::uint64_t>(), f["runs"][0].get<int>()) <
                    std::make_pair(kept["frames"].get<std::uint64_t>(), kept["runs"][0].get<int>());
                if (shorter) kept = f;
                kept["runs"] = all;
            }
        };
        fold(locks, "softLocks", "where");
        fold(breaks, "broken", "check");
    }
    out["runs"] = Json::array();
    for (auto& [index, run] : runs)
        out["runs"].push_back(run);
    out["softLocks"] = Json::array();
    for (auto& [where, lock] : locks)
        out["softLocks"].push_back(lock);
    out["broken"] = Json::array();
    for (auto& [check, b] : breaks)
        out["broken"].push_back(b);
    out["crashes"] = Json::array();
    // Crashes are not folded: two at the same place stay two entries, sorted by run.
    for (const Json& r : reports)
        for (const Json& c : r["crashes"])
            out["crashes"].push_back(c);
    std::sort(out["crashes"].begin(), out["crashes"].end(),
              [](const Json& a, const Json& b) { return a["run"] < b["run"]; });
    // reached is still absent here; summarise derives it from total and unreached, along with the
    // counts of the lists above.
    out["coverage"] = {{"total", first["coverage"]["total"]}, {"items", items}, {"unreached", unreached}};
    summarise(out);
    return out;
}

bool writeReport(const Json& report, const std::filesystem::path& out,
                 const std::vector<std::filesystem::path>& extra, const Game* game) {
    std::error_code ec;
    // A directory that already exists is no error.
    std::filesystem::create_directories(out, ec);
    bool written = !ec;
    auto put = [&](const std::filesystem::path& file, const std::string& text) {
        // Binary mode keeps line ends from being translated on Windows. The unnamed stream closes
        // at the end of this statement, before the file is looked for.
        std::ofstream(file, std::ios::binary) << text;
        written = written && std::filesystem::exists(file);
    };
    // The timelines come out of the report itself, so a merge can write the reproducers without
    // the shards' own copies.
    for (const char* list : {"softLocks", "broken", "crashes"})
        for (const Json& f : report[list])
            put(out / f["reproducer"].get<std::string>(), f["timeline"].get<std::string>());
    put(out / "report.json", jsonText(report, 2) + "\n");
    // These paths are taken as given, not placed under out, and no directory is made for them. An
    // extension other than .html gets the JSON.
    for (const std::filesystem::path& file : extra)
        put(file, file.extension() == ".html" ? reportPage(report, game) : jsonText(report, 2) + "\n");
    return written;
}

std::string reportPage(const Json& report, const Game* game) {
    // Joined with plus because fmt::format would read the braces of the style rules as fields.
    std::string html =
        "<!doctype html>\n<html><head><meta charset=\"utf-8\"><title>explore: " + shown(report["game"]) +
        "</title>\n<style>body{font:14px sans-serif;margin:2em}table{border-collapse:collapse}"
        "td,th{border:1px solid #ccc;padding:2px 6px;text-align:left}"
        ".hit{background:#d8f5d8}.miss{background:#f8d8d8}.node{display:inline-block;"
        "margin:2px;padding:2px 6px;border:1px solid #888;border-radius:4px}"
        "pre{background:#f4f4f4;padding:6px}</style></head><body>\n";
    const Json& cov = report["coverage"];
    html += fmt::format("<h1>explore: {}</h1>\n<p>{} runs (seed {}{}); coverage {} of {} items</p>\n",
                        shown(report["game"]), report["runs"].size(), shown(report["seed"]),
                        report["guided"].get<bool>() ? ", guided" : "", shown(cov["reached"]),
                        shown(cov["total"]));
    html += "<h2>How runs ended</h2>\n<table><tr><th>end</th><th>runs</th></tr>\n";
    for (const auto& [end, n] : report["ends"].items())
        html += fmt::format("<tr><td>{}</td><td>{}</td></tr>\n", escaped(end), shown(n));
    html += "</table>\n<h2>Runs reaching each scene</h2>\n<table><tr><th>scene</th><th>share</th></tr>\n";
    for (const auto& [scene, share] : report["levels"].items())
        html += fmt::format("<tr><td>{}</td><td>{:.1f}%</td></tr>\n", escaped(scene),
                            100.0 * share.get<double>());
    html += "</table>\n<h2>Ads watched per session</h2>\n<table><tr><th>ads</th><th>runs</th></tr>\n";
    for (const auto& [n, runs] : report["ads"]["runs"].items())
        html += fmt::format("<tr><td>{}</td><td>{}</td></tr>\n", escaped(n), shown(runs));
    html += "</table>\n";
    // One layout serves three lists, with key naming the field used as heading. runs falls back to
    // an empty list for an entry without it.
    auto findings = [&](const char* list, const char* title, const char* key) {
        html += fmt::format("<h2>{}</h2>\n", title);
        if (report[list].empty()) html += "<p>none</p>\n";
        for (const Json& f : report[list])
            html += fmt::format(
                "<h3>{}</h3>\n<p>runs {}; reproducer {} ({} of {} actions kept)</p>\n<pre>{}</pre>\n",
                shown(f[key]), shown(f.value("runs", Json::array())), shown(f["reproducer"]),
                shown(f["kept"]), shown(f["actions"]), shown(f["timeline"]));
    };
    findings("softLocks", "Soft-locks", "where");
    findings("broken", "Checks broken", "check");
    findings("crashes", "Crashes", "where");
    if (game) {
        // The story graph, each node marked by whether a run reached it.
        CoverageRuns reached;
        // Splits the item texts back into scenes and routes. Indexing alone makes the entry for
        // "scene main", so a loaded scene counts even with no item reached in it; "main:
        // Dialogs[1]" adds Dialogs[1] under main. Both prefixes are 6 characters long.
        for (const auto& [item, n] : cov["items"].items()) {
            if (item.rfind("scene ", 0) == 0)
                reached.scenes[item.substr(6)];
            else if (item.rfind("route ", 0) == 0)
                reached.routes.insert(item.substr(6));
            else if (const std::size_t colon = item.find(": "); colon != std::string::npos)
                reached.scenes[item.substr(0, colon)].insert(item.substr(colon + 2));
        }
        // Coverage is passed in here, unlike in exploreItems, so that the nodes can be marked as
        // hit or missed.
        const StoryGraph graph = StoryGraph::of(*game, std::nullopt, &reached);
        // Edges give their target by id. The names are gathered first because a target may come
        // later in the list or lie in another scene.
        std::map<std::string, std::string> names;
        for (const StoryGraph::Node& n : graph.nodes)
            names[n.id] = nodeName(n.label);
        html += "<h2>Coverage on the story graph</h2>\n";
        for (const std::string& scene : graph.scenes) {
            html += "<h3>" + escaped(scene) + "</h3>\n<div>";
            for (const StoryGraph::Node& n : graph.nodes) {
                if (n.scene != scene) continue;
                std::string ways;
                for (const StoryGraph::Edge& e : graph.edges)
                    if (e.from == n.id)
                        ways += "<br>&rarr; " + escaped(names[e.to]) +
                                (e.label.empty() ? "" : " (" + escaped(e.label) + ")");
                html += fmt::format("<span class=\"node {}\">{}{}</span>", n.unreached ? "miss" : "hit",
                                    escaped(nodeName(n.label)), ways);
            }
            html += "</div>\n";
        }
    }
    html += "<h2>Never reached</h2>\n<table><tr><th>item</th><th>why</th></tr>\n";
    // Items with no way in are listed too, and the why column tells them from those the runs
    // merely missed.
    for (const Json& u : cov["unreached"])
        html += fmt::format("<tr class=\"miss\"><td>{}</td><td>{}</td></tr>\n", shown(u["label"]),
                            shown(u["why"]));
    html += "</table>\n</body></html>\n";
    return html;
}

} // namespace casework
