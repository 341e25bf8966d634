/*
 * Finds golden timelines beside a manifest, opens the game in the language a timeline calls for,
 * and plays it in memory while noting scene loads and level starts and finishes. A timeline is
 * parsed with the game's frame time before its entries go to GoldenRun::play. There a transcript
 * callback collects level events during a frame, and the loop around PlaySession::step completes
 * them once that step returns. remainingTimeline rebases what is left of a timeline for a later
 * run.
 */
#include "tool/GoldenRun.h"

#include "casework/loader/Game.h"
#include "casework/loader/TextFile.h"
#include "casework/locale/Translation.h"
#include "tool/ExitCode.h"
#include "tool/PlaySession.h"
#include "tool/Player.h"
#include "tool/Timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace casework {

std::vector<Golden> goldenTimelines(const std::filesystem::path& manifest) {
    // A bare "game.json" has an empty parent path, which cannot be listed, so "." stands in for
    // it.
    const std::filesystem::path folder = manifest.parent_path().empty() ? "." : manifest.parent_path();
    std::vector<Golden> out;
    std::error_code error;
    // Error codes all along: a folder that cannot be listed has no goldens, it does not stop the tool.
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
         it.increment(error)) {
        const std::filesystem::path& path = it->path();
        std::error_code fileError;
        if (path.extension() != ".timeline" || !it->is_regular_file(fileError)) continue;
        if (!std::filesystem::is_regular_file(std::filesystem::path(path).replace_extension(".expected"),
                                              fileError))
            continue;
        Golden g{path, path.filename().string(), std::nullopt};
        // walkthrough.fr.timeline: the stem's own extension names the language.
        const std::string language = path.stem().extension().string();
        // For walkthrough.fr.timeline the stem is walkthrough.fr and its extension ".fr", giving
        // locale/fr.csv; walkthrough.timeline gives an empty string. Without such a table the
        // golden is still listed, with no locale.
        if (language.size() > 1) {
            const std::filesystem::path table =
                std::filesystem::path("locale") / (language.substr(1) + ".csv");
            if (std::filesystem::is_regular_file(folder / table, fileError)) g.localeTable = table;
        }
        out.push_back(std::move(g));
    }
    // Directory order is unspecified, so sorting keeps reports in the same order from run to run.
    std::sort(out.begin(), out.end(), [](const Golden& a, const Golden& b) { return a.name < b.name; });
    return out;
}

std::vector<Golden> namedTimelines(const std::vector<std::filesystem::path>& files) {
    std::vector<Golden> out;
    for (const std::filesystem::path& f : files)
        out.push_back({f, f.generic_string(), std::nullopt});
    return out;
}

std::unique_ptr<Game> openGoldenGame(const std::filesystem::path& manifest, const Golden& golden, int& code) {
    std::unique_ptr<Game> game = openGame(manifest, code);
    if (!game || !golden.localeTable) return game;
    PlayOptions options;
    options.locale = manifest.parent_path() / *golden.localeTable;
    std::string firstFinding;
    // Lines the table lacks keep their text in both versions alike; only an unusable table stops.
    if ((code = useLocale(options, *game, firstFinding)) != exit_code::kDone) return nullptr;
    return game;
}

int readTimeline(const std::filesystem::path& path, double frameTime, std::vector<TimelineEntry>& out) {
    std::string text, error;
    if (!readTextFile(path, text, error)) {
        std::fprintf(stderr, "casework: cannot open the timeline %s: %s\n", path.string().c_str(),
                     error.c_str());
        return exit_code::kCannotOpen;
    }
    Timeline timeline;
    std::vector<std::string> errors;
    if (!timeline.parse(text, path.string(), frameTime, errors)) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "%s\n", e.c_str());
        return exit_code::kBadData;
    }
    // Assigned after a successful parse, so on either failure the caller's entries stay as they
    // were.
    out = timeline.entries();
    return exit_code::kDone;
}

// With atFrame 100, an absolute entry at frame 130 moves to 30, and one at 90, already past, moves
// to 1.
std::vector<TimelineEntry> remainingTimeline(const std::vector<TimelineEntry>& timeline, std::size_t from,
                                             std::uint64_t atFrame) {
    std::vector<TimelineEntry> out;
    for (std::size_t k = from; k < timeline.size(); ++k) {
        TimelineEntry e = timeline[k];
        e.startedAt = 0;
        // An empty out marks the first entry kept: if relative, its offset becomes its frame, with
        // 0 raised to 1. Later relative entries keep the frame they had.
        if (out.empty() && e.relative)
            e.frame = std::max<std::uint64_t>(1, e.offset);
        else if (!e.relative)
            e.frame = e.frame > atFrame ? e.frame - atFrame : 1;
        out.push_back(std::move(e));
    }
    return out;
}

