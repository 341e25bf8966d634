#include "tool/Player.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/StaticInspector.h"
#include "casework/engine/core/Touch.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/engine/store/SqlitePrefsStore.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/host/FingerTracker.h"
#include "casework/host/HostSetup.h"
#include "casework/host/TimelineActions.h"
#include "casework/loader/Game.h"
#include "casework/loader/StateDump.h"
#include "tool/ExitCode.h"
#include "tool/Timeline.h"
#include "tool/UnifiedDiff.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace casework {
namespace {

bool readFile(const std::filesystem::path& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path)) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Opens the game, printing its errors; returns null and sets the exit code on failure.
std::unique_ptr<Game> openGame(const std::filesystem::path& path, int& code) {
    if (!std::filesystem::is_regular_file(path)) {
        std::fprintf(stderr, "casework: cannot open the manifest %s\n", path.string().c_str());
        code = exit_code::kCannotOpen;
        return nullptr;
    }
    LoadErrors errors;
    std::unique_ptr<Game> game = Game::open(path, errors);
    for (const LoadError& e : errors.list())
        std::fprintf(stderr, "%s\n", e.text().c_str());
    if (!game) {
        std::fprintf(stderr, "casework: %zu error%s in %s\n", errors.size(), errors.size() == 1 ? "" : "s",
                     path.string().c_str());
        code = exit_code::kBadData;
    }
    return game;
}

// A timeline "touch" action: "touch down|move|up|cancel FINGER [X Y]".
std::string touchAction(FingerTracker& fingers, const TimelineEntry& e) {
    const std::string& phase = e.words[1];
    const int id = std::stoi(e.words[2]);
    std::optional<glm::vec2> pos;
    if (e.words.size() == 5) pos = glm::vec2(std::stof(e.words[3]), std::stof(e.words[4]));
    if (phase == "down") return fingers.down(id, pos.value_or(glm::vec2(0.0f)));
    if (phase == "move") return fingers.move(id, pos);
    if (phase == "up") return fingers.up(id, pos);
    return fingers.cancel(id, pos);
}

// "PATH [subtree]" or "statics": the records go into the transcript; returns a message when it cannot.
std::string dump(World& world, Transcript& transcript, std::string what) {
    if (what == "statics") {
        for (auto& [name, state] : StaticInspector::describeAll())
            transcript.recordJson("dump", Json{{"statics", name}, {"state", state}});
        return {};
    }
    bool subtree = false;
    if (what.size() > 8 && what.ends_with(" subtree")) {
        subtree = true;
        what.resize(what.size() - 8);
    }
    SceneObject* o = world.findByPath(what);
    if (!o) return fmt::format("no object at \"{}\"", what);
    for (const Json& record : dumpObjects(*o, subtree))
        transcript.recordJson("dump", record);
    return {};
}

// Runs a built-in or registered action; returns a message for the transcript when it could not.
std::string runAction(World& world, FingerTracker& fingers, Transcript& transcript, const TimelineEntry& e) {
    const std::string& verb = e.words[0];
    if (verb == "dump") return dump(world, transcript, e.rest);
    if (verb == "touch") return touchAction(fingers, e);
    if (verb == "timescale") {
        world.setTimeScale(std::stof(e.words[1]));
        return {};
    }
    if (verb == "click") {
        SceneObject* o = world.findByPath(e.rest);
        if (!o) return fmt::format("no object at \"{}\"", e.rest);
        auto* button = o->get<UiButton>();
        if (!button) return fmt::format("{} has no UiButton", o->path());
        world.queueClick(*button);
        return {};
    }
    const TimelineActions::Action* a = TimelineActions::find(verb);
    if (!a) return "unknown action"; // parse() refuses these; kept for safety
    return a->run(world, std::vector<std::string>(e.words.begin() + 1, e.words.end()));
}

// The run's progress store: `--fresh` alone plays on an empty store in memory, so the per-user store on disk
// is neither read nor touched; `--fresh --prefs FILE` empties FILE first. Null when the file cannot be
// opened (reported); `failed` is set when a later write fails.
std::unique_ptr<PrefsStore> openStore(const PlayOptions& opt, const std::string& gameName, bool& failed) {
    if (opt.fresh && !opt.prefs) return std::make_unique<MemoryPrefsStore>();
    const std::filesystem::path path = opt.prefs ? *opt.prefs : defaultPrefsPath(gameName);
    if (opt.fresh) {
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
        std::filesystem::remove(path.string() + "-journal", ignored);
    }
    std::string error;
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
}

} // namespace

std::filesystem::path defaultPrefsPath(const std::string& gameName) {
    std::filesystem::path base;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".local/share";
    else
        base = ".";
    return base / "casework" / (gameName + ".prefs");
}

int check(const std::filesystem::path& path) {
    int code = exit_code::kDone;
    std::unique_ptr<Game> game = openGame(path, code);
    if (game) std::printf("%s: %zu scenes, no errors\n", path.string().c_str(), game->sceneNames().size());
    return code;
}

