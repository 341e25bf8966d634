/*
 * Merges the coverage files of one or more runs, sets them against what the game's story map
 * lists, and prints a text table or one JSON document. Control runs from CoverageCommand::run into
 * coverageCommand: CoverageRuns::read unions the files into sets, openGame loads the manifest,
 * StoryMap::of lists the items and routes, and report counts hits and misses for printText or
 * toJson. The Report keeps pointers into the StoryMap, so the map has to stay alive until the
 * output is written. Failures come back as false or null, with the exit code in the code
 * parameter.
 */
#include "tool/CoverageCommand.h"

#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/Reflection.h"
#include "casework/loader/Game.h"
#include "casework/loader/TextFile.h"
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/Player.h"
#include "tool/StoryMap.h"

#include <fmt/format.h>

#include <CLI/CLI.hpp>

#include <cstdio>
#include <map>
#include <set>

namespace casework {
namespace {

// Adds one coverage file; false (reported) when it cannot be read or is not one.
bool merge(const std::filesystem::path& path, CoverageRuns& into, int& code) {
    std::string text, error;
    if (!readTextFile(path, text, error)) {
        std::fprintf(stderr, "casework: cannot open the coverage file %s: %s\n", path.string().c_str(),
                     error.c_str());
        code = exit_code::kCannotOpen;
        return false;
    }
    // With exceptions off, malformed JSON yields a discarded value, which is not an object, so the
    // check below reports it as bad data.
    const Json doc = Json::parse(text, nullptr, false);
    // All of this is checked before anything is merged, so a rejected file leaves into as it was.
    // contains has to come before the indexing, because a const document must not be indexed with
    // an absent key.
    if (!doc.is_object() || !doc.contains("scenes") || !doc["scenes"].is_object() ||
        !doc.contains("routes") || !doc["routes"].is_array() || !doc.value("game", Json()).is_string()) {
        std::fprintf(stderr, "casework: %s is not a coverage file (casework play --coverage writes them)\n",
                     path.string().c_str());
        code = exit_code::kBadData;
        return false;
    }
    if (into.game.empty()) {
        // The manifest is named relative to the coverage file's folder, so that the file reads the same from
        // any folder; a file written before that named it relative to where `play` ran.
        const std::filesystem::path game = doc["game"].get<std::string>();
        // For example, runs/a.json naming ../game.json gives runs/../game.json, which normalizes
        // to game.json.
        std::filesystem::path beside = (path.parent_path() / game).lexically_normal();
        // Shown as a path from the current folder when it is below it, else as a whole path.
        std::error_code ec;
        const std::filesystem::path fromHere = std::filesystem::proximate(beside, ec);
        if (!ec && !fromHere.empty() && *fromHere.begin() != "..") beside = fromHere;
        // When nothing exists beside the coverage file, a relative name is kept as written and so
        // resolves from the current folder; an absolute name is also used as written.
        into.game = (game.is_relative() && std::filesystem::exists(beside) ? beside : game).string();
    }
    for (const auto& [scene, items] : doc["scenes"].items()) {
        std::set<std::string>& reached = into.scenes[scene]; // a scene loaded counts even with nothing in it
        for (const Json& item : items)
            if (item.is_string()) reached.insert(item.get<std::string>());
    }
    for (const Json& route : doc["routes"])
        if (route.is_string()) into.routes.insert(route.get<std::string>());
    return true;
}

// A tally: add raises total on every call and reached only on a hit, so reached cannot pass total.
struct Count {
    std::size_t reached = 0, total = 0;
    void add(bool hit) {
        ++total;
        reached += hit ? 1 : 0;
    }
    std::string text() const {
        // A dash stands for nothing to reach and keeps the division below away from zero.
        // Otherwise 2 hits of 3 give "2/3 67%".
        if (total == 0) return "-";
        return fmt::format("{}/{} {:.0f}%", reached, total,
                           100.0 * static_cast<double>(reached) / static_cast<double>(total));
    }
    Json json() const { return {{"reached", reached}, {"total", total}}; }
};

// One row of the report. kinds has entries only for kinds the scene has items of, and missed holds
// pointers the report does not own.
struct SceneReport {
    std::string name;
    bool loaded = false;
    std::map<std::string, Count> kinds;
    Count all;
    std::vector<const StoryItem*> missed;
};

// all counts story items and leaves routes out; runs stays 0 until coverageCommand fills it in.
struct Report {
    std::vector<SceneReport> scenes;
    Count routes, all;
    std::vector<std::string> missedRoutes;
    std::size_t runs = 0;
};

// Walks the map and looks its items up in the merged runs, so a scene or item key that the map
// does not list adds nothing to the counts.
Report report(const StoryMap& map, const CoverageRuns& merged) {
    Report r;
    for (const SceneStory& scene : map.scenes) {
        // The reference is good only until the next emplace_back, so s has to be finished within
        // this pass.
        SceneReport& s = r.scenes.emplace_back();
        s.name = scene.name;
        auto it = merged.scenes.find(scene.name);
        s.loaded = it != merged.scenes.end();
        for (const StoryItem& item : scene.items) {
            // loaded is tested first because it must not be dereferenced when the scene was not
            // found. Items of a scene that no run loaded all count as missed.
            const bool hit = s.loaded && it->second.contains(item.key);
            s.kinds[item.kind].add(hit);
            s.all.add(hit);
            r.all.add(hit);
            if (!hit) s.missed.push_back(&item);
        }
    }
    // Routes the game names, and any other route a run took (the boot scene's resume, for one).
    std::set<std::string> routes;
    for (const StoryRoute& route : map.routes)
        routes.insert(route.key);
    // A route outside the map counts as reached and also raises the total: with 4 named routes, 2
    // of them taken and 1 other taken, the tally is 3 of 5.
    routes.insert(merged.routes.begin(), merged.routes.end());
    for (const std::string& route : routes) {
        const bool hit = merged.routes.contains(route);
        r.routes.add(hit);
        if (!hit) r.missedRoutes.push_back(route);
    }
    return r;
}

void printText(const Report& r, const std::string& game) {
    std::printf("coverage of %s (%zu run%s): %s\n\n", game.c_str(), r.runs, r.runs == 1 ? "" : "s",
                r.all.text().c_str());
    std::string header = fmt::format("{:<12}", "scene");
    for (const StoryKind& kind : storyKinds())
        header += fmt::format(" {:<14}", kind.plural);
    std::printf("%s all\n", header.c_str());
    for (const SceneReport& s : r.scenes) {
        std::string line = fmt::format("{:<12}", s.name);
        // Uses the same order and width as the header loop; change one and the columns no longer
        // line up.
        for (const StoryKind& kind : storyKinds()) {
            auto it = s.kinds.find(kind.name);
            line += fmt::format(" {:<14}", it == s.kinds.end() ? "-" : it->second.text());
        }
        std::printf("%s %s%s\n", line.c_str(), s.all.text().c_str(), s.loaded ? "" : " (never loaded)");
    }
    std::printf("routes       %s\n", r.routes.text().c_str());
    // Shared by the two loops below, so the heading appears once, before the first miss of either
    // sort, and not at all when nothing was missed.
    bool header2 = false;
    for (const SceneReport& s : r.scenes)
        for (const StoryItem* item : s.missed) {
            if (!header2) std::printf("\nnot reached:\n");
            header2 = true;
            std::printf("  %s: %s  (%s)\n", s.name.c_str(), item->label.c_str(), item->key.c_str());
        }
    for (const std::string& route : r.missedRoutes) {
        if (!header2) std::printf("\nnot reached:\n");
        header2 = true;
        std::printf("  route %s\n", route.c_str());
    }
}

Json toJson(const Report& r, const std::string& game) {
    Json scenes = Json::array();
    for (const SceneReport& s : r.scenes) {
        Json kinds = Json::object();
        for (const auto& [kind, count] : s.kinds)
            kinds[kind] = count.json();
        Json missed = Json::array();
        for (const StoryItem* item : s.missed)
            missed.push_back({{"key", item->key}, {"kind", item->kind}, {"label", item->label}});
        scenes.push_back({{"name", s.name},
                          {"loaded", s.loaded},
                          {"kinds", kinds},
                          {"all", s.all.json()},
                          {"missed", missed}});
    }
    Json routes = r.routes.json();
    routes["missed"] = r.missedRoutes;
    return {{"game", game}, {"runs", r.runs}, {"all", r.all.json()}, {"scenes", scenes}, {"routes", routes}};
}

} // namespace

// Stops at the first bad file. What earlier files added stays, so after false the object holds a
// partial merge.
bool CoverageRuns::read(const std::vector<std::filesystem::path>& files, int& code) {
    for (const auto& file : files)
        if (!merge(file, *this, code)) return false;
    return true;
}

bool CoverageRuns::reached(const std::string& scene, const std::string& key) const {
    auto it = scenes.find(scene);
    return it != scenes.end() && it->second.contains(key);
}

int coverageCommand(const CoverageOptions& opt) {
    CoverageRuns merged;
    int code = exit_code::kDone;
    if (!merged.read(opt.files, code)) return code;
    const std::filesystem::path game = opt.game ? *opt.game : std::filesystem::path(merged.game);
    std::unique_ptr<Game> g = openGame(game, code);
    if (!g) return code;
    const StoryMap map = StoryMap::of(*g); // the report points into it
    Report r = report(map, merged);
    // Counts the files given, not distinct ones: a file named twice is two runs, though it adds no
    // new keys.
    r.runs = opt.files.size();
    if (opt.json)
        std::printf("%s\n", jsonText(toJson(r, game.string()), 2).c_str());
    else
        printText(r, game.string());
    // Missed items do not change the result; only a file or game that fails to load does.
    return exit_code::kDone;
}

namespace {

// Parsing writes into these members, so the same object has to live from define through to run.
class CoverageCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "coverage", "Merge the coverage FILEs of runs (play --coverage) and report, per scene, what they "
                        "reached and what no run reached.");
        cmd->add_option("FILE", options_.files, "coverage files of runs of one game")->required();
        cmd->add_option("--game", options_.game,
                        "the game's manifest (default: the one the first FILE names)");
        cmd->add_option("--format", format_, "a table and a list (default) or one JSON document")
            ->check(CLI::IsMember({"text", "json"}));
        return cmd;
    }

    int run() override {
        // Only text or json can arrive here, since IsMember rejects other values during parsing.
        options_.json = format_ == "json";
        return coverageCommand(options_);
    }

private:
    CoverageOptions options_;
    std::string format_ = "text";
};

const CommandRegistration kCoverage{kOrderCoverage, "coverage",
                                    [] { return std::unique_ptr<Command>(new CoverageCommand); }};

} // namespace

} // namespace casework
