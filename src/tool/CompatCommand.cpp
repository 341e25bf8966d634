// `casework compat OLD_GAME NEW_GAME`: does progress saved by the old version of a game still work in the
// new one? Each timeline is played on the old version; at every level start and finish the save is taken as
// that frame left it, resumed in both versions with the rest of the timeline, and what differs is a break
// (tool/SaveCheck.h says which).
#include "casework/loader/Game.h"
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/GitRevision.h"
#include "tool/GoldenRun.h"
#include "tool/SaveCheck.h"
#include "tool/Timeline.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <cstdio>
#include <map>

namespace casework {
namespace {

// One save taken from the old version's run.
struct Save {
    GoldenRun::LevelMoment moment;
    TracedPrefsStore::Values values;
};

// "walkthrough.timeline:51: save at the start of Level2, f1586": the line is the timeline's next action.
std::string savePlace(const Golden& golden, const GoldenRun::LevelMoment& m) {
    const std::string when =
        m.finish ? "the end of " + m.level + " (" + m.result + ")" : "the start of " + m.level;
    const std::string line = m.timelineLine ? fmt::format("{}:{}", golden.name, m.timelineLine) : golden.name;
    return fmt::format("{}: save at {}, f{}", line, when, m.frame);
}

class CompatCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "compat",
            "Check that progress saved by OLD_GAME still works in NEW_GAME: each timeline (the golden ones "
            "of OLD_GAME's folder by default) is played on the old version, the save at every level start "
            "and end is resumed in both, and each difference is reported (a stored key no longer read or "
            "read as another type, a saved scene that is gone, a route that leads elsewhere, a level that "
            "can no longer be finished). Exit 1 on a break (see docs/updates.md).");
        cmd->add_option("GAMES", games_, "OLD_GAME NEW_GAME (manifests), or NEW_GAME alone with --old")
            ->required()
            ->expected(1, 2);
        cmd->add_option("--input", inputs_, "a timeline to play instead of the goldens (repeatable)");
        cmd->add_option("--old", revision_,
                        "take OLD_GAME from NEW_GAME's folder at this git revision (a tag, a branch, a "
                        "commit)");
        return cmd;
    }

    int run() override {
        GameVersions versions;
        if (const int code = versions.resolve(games_, revision_); code != exit_code::kDone) return code;
        const std::vector<Golden> timelines =
            inputs_.empty() ? goldenTimelines(versions.oldManifest) : namedTimelines(inputs_);
        if (timelines.empty()) {
            std::fprintf(stderr,
                         "casework: %s has no golden timeline (NAME.timeline beside NAME.expected); "
                         "name one with --input\n",
                         versions.oldName.c_str());
            return exit_code::kUsage;
        }
        std::size_t saves = 0, breaks = 0;
        for (const Golden& golden : timelines) {
            int code = exit_code::kDone;
            if (!check(versions, golden, saves, breaks, code)) return code;
        }
        std::printf("compat: %zu break%s in %zu save%s of %zu timeline%s (%s -> %s)\n", breaks,
                    breaks == 1 ? "" : "s", saves, saves == 1 ? "" : "s", timelines.size(),
                    timelines.size() == 1 ? "" : "s", versions.oldName.c_str(),
                    versions.newManifest.string().c_str());
        return breaks ? exit_code::kDiffers : exit_code::kDone;
    }

private:
    // Plays one timeline and checks every save it makes; false with `code` when a game or the timeline
    // cannot be read.
    bool check(const GameVersions& v, const Golden& golden, std::size_t& saves, std::size_t& breaks,
               int& code) {
        const std::unique_ptr<Game> oldGame = openGoldenGame(v.oldManifest, golden, code);
        if (!oldGame) return false;
        const std::unique_ptr<Game> newGame = openGoldenGame(v.newManifest, golden, code);
        if (!newGame) return false;
        std::vector<TimelineEntry> oldTimeline, newTimeline;
        if ((code = readTimeline(golden.timeline, oldGame->settings().frameTime, oldTimeline)) !=
                exit_code::kDone ||
            (code = readTimeline(golden.timeline, newGame->settings().frameTime, newTimeline)) !=
                exit_code::kDone)
            return false;
        std::vector<Save> taken;
        TracedPrefsStore fresh;
        const GoldenRun::OnMoment take = [&](const GoldenRun::LevelMoment& m) {
            taken.push_back({m, fresh.values()});
        };
        (void)GoldenRun::play(*oldGame, fresh, oldTimeline, take, false);
        // A break seen at one save is usually seen at the later ones too: each is told once, where it first
        // shows, with the count of the saves that repeat it.
        std::vector<std::pair<std::string, std::string>> found; // place, break
        std::map<std::string, std::size_t> repeats;
        for (const Save& save : taken) {
            TracedPrefsStore oldStore(save.values), newStore(save.values);
            const GoldenRun oldRun = GoldenRun::play(
                *oldGame, oldStore,
                remainingTimeline(oldTimeline, save.moment.timelineDone, save.moment.frame), {}, false);
            const GoldenRun newRun = GoldenRun::play(
                *newGame, newStore,
                remainingTimeline(newTimeline, save.moment.timelineDone, save.moment.frame), {}, false);
            for (std::string& b : saveBreaks(save.values, {oldGame->sceneNames(), oldRun, oldStore.reads()},
                                             {newGame->sceneNames(), newRun, newStore.reads()}))
                if (repeats[b]++ == 0) found.emplace_back(savePlace(golden, save.moment), std::move(b));
        }
        for (const auto& [place, what] : found) {
            const std::size_t more = repeats[what] - 1;
            std::printf("%s: %s%s\n", place.c_str(), what.c_str(),
                        more ? fmt::format(" (and at {} later save{})", more, more == 1 ? "" : "s").c_str()
                             : "");
        }
        saves += taken.size();
        breaks += found.size();
        return true;
    }

    std::vector<std::filesystem::path> games_;
    std::vector<std::filesystem::path> inputs_;
    std::optional<std::string> revision_;
};

const CommandRegistration kCompat{kOrderCompat, "compat",
                                  [] { return std::unique_ptr<Command>(new CompatCommand); }};

} // namespace
} // namespace casework