int play(const PlayOptions& opt) {
    int code = exit_code::kDone;
    std::unique_ptr<Game> game = openGame(opt.game, code);
    if (!game) return code;
    const GameSettings& settings = game->settings();
    const double dt = settings.frameTime;

    Timeline timeline;
    if (opt.input) {
        std::string text, error;
        if (!readFile(*opt.input, text)) {
            std::fprintf(stderr, "casework: cannot open the timeline %s\n", opt.input->string().c_str());
            return exit_code::kCannotOpen;
        }
        if (!timeline.parse(text, opt.input->string(), dt, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return exit_code::kBadData;
        }
    }
    std::vector<std::string> expected;
    if (opt.expect) {
        std::string text;
        if (!readFile(*opt.expect, text)) {
            std::fprintf(stderr, "casework: cannot open the expected transcript %s\n",
                         opt.expect->string().c_str());
            return exit_code::kCannotOpen;
        }
        expected = splitLines(text);
    }

    bool storeFailed = false;
    std::unique_ptr<PrefsStore> store = openStore(opt, game->name(), storeFailed);
    if (!store) return exit_code::kIoError;
    std::FILE* analytics = nullptr;
    if (opt.analytics) {
        analytics = std::fopen(opt.analytics->string().c_str(), "a");
        if (!analytics) {
            std::fprintf(stderr, "casework: cannot open the analytics file %s\n",
                         opt.analytics->string().c_str());
            return exit_code::kIoError;
        }
    }

    auto world = std::make_unique<World>(settings.world);
    Transcript::Options topt;
    topt.format = opt.format;
    topt.trace = opt.trace;
    topt.colour = opt.colour;
    topt.out = stdout;
    topt.analytics = analytics;
    Transcript transcript(*world, topt);
    AdsSettings ads = settings.ads;
    world->setService<AdsSettings>(&ads);
    world->setPrefs(store.get());
    transcript.watchPrefs(*store);
    std::vector<std::shared_ptr<void>> services = HostSetup::installAll(*world);
    game->attach(*world);

    std::string error;
    if (!world->loadSceneNow(0, error)) transcript.record("error", error);

    const bool limited = opt.seconds || opt.frames;
    std::uint64_t frameLimit = std::numeric_limits<std::uint64_t>::max();
    if (opt.frames) frameLimit = *opt.frames;
    if (opt.seconds)
        frameLimit = std::min(frameLimit, static_cast<std::uint64_t>(std::floor(*opt.seconds / dt + 1e-9)));
    if (!limited) frameLimit = static_cast<std::uint64_t>(std::floor(opt.maxSeconds / dt + 1e-9));

    FingerTracker fingers;
    const auto& entries = timeline.entries();
    std::size_t next = 0;
    double lastActivity = 0.0;
    std::uint64_t sceneLoads = transcript.sceneLoads();
    std::string endReason;
    for (std::uint64_t k = 1;; ++k) {
        if (k > frameLimit) {
            endReason = limited ? fmt::format("limit of {} frames reached", frameLimit)
                                : fmt::format("{} s played, the longest run without limits", opt.maxSeconds);
            break;
        }
        bool quit = false;
        transcript.setInputPhase(true, dt);
        for (; next < entries.size() && entries[next].frame == k && !quit; ++next) {
            const TimelineEntry& e = entries[next];
            transcript.traceLine("input", e.text);
            lastActivity = world->realTime() + dt;
            if (e.words[0] == "quit") {
                quit = true;
                continue;
            }
            if (std::string problem = runAction(*world, fingers, transcript, e); !problem.empty())
                transcript.record("timeline", fmt::format("line {}: {}: {}", e.line, e.text, problem));
        }
        if (quit) {
            endReason = "quit";
            break;
        }
        world->touches().setTouches(fingers.touches());
        transcript.setInputPhase(false, dt);
        world->frame(static_cast<float>(dt));
        fingers.afterFrame();
        if (transcript.sceneLoads() != sceneLoads) {
            sceneLoads = transcript.sceneLoads();
            lastActivity = world->realTime();
        }
        if (!limited && next == entries.size() &&
            world->realTime() - lastActivity >= opt.idleSeconds - 1e-9) {
            endReason =
                fmt::format("nothing happened for {} s (no input left, no scene load)", opt.idleSeconds);
            break;
        }
    }
    for (const std::string& what : opt.dumps)
        if (std::string problem = dump(*world, transcript, what); !problem.empty())
            transcript.record("timeline", "--dump " + what + ": " + problem);
    transcript.record("end", endReason);

    transcript.detach();
    world.reset();
    services.clear();
    if (analytics) std::fclose(analytics);
    std::fflush(stdout);

    if (storeFailed) return exit_code::kIoError;
    if (opt.expect) {
        const std::string diff = unifiedDiff(expected, transcript.lines(), opt.expect->string(), "this run");
        if (!diff.empty()) {
            std::fprintf(stderr, "casework: the transcript differs from %s\n%s", opt.expect->string().c_str(),
                         diff.c_str());
            return exit_code::kDiffers;
        }
    }
    return exit_code::kDone;
}

} // namespace casework
