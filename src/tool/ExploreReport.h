#pragma once
// ExploreReport: the explorer's report, as one machine writes it and as `casework explore merge` rebuilds
// it from shard reports. Everything in it is a function of its runs and findings (the figures are summed
// from the runs, coverage counts add up, what no run reached is what no shard reached), so merging the
// reports of the shards of an exploration gives the report one machine running all its runs writes.

#include "casework/engine/core/Reflection.h"
#include "tool/Explorer.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace casework {

class Game;

/// A run as the report lists it, and back.
Json runJson(const ExploreRun& run);
ExploreRun runFromJson(const Json& j);

/// An item of the game's story a run could reach: "scene NAME", "route A -> B" or "SCENE: KEY" (StoryMap's
/// items), with what a writer recognises and, when the story graph or the scripts' story traits show no way
/// to it, why.
struct ExploreItem {
    std::string item, label;
    std::string why; ///< empty when it has a way in; else "no way in: ..." (no run can reach it)
    /// What every way in to it is behind: "a rewarded ad", "an affection level" (StoryTraits::gated), both
    /// joined by " or "; empty when a plain way leads to it.
    std::string behind;
};
std::vector<ExploreItem> exploreItems(const Game& game);

/// The items of `items` that `covered` lacks, as the report lists them: {"item", "label", "why"}, why telling
/// what keeps it unreached (no way in, a rewarded ad, an affection level, its scene never loaded) or that
/// the runs missed it.
Json unreachedJson(const std::vector<ExploreItem>& items, const std::set<std::string>& covered);
/// True when `covered` holds every item of `items` that has a way in.
bool everyReachableCovered(const std::vector<ExploreItem>& items, const std::set<std::string>& covered);

/// Adds the figures derived from report["runs"] and report["coverage"]: "merged", "ends", "levels", "ads".
void summarise(Json& report);

/// Merges shard reports into one; empty (with `error`) when they are not of one exploration.
Json mergeReports(const std::vector<Json>& reports, std::string& error);

/// Writes report.json and every reproducer the report holds into `out`, and each of `extra` (.json: the
/// report; .html: its page, with the story graph of `game` when it is given); false when one cannot be
/// written.
bool writeReport(const Json& report, const std::filesystem::path& out,
                 const std::vector<std::filesystem::path>& extra, const Game* game);

/// The report as one self-contained HTML page: coverage on the story graph, the problems with their
/// reproducers, how runs ended. Every text is escaped; the page fetches nothing.
std::string reportPage(const Json& report, const Game* game);

} // namespace casework