// Digits are read up to the first other character, so "[f12 t=" gives 12; no digit after "[f"
// gives 0.
std::uint64_t lineFrame(const std::string& line) {
    if (line.size() < 3 || line[0] != '[' || line[1] != 'f') return 0;
    std::uint64_t frame = 0;
    for (std::size_t k = 2; k < line.size() && line[k] >= '0' && line[k] <= '9'; ++k)
        frame = frame * 10 + static_cast<std::uint64_t>(line[k] - '0');
    return frame;
}

namespace {

// A run ends once its timeline has waited this long for one action (without a scene load).
constexpr double kWaitSeconds = 60.0;

// The NameLevel and result of an analytics level event's parameters.
void readLevelEvent(std::string_view params, GoldenRun::LevelMoment& moment) {
    // With exceptions turned off, malformed text yields a value that is not an object, so the
    // moment keeps its empty fields and the run goes on.
    const Json json = Json::parse(params, nullptr, false);
    if (!json.is_object()) return;
    if (const auto it = json.find("level_name"); it != json.end() && it->is_string())
        moment.level = it->get<std::string>();
    if (const auto it = json.find("result"); it != json.end() && it->is_string())
        moment.result = it->get<std::string>();
}

// As `play` stops without limits: 10 s after the timeline's end, never past an hour.
PlaySession::StopRules stopRules(double frameTime) {
    PlaySession::StopRules rules;
    // The cast truncates, so the small addition keeps a quotient that rounding left just under a
    // whole number from losing a frame. At 0.02 s a frame the limit is 180000.
    rules.frameLimit = static_cast<std::uint64_t>(3600.0 / frameTime + 1e-9);
    rules.limitReason = "3600 s played, the longest run without limits";
    rules.idleSeconds = 10.0;
    return rules;
}

} // namespace

GoldenRun GoldenRun::play(const Game& game, TracedPrefsStore& store, std::vector<TimelineEntry> timeline,
                          const OnMoment& onMoment, bool keepLines) {
    GoldenRun run;
    // Level events of the frame in progress, held until step returns, when the frame's finished
    // actions can be counted.
    std::vector<LevelMoment> pending;
    Transcript::Options options;
    options.trace = true;
    if (keepLines) options.onLine = [&run](const std::string& line) { run.lines.push_back(line); };
    // Null until the session is constructed; a scene reported before then is stamped frame 0.
    const PlaySession* playing = nullptr;
    options.onEvent = [&run, &pending, &playing](std::string_view kind, std::string_view text) {
        if (kind == "scene") {
            run.scenes.push_back(
                {std::string(text.substr(0, text.find(" (index "))), playing ? playing->framesPlayed() : 0});
            return;
        }
        if (kind != "analytics") return;
        LevelMoment moment;
        if (text.starts_with("level_start "))
            moment.finish = false;
        else if (text.starts_with("level_finish "))
            moment.finish = true;
        else
            return;
        readLevelEvent(text.substr(text.find(' ') + 1), moment);
        pending.push_back(std::move(moment));
    };
    const double frameTime = game.settings().frameTime;
    // The session takes the timeline by move, so this earlier copy is what turns finished counts
    // into line numbers.
    const std::vector<TimelineEntry> entries = timeline;
    PlaySession session(game, store, std::move(options), std::move(timeline), stopRules(frameTime));
    playing = &session;
    std::size_t progress = 0, loads = 0;
    std::uint64_t lastProgress = 0;
    const auto patience = static_cast<std::uint64_t>(kWaitSeconds / frameTime + 1e-9);
    while (session.step()) {
        // A timeline written for the other version can wait for what never comes (a scene renamed).
        if (session.timelineFinished() != progress || run.scenes.size() != loads) {
            // A finished action or a scene load restarts the wait, so the limit measures a
            // standstill and not the length of the run.
            progress = session.timelineFinished();
            loads = run.scenes.size();
            lastProgress = session.framesPlayed();
        } else if (session.inputLeft() && session.framesPlayed() - lastProgress >= patience) {
            const int line = progress < entries.size() ? entries[progress].line : 0;
            session.end(fmt::format("line {} waited {:g} s", line, kWaitSeconds));
        }
        // The commit comes before onMoment, so that the callback finds this frame's saves in the
        // store.
        if (pending.empty()) continue;
        (void)store.commit();
        const std::size_t done = session.timelineFinished();
        // Events of one frame share its number and finished count. onMoment gets the moment before
        // it is moved into run.levels.
        for (LevelMoment& m : pending) {
            m.frame = session.framesPlayed();
            m.timelineDone = done;
            m.timelineLine = done < entries.size() ? entries[done].line : 0;
            if (onMoment) onMoment(m);
            run.levels.push_back(std::move(m));
        }
        pending.clear();
    }
    session.finish({});
    run.endReason = session.endReason();
    run.failed = session.failed();
    return run;
}

} // namespace casework
