#include "tool/Player.h"

#include "casework/engine/core/JsonText.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#ifndef CASEWORK_WITHOUT_SQLITE
#include "casework/engine/store/SqlitePrefsStore.h"
#endif
#include "casework/loader/Game.h"
#include "casework/loader/TextFile.h"
#include "casework/locale/Translation.h"
#include "tool/CoverageRecorder.h"
#include "tool/ExitCode.h"
#include "tool/ExpectedTranscript.h"
#include "tool/OutputFile.h"
#include "tool/PlaySession.h"
#include "tool/RunSummary.h"
#include "tool/StorePath.h"
#include "tool/Timeline.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace casework {
namespace {

// A final newline adds no extra line, while blank lines inside are kept: "a\n\nb\n" gives "a", ""
// and "b". Empty text gives no lines.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

std::filesystem::path shownFolder(const std::filesystem::path& manifest) {
    std::error_code ec;
    if (!std::filesystem::is_symlink(manifest, ec)) return manifest.parent_path();
    const std::filesystem::path real = std::filesystem::weakly_canonical(manifest, ec).parent_path();
    const std::filesystem::path fromHere = std::filesystem::proximate(real, ec);
    return ec ? real : fromHere;
}

std::string shownFile(const std::filesystem::path& folder, const std::string& file) {
    if (folder.empty() || folder == "." || file.empty() || std::filesystem::path(file).is_absolute())
        return file;
    return (folder / file).lexically_normal().generic_string();
}

std::unique_ptr<Game> openGame(const std::filesystem::path& path, int& code, const Game::SceneVisit* visit) {
    if (!std::filesystem::is_regular_file(path)) {
        std::fprintf(stderr, "casework: cannot open the manifest %s\n", path.string().c_str());
        code = exit_code::kCannotOpen;
        return nullptr;
    }
    LoadErrors errors;
    std::unique_ptr<Game> game = visit ? Game::openEach(path, errors, *visit) : Game::open(path, errors);
    const std::filesystem::path folder = shownFolder(path);
    for (LoadError e : errors.list()) {
        e.file = shownFile(folder, e.file);
        std::fprintf(stderr, "%s\n", e.text().c_str());
    }
    if (!game) {
        std::fprintf(stderr, "casework: %zu error%s in %s\n", errors.size(), errors.size() == 1 ? "" : "s",
                     path.string().c_str());
        code = exit_code::kBadData;
    }
    return game;
}

namespace {

// The run's progress store: `--fresh` alone plays on an empty store in memory, so the per-user store on disk
// is neither read nor touched; `--fresh --prefs FILE` empties FILE first. Null when the file cannot be
// emptied or opened (reported); `failed` is set when a later write or commit fails.
std::unique_ptr<PrefsStore> openStore(const PlayOptions& opt, const std::string& gameName, bool& failed) {
    if (opt.fresh && !opt.prefs) return std::make_unique<MemoryPrefsStore>();
#ifdef CASEWORK_WITHOUT_SQLITE
    // The WebAssembly runtime has no SQLite: its page keeps progress in the browser (docs/web.md).
    (void)gameName;
    (void)failed;
    std::fprintf(stderr, "casework: this build has no progress store file: play --fresh, without --prefs\n");
    return nullptr;
#else
    const std::filesystem::path path = opt.prefs ? *opt.prefs : defaultPrefsPath(gameName);
    std::string error = whyNotAWritableStore(path, !opt.prefs);
    if (!error.empty()) {
        std::fprintf(stderr, "casework: --prefs %s\n", error.c_str());
        return nullptr;
    }
    // Playing on the old progress after a failed delete would pass for a fresh run.
    if (opt.fresh && !SqlitePrefsStore::remove(path, error)) {
        std::fprintf(stderr, "casework: --fresh cannot empty the progress store: %s\n", error.c_str());
        return nullptr;
    }
    std::unique_ptr<SqlitePrefsStore> store = SqlitePrefsStore::open(path, error);
    if (!store) {
        std::fprintf(stderr, "casework: %s\n", error.c_str());
        return nullptr;
    }
    store->setErrorHandler([&failed](std::string_view message) {
        failed = true;
        std::fprintf(stderr, "casework: %.*s\n", static_cast<int>(message.size()), message.data());
    });
    return store;
#endif
}

} // namespace

int localeExitCode(const LoadErrors& errors) {
    // The reader may add why ("cannot open the file (No such file or directory)").
    const bool unreadable =
        errors.size() == 1 && errors.list().front().message.rfind("cannot open the file", 0) == 0;
    return unreadable ? exit_code::kCannotOpen : exit_code::kBadData;
}

int useLocale(const PlayOptions& opt, Game& game, std::string& firstFinding) {
    if (!opt.locale) return exit_code::kDone;
    LoadErrors errors;
    std::vector<Finding> findings;
    const bool loaded = loadLocale(game, *opt.locale, errors, findings) != nullptr;
    for (const LoadError& e : errors.list())
        std::fprintf(stderr, "%s\n", e.text().c_str());
    if (!loaded) return localeExitCode(errors);
    // A finding at a line of the game names a game file; one at a row of the table names the table as typed.
    const std::filesystem::path folder = shownFolder(opt.game);
    for (Finding& f : findings)
        if (f.file != opt.locale->string() && f.file != opt.locale->generic_string())
            f.file = shownFile(folder, f.file);
    for (const Finding& f : findings)
        std::fprintf(stderr, "%s\n", f.text().c_str());
    if (!findings.empty()) firstFinding = findings.front().text();
    return exit_code::kDone;
}

std::string withoutSecrets(std::string text, const Game& game) {
    const std::string& key = game.settings().ads.sdkKey;
    if (key.size() < 4) return text;
    for (std::size_t at = 0; (at = text.find(key, at)) != std::string::npos; at += 8)
        text.replace(at, key.size(), "<sdkKey>");
    return text;
}

std::filesystem::path defaultPrefsPath(const std::string& gameName) {
    std::filesystem::path base;
    // A variable that is set but empty counts as unset. With HOME=/home/u and no XDG_DATA_HOME, a
    // game named "demo" gets /home/u/.local/share/casework/demo.prefs.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local/share";
    else
        base = ".";
    return base / "casework" / (gameName + ".prefs");
}

namespace {

// What a run reads before it plays: the timeline and the golden transcript.
struct RunInputs {
    Timeline timeline;
    // Unset when no comparison was asked for.
    std::optional<ExpectedTranscript> expected;
};

// Reads the timeline and the expected transcript; 0, or the exit code after reporting why not.
int readInputs(const PlayOptions& opt, const Game& game, RunInputs& in) {
    const double frameTime = game.settings().frameTime;
    if (opt.input) {
        std::string text, error;
        if (!readTextFile(*opt.input, text, error)) {
            std::fprintf(stderr, "casework: cannot open the timeline %s: %s\n", opt.input->string().c_str(),
                         error.c_str());
            return exit_code::kCannotOpen;
        }
        std::vector<std::string> errors;
        if (!in.timeline.parse(text, opt.input->string(), frameTime, errors)) {
            for (const std::string& e : errors)
                std::fprintf(stderr, "%s\n", withoutSecrets(e, game).c_str());
            std::fprintf(stderr, "casework: %zu error%s in %s\n", errors.size(),
                         errors.size() == 1 ? "" : "s", opt.input->string().c_str());
            return exit_code::kBadData;
        }
    }
    if (opt.expect) {
        std::string text, error;
        if (!readTextFile(*opt.expect, text, error)) {
            std::fprintf(stderr, "casework: cannot open the expected transcript %s: %s\n",
                         opt.expect->string().c_str(), error.c_str());
            return exit_code::kCannotOpen;
        }
        in.expected.emplace(splitLines(text));
    }
    return exit_code::kDone;
}

// When the run stops by itself: at --frames/--seconds, or after the idle time, never past --max seconds.
// 0, or the usage exit code after reporting a limit that cannot be played.
int stopRules(const PlayOptions& opt, double frameTime, PlaySession::StopRules& rules) {
    // The longest run in seconds that the frame counter's limit allows; larger values are refused
    // before they are turned into frame counts.
    const double longest = static_cast<double>(Timeline::kMaxFrame) * frameTime;
    auto bad = [&](const char* flag, double value) {
        std::fprintf(stderr, "casework: %s %g: expected a number of seconds above 0 and at most %g\n", flag,
                     value, longest);
        return exit_code::kUsage;
    };
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (opt.seconds && !(*opt.seconds > 0 && *opt.seconds <= longest)) return bad("--seconds", *opt.seconds);
    if (!(opt.idleSeconds > 0 && opt.idleSeconds <= longest)) return bad("--idle", opt.idleSeconds);
    if (opt.frames && (*opt.frames < 1 || *opt.frames > Timeline::kMaxFrame)) {
        std::fprintf(stderr, "casework: --frames: expected a number of frames from 1 to %llu\n",
                     static_cast<unsigned long long>(Timeline::kMaxFrame));
        return exit_code::kUsage;
    }
    // With neither limit given, the idle time may end the run and maxSeconds caps it. With either
    // one given, idleSeconds stays unset, so a quiet stretch does not cut the run short.
    if (!opt.seconds && !opt.frames) {
        rules.frameLimit =
            static_cast<std::uint64_t>(std::floor(std::min(opt.maxSeconds, longest) / frameTime + 1e-9));
        rules.limitReason = fmt::format("{} s played, the longest run without limits", opt.maxSeconds);
        rules.idleSeconds = opt.idleSeconds;
        return exit_code::kDone;
    }
    rules.frameLimit = opt.frames ? *opt.frames : Timeline::kMaxFrame;
    // With both limits the smaller one wins. The 1e-9 makes up for division that lands just below
    // a whole number: 0.3 s at 0.1 s a frame divides to 2.9999999999999996, which floor alone
    // would make 2 frames instead of 3.
    if (opt.seconds)
        rules.frameLimit = std::min(rules.frameLimit,
                                    static_cast<std::uint64_t>(std::floor(*opt.seconds / frameTime + 1e-9)));
    rules.limitReason = fmt::format("limit of {} frames reached", rules.frameLimit);
    return exit_code::kDone;
}

// Writes the coverage file; false (reported) when it cannot be written.
bool writeCoverage(const std::filesystem::path& path, const Json& doc) {
    std::ofstream out(path);
    out << jsonText(doc, 1) << "\n";
    if (out.flush()) return true;
    std::fprintf(stderr, "casework: cannot write the coverage file %s\n", path.string().c_str());
    return false;
}

// The manifest as a coverage file names it: relative to the coverage file's folder, so that `casework
// coverage FILE` finds the game from any folder (and a coverage file kept beside the game still does
// when the two move together).
std::string manifestFrom(const std::filesystem::path& coverageFile, const std::filesystem::path& game) {
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::absolute(coverageFile, ec).parent_path();
    const std::filesystem::path manifest = std::filesystem::absolute(game, ec);
    const std::filesystem::path relative = manifest.lexically_relative(folder);
    return (ec || relative.empty() ? manifest : relative).generic_string();
}

// The first line that fails the run under --fail-on, or empty; the locale's findings come before the
// run's own warnings.
std::string failingLine(const PlayOptions& opt, const Transcript& transcript, const std::string& finding) {
    // Under Warning the order is the first error, then the locale's finding, then the first
    // warning; so a run with both an error and a finding shows the error. Under Error the findings
    // and warnings are ignored.
    if (opt.failOn == PlayOptions::FailOn::Never) return "";
    if (!transcript.firstError().empty() || opt.failOn == PlayOptions::FailOn::Error)
        return transcript.firstError();
    return finding.empty() ? transcript.firstWarning() : finding;
}

// The exit code of a run that has played: a lost write first, then a failed action, then the comparison
// and --fail-on (both reported when both fail).
int verdict(const PlayOptions& opt, const Game& game, const PlaySession& session, bool storeFailed,
            bool outputFailed, const std::optional<ExpectedTranscript>& expected,
            const std::string& firstFinding) {
    if (outputFailed) {
        std::fprintf(stderr, "casework: the transcript or the analytics file could not be written in full\n");
        return exit_code::kIoError;
    }
    if (storeFailed) return exit_code::kIoError;
    if (session.failed()) {
        std::fprintf(stderr, "casework: the run failed: %s\n", session.endReason().c_str());
        return exit_code::kDiffers;
    }
    // --seconds and --frames end the run where they say; only the longest run without limits passing by
    // a line that still waits means the timeline did not happen.
    if (!opt.keepGoing && !opt.seconds && !opt.frames) {
        if (const std::string line = session.unplayed(); !line.empty()) {
            std::fprintf(stderr, "casework: the run failed: the timeline did not finish: %s\n", line.c_str());
            return exit_code::kDiffers;
        }
    }
    int code = exit_code::kDone;
    if (expected && !expected->matches()) {
        std::fprintf(stderr, "casework: the transcript differs from %s\n%s", opt.expect->string().c_str(),
                     withoutSecrets(expected->diff(opt.expect->string()), game).c_str());
        code = exit_code::kDiffers;
    }
    if (const std::string line = failingLine(opt, session.transcript(), firstFinding); !line.empty()) {
        std::fprintf(stderr,
                     "casework: --fail-on %s: the run logged this line (the first of its kind):\n%s\n",
                     opt.failOn == PlayOptions::FailOn::Error ? "error" : "warning", line.c_str());
        code = exit_code::kDiffers;
    }
    return code;
}

} // namespace

int play(const PlayOptions& opt) {
    int code = exit_code::kDone;
    std::unique_ptr<Game> game = openGame(opt.game, code);
    if (!game) return code;
    const double frameTime = game->settings().frameTime;
    PlaySession::StopRules rules;
    if ((code = stopRules(opt, frameTime, rules)) != exit_code::kDone) return code;
    rules.problemsFail = !opt.keepGoing;
    RunInputs in;
    if ((code = readInputs(opt, *game, in)) != exit_code::kDone) return code;
    std::string firstFinding;
    if ((code = useLocale(opt, *game, firstFinding)) != exit_code::kDone) return code;

    bool storeFailed = false;
    std::unique_ptr<PrefsStore> store = openStore(opt, game->name(), storeFailed);
    if (!store) return exit_code::kIoError;
    OutputFile analytics;
    if (opt.analytics && !analytics.openForAppend(*opt.analytics)) {
        std::fprintf(stderr, "casework: cannot open the analytics file %s\n",
                     opt.analytics->string().c_str());
        return exit_code::kIoError;
    }

    Transcript::Options topt;
    topt.format = opt.format;
    topt.trace = opt.trace;
    topt.lines = opt.traceLines;
    topt.colour = opt.colour;
    topt.out = stdout;
    topt.analytics = analytics.get();
    RunSummary summary;
    if (opt.summary)
        topt.onEvent = [&summary](std::string_view kind, std::string_view text) { summary.see(kind, text); };
    if (in.expected)
        topt.onLine = [&expected = *in.expected](const std::string& line) { expected.see(line); };
    CoverageRecorder coverage;
    if (opt.coverage) topt.watcher = &coverage;
    PlaySession session(*game, *store, std::move(topt), in.timeline.entries(), rules);
    while (session.step()) {
    }
    session.finish(opt.dumps);
    if (opt.summary) std::fprintf(stderr, "%s", summary.text().c_str());
    (void)store->commit(); // writes after the last frame; a failure sets storeFailed
    bool outputFailed = session.transcript().writeFailed();
    if (opt.coverage && !writeCoverage(*opt.coverage, coverage.json(manifestFrom(*opt.coverage, opt.game))))
        return exit_code::kIoError;
    outputFailed = !analytics.close() || outputFailed;
    outputFailed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0 || outputFailed;
    return verdict(opt, *game, session, storeFailed, outputFailed, in.expected, firstFinding);
}

} // namespace casework
