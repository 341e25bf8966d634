// `casework diff OLD_GAME NEW_GAME`: what an edit changes, for the one who reviews it: the story graph's
// nodes and edges added, removed and changed, the lines added, removed, reworded and moved, and the golden
// timelines that now give another transcript, each with the first frame where it parts from the old one.
#include "casework/engine/core/JsonText.h"
#include "casework/loader/Game.h"
#include "casework/locale/TextLines.h"
#include "tool/Command.h"
#include "tool/ExitCode.h"
#include "tool/GitRevision.h"
#include "tool/GoldenRun.h"
#include "tool/LineMatch.h"
#include "tool/Player.h"
#include "tool/StoryDiff.h"
#include "tool/Timeline.h"
#include "tool/UnifiedDiff.h"

#include <CLI/CLI.hpp>
#include <fmt/format.h>

#include <algorithm>
#include <cstdio>

namespace casework {
namespace {

// A change that is neither Added nor Removed gets the tilde.
const char* mark(StoryDiff::Change change) {
    return change == StoryDiff::Change::Added ? "+" : change == StoryDiff::Change::Removed ? "-" : "~";
}

// Keeps a report entry on one line; the text is taken by value, so the caller's string is not
// altered.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n') c = ' ';
    return text;
}

// Puts a count line such as "story graph: 1 node and 2 edges differ" above the entries, nodes
// before edges. An item with an empty scene is listed under (routes), and only a changed item
// shows its earlier text.
std::string storyReport(const StoryDiff& d) {
    std::string out =
        fmt::format("story graph: {} node{} and {} edge{} differ\n", d.nodes.size(),
                    d.nodes.size() == 1 ? "" : "s", d.edges.size(), d.edges.size() == 1 ? "" : "s");
    for (const auto* list : {&d.nodes, &d.edges})
        for (const StoryDiff::Item& item : *list) {
            out += fmt::format("  {} {}: {}", mark(item.change), item.scene.empty() ? "(routes)" : item.scene,
                               oneLine(item.what));
            out +=
                item.change == StoryDiff::Change::Changed ? " (was: " + oneLine(item.before) + ")\n" : "\n";
        }
    return out;
}

std::string place(const TextLine& line) {
    return fmt::format("{}:{}", line.file, line.at.line);
}

// Written as a JSON string, so quotes and line breaks are escaped and the entry stays on one line.
std::string quoted(const TextLine& line) {
    return jsonText(Json(line.text));
}

// Collects the entries first and puts their count in front at the end. The wording of that count
// line matters, because run looks for the prefix "lines: 0 " to learn whether any line differs.
std::string lineReport(const std::vector<TextLine>& before, const std::vector<TextLine>& after) {
    std::string body;
    std::size_t n = 0;
    for (const LineChange& c : matchLines(before, after)) {
        if (c.kind == LineChange::Kind::Kept) continue;
        ++n;
        // Added reads only b and Removed only a. The other kinds printed below read both, so
        // matchLines has to set both indexes for them.
        const TextLine* a = c.oldLine ? &before[*c.oldLine] : nullptr;
        const TextLine* b = c.newLine ? &after[*c.newLine] : nullptr;
        // The new line's id is preferred, with the old one as fallback. Split and Merged do not
        // use this: they show the old line's id, since their entries start from the old text.
        const std::string id = b && !b->id.empty() ? b->id : a && !a->id.empty() ? a->id : "(no id)";
        switch (c.kind) {
        case LineChange::Kind::Added:
            body += fmt::format("  + {} {}: {} ({})\n", id, b->speaker, quoted(*b), place(*b));
            break;
        case LineChange::Kind::Removed:
            body += fmt::format("  - {} {}: {} ({})\n", id, a->speaker, quoted(*a), place(*a));
            break;
        case LineChange::Kind::Reworded:
            body += fmt::format("  ~ {} reworded: {} -> {} ({})\n", id, quoted(*a), quoted(*b), place(*b));
            break;
        case LineChange::Kind::Moved:
            body +=
                fmt::format("  > {} moved: {} {} -> {} {}\n", id, a->dialog, place(*a), b->dialog, place(*b));
            break;
        case LineChange::Kind::Split:
            body += fmt::format("  / {} split: {} gave {} ({})\n", a->id.empty() ? "(no id)" : a->id,
                                quoted(*a), quoted(*b), place(*b));
            break;
        case LineChange::Kind::Merged:
            body += fmt::format("  & {} merged: {} went into {} ({})\n", a->id.empty() ? "(no id)" : a->id,
                                quoted(*a), quoted(*b), place(*b));
            break;
        // Not reached, because the loop skips kept lines before it counts them.
        case LineChange::Kind::Kept:
            break;
        }
    }
    return fmt::format("lines: {} differ\n", n) + body;
}

// Lines of each transcript shown from the first that differs.
constexpr std::size_t kShownLines = 8;

// Once the options are parsed, run resolves the two versions and compares story graph, lines and
// transcripts in that order. It returns kDiffers when something differs and kDone when nothing
// does; a version, game or timeline that cannot be read gives its own code.
class DiffCommand final : public Command {
public:
    CLI::App* define(CLI::App& app) override {
        CLI::App* cmd = app.add_subcommand(
            "diff",
            "Show what changed from OLD_GAME to NEW_GAME: the story graph's nodes and edges, the lines "
            "(added, removed, reworded, moved, split, merged) and the golden timelines that now give "
            "another transcript, from the first frame where each differs. Exit 1 when anything "
            "differs (see docs/updates.md).");
        // The parser takes one or two values; versions.resolve gets them together with --old and
        // settles which two versions are meant.
        cmd->add_option("GAMES", games_, "OLD_GAME NEW_GAME (manifests), or NEW_GAME alone with --old")
            ->required()
            ->expected(1, 2);
        cmd->add_option("--old", revision_,
                        "take OLD_GAME from NEW_GAME's folder at this git revision (a tag, a branch, a "
                        "commit)");
        cmd->add_option("--input", inputs_,
                        "timelines to compare instead of NEW_GAME's goldens (repeatable)");
        cmd->add_option("--format", format_,
                        "text: the report (default); mermaid or dot: the story graph of both, coloured "
                        "(added green, removed red, changed orange)")
            ->check(CLI::IsMember({"text", "mermaid", "dot"}));
        return cmd;
    }

    int run() override {
        GameVersions versions;
        // This code lives only inside the if; the one declared next carries the results of
        // openGame and compareRuns.
        if (const int code = versions.resolve(games_, revision_); code != exit_code::kDone) return code;
        int code = exit_code::kDone;
        const std::unique_ptr<Game> before = openGame(versions.oldManifest, code);
        if (!before) return code;
        const std::unique_ptr<Game> after = openGame(versions.newManifest, code);
        if (!after) return code;
        const StoryDiff story = StoryDiff::of(StoryGraph::of(*before, std::nullopt, nullptr),
                                              StoryGraph::of(*after, std::nullopt, nullptr));
        // The graph formats end here, so stdout holds nothing but the graph. Lines and timelines
        // are not compared, and the exit code then speaks for the story graph alone.
        if (format_ != "text") {
            std::fputs((format_ == "dot" ? story.dot() : story.mermaid()).c_str(), stdout);
            return story.empty() ? exit_code::kDone : exit_code::kDiffers;
        }
        std::string out = fmt::format("diff {} -> {}\n", versions.oldName, versions.newManifest.string());
        out += storyReport(story);
        const std::string lines = lineReport(textLines(*before), textLines(*after));
        out += lines;
        std::size_t differing = 0;
        const std::vector<Golden> timelines =
            inputs_.empty() ? goldenTimelines(versions.newManifest) : namedTimelines(inputs_);
        // Kept apart from out because the count line that goes above these entries is known only
        // after the last timeline.
        std::string runs;
        // A failed comparison returns before out is printed, so stdout gets no partial report.
        for (const Golden& golden : timelines)
            if (!compareRuns(versions, golden, runs, differing, code)) return code;
        out += fmt::format("transcripts: {} of {} timeline{} differ\n", differing, timelines.size(),
                           timelines.size() == 1 ? "" : "s") +
               runs;
        std::fputs(out.c_str(), stdout);
        // All three parts must be unchanged. The space after the 0 ends the number, so the prefix
        // matches a count of zero and no other; a count of 10 already differs at its first digit.
        const bool same = story.empty() && lines.starts_with("lines: 0 ") && differing == 0;
        return same ? exit_code::kDone : exit_code::kDiffers;
    }

private:
    // Plays `golden` on both versions from an empty store; false with `code` when a game or the timeline
    // cannot be read.
    bool compareRuns(const GameVersions& v, const Golden& golden, std::string& out, std::size_t& differing,
                     int& code) {
        // Both games are opened anew for each timeline instead of reusing the ones run holds, so
        // play starts on objects no earlier run has used.
        const std::unique_ptr<Game> before = openGoldenGame(v.oldManifest, golden, code);
        if (!before) return false;
        const std::unique_ptr<Game> after = openGoldenGame(v.newManifest, golden, code);
        if (!after) return false;
        std::vector<TimelineEntry> a, b;
        // The timeline is read twice because the frame time comes from each version's own
        // settings, and each run takes its own list by move. Assigning code inside the condition
        // hands the caller the code of whichever read failed.
        if ((code = readTimeline(golden.timeline, before->settings().frameTime, a)) != exit_code::kDone ||
            (code = readTimeline(golden.timeline, after->settings().frameTime, b)) != exit_code::kDone)
            return false;
        // Separate stores keep what the old version saves out of the new version's run.
        TracedPrefsStore storeA, storeB;
        const GoldenRun runA = GoldenRun::play(*before, storeA, std::move(a), {});
        const GoldenRun runB = GoldenRun::play(*after, storeB, std::move(b), {});
        std::size_t k = 0;
        // k stops at the first line that differs, or at the end of the shorter transcript when
        // that one is a prefix of the other.
        while (k < runA.lines.size() && k < runB.lines.size() && runA.lines[k] == runB.lines[k])
            ++k;
        if (k == runA.lines.size() && k == runB.lines.size()) {
            out += fmt::format("  = {}: the same transcript\n", golden.name);
            return true;
        }
        ++differing;
        // One transcript may have ended at k, but not both, since equal ones returned above. If
        // the old has 5 lines and the new only the first 3 of them, k is 3 and the frame comes
        // from the old transcript's fourth line.
        const std::uint64_t frame = lineFrame(k < runB.lines.size() ? runB.lines[k] : runA.lines[k]);
        out += fmt::format("  ! {}: another transcript from f{} (line {})\n", golden.name, frame, k + 1);
        // Where it went another way, with a little context; the rest follows from it.
        const std::size_t from = k > 3 ? k - 3 : 0;
        // With k = 10, from is 7 and end at most 18: three shared lines, then up to eight from the
        // difference on. k is never beyond either size, so from stays at or below end even for a
        // transcript that stops at k.
        auto window = [from, k](const std::vector<std::string>& lines) {
            const std::size_t end = std::min(lines.size(), k + kShownLines);
            return std::vector<std::string>(lines.begin() + static_cast<std::ptrdiff_t>(from),
                                            lines.begin() + static_cast<std::ptrdiff_t>(end));
        };
        out += unifiedDiff(window(runA.lines), window(runB.lines), "old/" + golden.name, "new/" + golden.name,
                           1, from);
        return true;
    }

    std::vector<std::filesystem::path> games_;
    std::vector<std::filesystem::path> inputs_;
    std::optional<std::string> revision_;
    std::string format_ = "text";
};

const CommandRegistration kDiff{kOrderDiff, "diff", [] { return std::unique_ptr<Command>(new DiffCommand); }};

} // namespace
} // namespace casework
