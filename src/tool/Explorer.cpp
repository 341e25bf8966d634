#include "tool/Explorer.h"

#include "casework/dialogue/DialogManager.h"
#include "casework/engine/core/JsonText.h"
#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/services/AdsSdk.h"
#include "casework/engine/store/MemoryPrefsStore.h"
#include "casework/host/SimulatedAdsSdk.h"
#include "casework/loader/Game.h"
#include "casework/scenario/EventsSystem.h"
#include "tool/CoverageRecorder.h"
#include "tool/DeltaDebug.h"
#include "tool/ExitCode.h"
#include "tool/ExploreBot.h"
#include "tool/ExploreChecks.h"
#include "tool/ExploreReport.h"
#include "tool/ExploreSearch.h"
#include "tool/PlaySession.h"
#include "tool/Player.h"
#include "tool/SceneQuery.h"
#include "tool/Timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <csignal>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace casework {
namespace {

constexpr const char* kHeader = "# casework explore";
constexpr std::size_t kMaxErrors = 20; // distinct error lines kept per run
constexpr double kLowSkill = 0.3;      // one run in four plays badly on purpose

std::uint64_t mix(std::uint64_t z) {
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

// Where the game stands: the scene and the entry of each scenario runner, in scene order (a soft-lock's
// place; written once, when a run ends).
std::string where(World& world) {
    std::string out = world.activeSceneName() + ":";
    scene_query::forEachObject(world, [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const EventsSystem* runner : o.getAll<EventsSystem>())
            out +=
                runner->CurretEvent ? fmt::format(" entry \"{}\"", runner->CurretEvent->id) : " (no entry)";
    });
    return out;
}

// A fingerprint of the runners' entries that changes whenever a runner moves, asked after every frame: it
// reads the runners' live list (in no set order, so each runner's part is combined in a way that ignores
// order) and formats nothing.
std::uint64_t moves(World& world) {
    std::uint64_t sum = 0;
    for (const Component* c : world.liveComponents<EventsSystem>()) {
        const auto* runner = static_cast<const EventsSystem*>(c);
        sum += mix(reinterpret_cast<std::uintptr_t>(runner) ^
                   mix(reinterpret_cast<std::uintptr_t>(runner->CurretEvent)));
    }
    return sum;
}

// What a player could still act on: the answers shown, the open mini-games, a waiting tap overlay and the
// dialogues playing. A reproducer must leave the player where the run left it, not merely stalled at the
// same entry (a run stuck after answering is another problem than one waiting for an answer).
std::string choices(World& world) {
    std::string out;
    for (const ShownAnswer& a : scene_query::shownAnswers(world))
        out += "answer " + a.text + "\n";
    for (const OpenMiniGame& m : scene_query::openMiniGames(world))
        out += "open " + m.path + "\n";
    for (const std::string& overlay : scene_query::tapOverlays(world))
        out += "overlay " + overlay + "\n";
    scene_query::forEachObject(world, [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const DialogManager* d : o.getAll<DialogManager>())
            if (d->CurrentlyDialog) out += "dialogue " + d->CurrentlyDialog->id + "\n";
    });
    return out;
}

// A runner whose scenario is over: its entry leads to no entry of its scenario, no countdown is left, and
// the entry waits for no step that is still on (an active one).
bool scenarioOver(const EventsSystem& runner) {
    const EventsSystem::EventSettings* entry = runner.CurretEvent;
    if (!entry || !runner.EndTimer) return false;
    if (entry->Event && entry->Event->object().activeInHierarchy()) return false;
    if (!entry->NextEventsID) return true;
    for (const EventsSystem::Scenario& scenario : runner.Scenarios)
        if (scenario.id == runner.ScenarioIndex)
            for (const EventsSystem::EventSettings& e : scenario.EventsSettings)
                if (e.id == *entry->NextEventsID) return false;
    return true;
}

// The story reached its end, which is no soft-lock: the game's last scene, every scenario there over, and
// nothing left that the player could act on (`choicesLeft`, see choices()).
bool storyEnded(const Game& game, World& world, const std::string& choicesLeft) {
    if (!choicesLeft.empty() || world.activeSceneIndex() + 1 != static_cast<int>(game.sceneNames().size()))
        return false;
    bool over = true;
    scene_query::forEachObject(world, [&](SceneObject& o) {
        if (!o.activeInHierarchy()) return;
        for (const EventsSystem* runner : o.getAll<EventsSystem>())
            over = over && scenarioOver(*runner);
    });
    return over;
}

// The run's simulated ad service (null when the host has another), looked up once: it is asked after every
// frame whether an ad is on screen.
const SimulatedAdsSdk* simulatedAds(World& world) {
    return dynamic_cast<const SimulatedAdsSdk*>(world.service<AdsSdk>());
}

// The lines of `text`, each without its newline.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// A write to the store, "KEY = VALUE": the key and the value as written (nullopt: a failed write).
std::optional<std::pair<std::string_view, std::string_view>> storedWrite(std::string_view write) {
    const std::size_t eq = write.find(" = ");
    if (eq == std::string_view::npos || write.find(" FAILED") != std::string_view::npos) return std::nullopt;
    return std::pair{write.substr(0, eq), write.substr(eq + 3)};
}

// A stored value that is a whole number (nullopt: another value).
std::optional<long long> wholeNumber(std::string_view value) {
    long long n = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    if (ec != std::errc() || end != value.data() + value.size()) return std::nullopt;
    return n;
}

// A stored number's range of ten, for coverage: "value ValueLoveScale 10..19".
std::string valueRange(std::string_view key, long long n) {
    const long long lo = (n >= 0 ? n : n - 9) / 10 * 10;
    return fmt::format("value {} {}..{}", key, lo, lo + 9);
}

// Widens `peaks` to take in `n` stored under `key` in `frame`.
void widen(ValuePeaks& peaks, std::string_view key, long long n, std::uint64_t frame) {
    const auto [it, first] = peaks.try_emplace(std::string(key), ValuePeak{n, n, frame, frame});
    if (first) return;
    ValuePeak& p = it->second;
    if (n < p.low) p = {n, p.high, frame, p.highAt};
    if (n > p.high) p = {p.low, n, p.lowAt, frame};
}

// What a run watches besides the world: its checks, the stored values' ranges and peaks it reached.
struct RunWatch {
    explicit RunWatch(const std::vector<ExploreCheck>& checks) : checks(checks) {}
    CheckWatch checks;
    std::set<std::string> values;
    ValuePeaks peaks;
    std::uint64_t frame = 0; // the frame being played
};

// A transcript that prints nothing and counts into `r`: scenes reached, distinct error lines, levels ended;
// store writes and scene loads go to the run's checks, `coverage` hears what the run reached.
Transcript::Options countInto(ExploreRun& r, RunWatch& watch, CoverageRecorder& coverage) {
    Transcript::Options options;
    options.watcher = &coverage;
    options.onEvent = [&r, &watch](std::string_view kind, std::string_view text) {
        if (kind == "scene") {
            const std::string name(text.substr(0, text.rfind(" (index")));
            watch.checks.sceneLoaded(name);
            if (std::find(r.scenes.begin(), r.scenes.end(), name) == r.scenes.end()) r.scenes.push_back(name);
        } else if (kind == "error") {
            if (r.errors.size() < kMaxErrors &&
                std::find(r.errors.begin(), r.errors.end(), text) == r.errors.end())
                r.errors.emplace_back(text);
        } else if (kind == "analytics" && text.rfind("level_finish ", 0) == 0) {
            const bool won = text.find("\"result\":\"Win\"") != std::string_view::npos;
            ++(won ? r.won : r.lost);
            r.lastResult = won ? "Win" : "Lose";
        } else if (kind == "prefs") {
            const auto stored = storedWrite(text);
            if (!stored) return;
            const auto [key, value] = *stored;
            if (const std::optional<long long> n = wholeNumber(value)) {
                watch.values.insert(valueRange(key, *n));
                widen(watch.peaks, key, *n, watch.frame);
            }
            watch.checks.stored(key, value);
        }
    };
    return options;
}

// What the run reached, flattened and sorted (ExploreRun::covered).
std::vector<std::string> coveredBy(const CoverageRecorder& coverage, const std::set<std::string>& values) {
    std::set<std::string> out = values;
    const Json doc = coverage.json("");
    for (const auto& [scene, items] : doc["scenes"].items()) {
        out.insert("scene " + scene);
        for (const Json& item : items)
            out.insert(scene + ": " + item.get<std::string>());
    }
    for (const Json& route : doc["routes"])
        out.insert("route " + route.get<std::string>());
    return {out.begin(), out.end()};
}

// One run on a fresh store: by the bot (`replay` null; after the lines of `prefix`, a guided run's
// mutated start) or replaying a timeline up to `stopAt` frames (held as the run was: ExploreRun::held).
struct Played {
    ExploreRun run;
    std::uint64_t lastProgress = 0;
};

// What every run of an exploration shares.
struct Setup {
    const Game& game;
    const ExploreOptions& opt;
    std::vector<ExploreCheck> checks;
    ExploreCorpus corpus; // guided: what the runs of earlier generations reached
};

// `acted` (may be empty) is told every action line as it is queued, so a host can keep a run's actions even
// when the process dies during it.
using Acted = std::function<void(const std::string& line)>;

std::uint64_t runSeed(const ExploreOptions& opt, int index) {
    return mix(opt.seed * 0x9e3779b97f4a7c15ull + static_cast<std::uint64_t>(index) + 1);
}

Played playOne(const Setup& setup, int index, const std::string* replay, std::uint64_t stopAt,
               std::uint64_t held, const Acted& acted = {}) {
    const Game& game = setup.game;
    const ExploreOptions& opt = setup.opt;
    Played p;
    ExploreRun& r = p.run;
    r.index = index;
    r.seed = runSeed(opt, index);
    r.skill = r.seed % 4 == 0 ? kLowSkill : 1.0;
    const double frameTime = game.settings().frameTime;
    const std::vector<std::string> prefix =
        replay || !opt.guided ? std::vector<std::string>() : setup.corpus.prefixFor(r.seed);
    std::string start;
    for (const std::string& line : prefix)
        start += line + "\n";
    Timeline timeline;
    if (replay || !prefix.empty()) {
        std::vector<std::string> errors;
        timeline.parse(replay ? *replay : start, "replay", frameTime, errors);
    }
    MemoryPrefsStore store;
    PlaySession::StopRules rules;
    rules.frameLimit = replay ? stopAt : static_cast<std::uint64_t>(std::floor(kRunSeconds / frameTime));
    // A reproducer is replayed with `play`, which fails on an action it cannot carry out: a minimised
    // timeline keeps only drops that leave every action doable (no `touch up` whose `touch down` went).
    rules.problemsFail = replay != nullptr;
    RunWatch watch(setup.checks);
    CoverageRecorder coverage;
    PlaySession session(game, store, countInto(r, watch, coverage), timeline.entries(), rules);
    ExploreBot bot(r.seed, r.skill);
    const auto stall = static_cast<std::uint64_t>(std::ceil(opt.stallSeconds / frameTime - 0.01));
    std::uint64_t moved = moves(session.world()), loads = session.transcript().sceneLoads();
    const SimulatedAdsSdk* ads = simulatedAds(session.world());
    r.timeline =
        std::string(kHeader) + fmt::format(" {} run {} (seed {})\n", game.name(), index, opt.seed) + start;
    if (acted)
        for (const std::string& line : prefix)
            acted(line);
    for (;;) {
        const std::uint64_t frame = session.framesPlayed() + 1;
        if (!replay && !session.inputLeft())
            if (std::optional<TimelineEntry> e = bot.decide(session.world(), frame); e && e->run) {
                const std::string line = "@f" + std::to_string(frame) + " " + e->text;
                if (acted) acted(line);
                r.timeline += line + "\n";
                session.queue(std::move(*e));
            }
        watch.frame = frame;
        if (!session.step()) break;
        if (watch.checks.broken()) {
            r.brokenCheck = watch.checks.brokenCheck();
            r.brokenDetail = watch.checks.detail();
            r.where = where(session.world());
            break;
        }
        const std::uint64_t now = moves(session.world());
        if (now != moved || session.transcript().sceneLoads() != loads || (ads && ads->onScreen())) {
            moved = now;
            loads = session.transcript().sceneLoads();
            p.lastProgress = frame;
        }
        // A guided run's mutated start may wait where the bot would have acted: no soft-lock before the bot
        // plays on from its end (a replay holds as long as the run did).
        if (replay ? frame <= held : !prefix.empty() && r.held == 0) {
            p.lastProgress = frame;
            if (!replay && !session.inputLeft()) r.held = frame;
        }
        if (frame - p.lastProgress >= stall) {
            r.choices = choices(session.world());
            r.ended = storyEnded(game, session.world(), r.choices);
            r.softLock = !r.ended;
            r.where = where(session.world());
            r.stallFrame = p.lastProgress;
            break;
        }
    }
    r.frames = session.framesPlayed();
    if (r.where.empty()) r.where = where(session.world());
    r.covered = coveredBy(coverage, watch.values);
    r.peaks = std::move(watch.peaks);
    for (std::string_view rest = r.timeline; !rest.empty();) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        r.adsWatched += rest.substr(0, end).ends_with(" ads close");
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    return p;
}

// Splits a recorded timeline into its header and its action lines.
std::vector<std::string> actionLines(const std::string& timeline) {
    std::vector<std::string> lines;
    std::istringstream in(timeline);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '@') lines.push_back(line);
    return lines;
}

// How a worker process ended, as a crash reports it.
std::string crashText(int status) {
    return WIFSIGNALED(status) ? fmt::format("killed by signal {}", WTERMSIG(status))
                               : fmt::format("exit {}", WEXITSTATUS(status));
}

// A finding's reproducer: the run's timeline shrunk by delta debugging to the fewest action lines whose
// replay from a fresh store still `matches` what the run met. `reproduces` is false when the whole timeline
// does not (the run was not deterministic): the whole one is kept.
std::string shrink(const Game& game, const std::string& title, const std::string& timeline,
                   const std::function<bool(const std::string& candidate)>& matches, bool& reproduces) {
    auto text = [&](const std::vector<std::string>& keep) {
        std::string out = std::string(kHeader) + " " + game.name() + ": " + title + "\n";
        for (const std::string& l : keep)
            out += l + "\n";
        return out;
    };
    const std::vector<std::string> lines = actionLines(timeline);
    reproduces = matches(text(lines));
    if (!reproduces) return text(lines);
    return text(deltaDebug(lines, [&](const std::vector<std::string>& keep) { return matches(text(keep)); }));
}

// A soft-lock's reproducer: stalls at the same place in the same frame with the same choices left to the
// player (a run stuck after answering is another problem than one waiting for an answer).
std::string minimiseLock(const Setup& setup, const ExploreRun& run, bool& reproduces) {
    std::string choicesLeft;
    bool first = true;
    return shrink(
        setup.game,
        fmt::format("soft-lock of run {} (seed {}), minimised\n# stalled at {}", run.index, setup.opt.seed,
                    run.where),
        run.timeline,
        [&](const std::string& candidate) {
            const Played p = playOne(setup, run.index, &candidate, run.frames, run.held);
            const bool same = p.run.softLock && p.run.where == run.where && p.run.frames == run.frames;
            if (first) choicesLeft = p.run.choices; // the whole run's
            const bool ok = same && p.run.choices == choicesLeft;
            first = false;
            return ok;
        },
        reproduces);
}

// A broken check's reproducer: breaks the same check, at any frame.
std::string minimiseBreak(const Setup& setup, const ExploreRun& run, bool& reproduces) {
    return shrink(
        setup.game,
        fmt::format("run {} (seed {}) breaks \"{}\", minimised\n# {}", run.index, setup.opt.seed,
                    run.brokenCheck, run.brokenDetail),
        run.timeline,
        [&](const std::string& candidate) {
            return playOne(setup, run.index, &candidate, run.frames + 1, run.held).run.brokenCheck ==
                   run.brokenCheck;
        },
        reproduces);
}

// A crash's reproducer: each candidate is replayed in a child process of its own (it may kill the player),
// which must die the same way. Where no child can be started it is not shrunk.
std::string minimiseCrash(const Setup& setup, const ExploreRun& run, bool& reproduces) {
    const auto limit = static_cast<std::uint64_t>(std::floor(kRunSeconds / setup.game.settings().frameTime));
    return shrink(
        setup.game,
        fmt::format("crash of run {} (seed {}): {}, minimised", run.index, setup.opt.seed, run.where),
        run.timeline,
        [&](const std::string& candidate) {
            std::fflush(stdout);
            std::fflush(stderr);
            const pid_t pid = fork();
            if (pid < 0) return false;
            if (pid == 0) {
                std::signal(SIGINT, SIG_IGN);
                playOne(setup, run.index, &candidate, limit, run.held);
                _exit(0);
            }
            int status = 0;
            waitpid(pid, &status, 0);
            return crashText(status) == run.where;
        },
        reproduces);
}

// A run as a worker sends it: what the report shows (ExploreRun's JSON) and what the parent needs more
// (what it reached, its whole timeline in a guided search or when it met a problem).
Json wire(const ExploreRun& r, bool guided) {
    Json j = runJson(r);
    j["covered"] = r.covered;
    j["lastResult"] = r.lastResult;
    j["brokenDetail"] = r.brokenDetail;
    j["held"] = r.held;
    if (guided)
        for (const auto& [key, peak] : r.peaks)
            j["peaks"][key] = {peak.low, peak.high, peak.lowAt, peak.highAt};
    if (guided || r.softLock || !r.brokenCheck.empty()) {
        j["timeline"] = r.timeline;
        j["choices"] = r.choices;
    }
    return j;
}

ExploreRun unwire(const Json& j) {
    ExploreRun r = runFromJson(j);
    r.covered = j.at("covered").get<std::vector<std::string>>();
    r.lastResult = j.at("lastResult");
    r.brokenDetail = j.at("brokenDetail");
    r.held = j.at("held");
    r.timeline = j.value("timeline", "");
    r.choices = j.value("choices", "");
    if (const auto peaks = j.find("peaks"); peaks != j.end())
        for (const auto& [key, peak] : peaks->items())
            r.peaks[key] = {peak.at(0).get<long long>(), peak.at(1).get<long long>(),
                            peak.at(2).get<std::uint64_t>(), peak.at(3).get<std::uint64_t>()};
    return r;
}

void send(int fd, const std::string& line) {
    for (std::size_t done = 0; done < line.size();) {
        const ssize_t n = write(fd, line.data() + done, line.size() - done);
        if (n < 0) _exit(exit_code::kIoError);
        done += static_cast<std::size_t>(n);
    }
}

// A worker: plays `runs` in order, sending "begin N" before each, "act LINE" for each action as it is
// queued (so that the parent keeps the actions of a run that kills the worker), and the result as one JSON
// line after.
[[noreturn]] void work(const Setup& setup, const std::vector<int>& runs, int fd) {
    for (int index : runs) {
        send(fd, fmt::format("begin {}\n", index));
        const ExploreRun r = playOne(setup, index, nullptr, 0, 0, [fd](const std::string& line) {
                                 send(fd, "act " + line + "\n");
                             }).run;
        send(fd, jsonText(wire(r, setup.opt.guided)) + "\n");
    }
    _exit(0);
}

struct Worker {
    pid_t pid = -1;
    int fd = -1;
    std::vector<int> runs; // still to report, in order
    std::string buffer;
    int current = -1;    // the run begun and not reported
    std::string actions; // its actions so far, as timeline lines
};

bool spawn(const Setup& setup, Worker& w) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(stdout);
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (pid == 0) {
        close(fds[0]);
        // Ctrl-C reaches the whole process group: the parent ends the workers itself, so that it can tell
        // an interruption from a worker that crashed.
        std::signal(SIGINT, SIG_IGN);
        std::signal(SIGTERM, SIG_DFL);
        work(setup, w.runs, fds[1]);
    }
    close(fds[1]);
    w.pid = pid;
    w.fd = fds[0];
    w.buffer.clear();
    w.current = -1;
    return true;
}

// Takes the complete lines a worker has sent.
void take(Worker& w, std::map<int, ExploreRun>& results) {
    for (std::size_t nl; (nl = w.buffer.find('\n')) != std::string::npos; w.buffer.erase(0, nl + 1)) {
        const std::string line = w.buffer.substr(0, nl);
        if (line.rfind("begin ", 0) == 0) {
            w.current = std::stoi(line.substr(6));
            w.actions.clear();
            continue;
        }
        if (line.rfind("act ", 0) == 0) {
            w.actions += line.substr(4) + "\n";
            continue;
        }
        ExploreRun r = unwire(Json::parse(line));
        w.runs.erase(std::remove(w.runs.begin(), w.runs.end(), r.index), w.runs.end());
        w.current = -1;
        results[r.index] = std::move(r);
    }
}

// The stop signal taken while the runs play (SIGINT or SIGTERM), or 0.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void onStopSignal(int signal) {
    stopSignal = signal;
}

// While it lives, SIGINT and SIGTERM end the exploration early instead of the process: the report of the
// runs finished so far is still written (marked incomplete).
class StopSignals {
public:
    StopSignals() {
        stopSignal = 0;
        struct sigaction action {};
        action.sa_handler = onStopSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = 0; // no SA_RESTART: poll() returns EINTR and the loop looks at the flag
        sigaction(SIGINT, &action, &oldInt_);
        sigaction(SIGTERM, &action, &oldTerm_);
    }
    ~StopSignals() {
        sigaction(SIGINT, &oldInt_, nullptr);
        sigaction(SIGTERM, &oldTerm_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldInt_ {};
    struct sigaction oldTerm_ {};
};

// Ends the workers still running (after a stop signal): their current runs are not reported.
void stopWorkers(std::vector<Worker>& workers) {
    for (Worker& w : workers) {
        if (w.fd < 0) continue;
        kill(w.pid, SIGTERM);
        close(w.fd);
        w.fd = -1;
        int status = 0;
        waitpid(w.pid, &status, 0);
    }
}

// Plays `runs` in this process, in order, until a stop signal. Each result is what a worker would have
// sent: the report is the same byte for byte. A crash here ends the exploration with it.
void playHere(const Setup& setup, const std::vector<int>& runs, std::map<int, ExploreRun>& results) {
    for (int index : runs) {
        if (stopSignal != 0) return;
        results[index] = playOne(setup, index, nullptr, 0, 0).run;
    }
}

// Plays every run on `jobs` workers; a worker that dies loses its current run (a crash) and is replaced.
// A stop signal ends them all; the runs reported by then stay in `results`. One job, or a worker that
// cannot be started (no fork, as in a browser, or no process left), plays in this process instead.
void playAll(const Setup& setup, const std::vector<int>& runs, int jobs, std::map<int, ExploreRun>& results) {
    const ExploreOptions& opt = setup.opt;
    jobs = std::min(jobs, std::max(1, static_cast<int>(runs.size())));
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    for (std::size_t i = 0; i < runs.size(); ++i)
        workers[i % static_cast<std::size_t>(jobs)].runs.push_back(runs[i]);
    std::vector<int> here; // the runs of the workers that could not start
    auto start = [&](Worker& w) {
        if (w.runs.empty() || (jobs > 1 && spawn(setup, w))) return;
        here.insert(here.end(), w.runs.begin(), w.runs.end());
        w.runs.clear();
    };
    for (Worker& w : workers)
        start(w);
    if (jobs > 1 && !here.empty())
        std::fprintf(stderr, "casework: cannot start worker processes; playing their runs in this one\n");
    for (;;) {
        if (stopSignal != 0) {
            stopWorkers(workers);
            return;
        }
        std::vector<pollfd> fds;
        for (const Worker& w : workers)
            if (w.fd >= 0) fds.push_back({w.fd, POLLIN, 0});
        if (fds.empty()) break;
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            stopWorkers(workers); // cannot wait for them: what they have not reported is played here
            for (Worker& w : workers)
                here.insert(here.end(), w.runs.begin(), w.runs.end());
            break;
        }
        for (Worker& w : workers) {
            const auto ready =
                std::find_if(fds.begin(), fds.end(), [&](const pollfd& p) { return p.fd == w.fd; });
            if (w.fd < 0 || ready == fds.end() || ready->revents == 0) continue;
            char chunk[65536];
            const ssize_t n = read(w.fd, chunk, sizeof chunk);
            if (n > 0) {
                w.buffer.append(chunk, static_cast<std::size_t>(n));
                take(w, results);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            close(w.fd);
            w.fd = -1;
            int status = 0;
            waitpid(w.pid, &status, 0);
            if (stopSignal != 0) continue; // ended by the signal too, not a crash
            if (w.current >= 0) {
                ExploreRun crash;
                crash.index = w.current;
                crash.crashed = true;
                crash.where = crashText(status);
                crash.timeline =
                    std::string(kHeader) +
                    fmt::format(" crash of run {} (seed {}): {}\n", crash.index, opt.seed, crash.where) +
                    w.actions;
                results[crash.index] = crash;
                w.runs.erase(std::remove(w.runs.begin(), w.runs.end(), w.current), w.runs.end());
            }
            start(w);
        }
    }
    std::sort(here.begin(), here.end());
    playHere(setup, here, results);
}

std::string join(const std::vector<std::string>& list, const char* sep) {
    std::string out;
    for (const std::string& s : list)
        out += (out.empty() ? "" : sep) + s;
    return out;
}

// Reads the checks of --check and --checks; false (reported) at the first bad one.
bool readChecks(const ExploreOptions& opt, const Game& game, std::vector<ExploreCheck>& out) {
    std::string error;
    for (const std::string& text : opt.checks) {
        std::optional<ExploreCheck> check = ExploreCheck::parse(text, game.sceneNames(), error);
        if (!check) {
            std::fprintf(stderr, "casework: --check \"%s\": %s\n", text.c_str(), error.c_str());
            return false;
        }
        out.push_back(std::move(*check));
    }
    if (!opt.checksFile.empty() && !ExploreCheck::read(opt.checksFile, game.sceneNames(), out, error)) {
        std::fprintf(stderr, "casework: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The runs this machine plays: all of them, or its shard's (run i with i % N == K - 1).
std::vector<int> shardRuns(const ExploreOptions& opt, int from, int to) {
    std::vector<int> out;
    for (int i = from; i < to; ++i)
        if (i % opt.shards == opt.shard - 1 || opt.shards == 1) out.push_back(i);
    return out;
}

// Plays the runs: all at once, or (guided) a generation at a time, the corpus taking each generation's
// runs in order before the next starts.
void playRuns(Setup& setup, const std::vector<ExploreItem>& items, int jobs,
              std::map<int, ExploreRun>& results) {
    const ExploreOptions& opt = setup.opt;
    if (!opt.guided) return playAll(setup, shardRuns(opt, 0, opt.runs), jobs, results);
    for (int from = 0; from < opt.runs && stopSignal == 0; from += ExploreCorpus::kGeneration) {
        const std::vector<int> batch =
            shardRuns(opt, from, std::min(opt.runs, from + ExploreCorpus::kGeneration));
        playAll(setup, batch, jobs, results);
        for (int index : batch)
            if (auto it = results.find(index); it != results.end())
                setup.corpus.offer(it->second.covered, it->second.peaks, actionLines(it->second.timeline));
        if (opt.untilCovered && everyReachableCovered(items, setup.corpus.covered())) return;
    }
}

// The first run of each group (by `key`, empty: none) with the fewest frames, and every run of it.
std::map<std::string, std::vector<int>> groups(const std::map<int, ExploreRun>& results,
                                               const std::function<std::string(const ExploreRun&)>& key) {
    std::map<std::string, std::vector<int>> out;
    for (const auto& [index, r] : results)
        if (std::string k = key(r); !k.empty()) out[k].push_back(index);
    return out;
}

const ExploreRun& shortest(const std::map<int, ExploreRun>& results, const std::vector<int>& runs) {
    return results.at(*std::min_element(
        runs.begin(), runs.end(), [&](int a, int b) { return results.at(a).frames < results.at(b).frames; }));
}

// A finding's entry in the report, with its reproducer's text.
Json finding(const ExploreRun& first, const std::vector<int>& runs, const std::string& file,
             const std::string& reproducer, bool reproduces) {
    return {{"runs", runs},
            {"frames", first.frames},
            {"reproducer", file},
            {"reproduces", reproduces},
            {"actions", actionLines(first.timeline).size()},
            {"kept", actionLines(reproducer).size()},
            {"timeline", reproducer}};
}

// Prints the table of runs and the lines of totals and findings.
void printSummary(const std::map<int, ExploreRun>& results, const Json& report,
                  const std::filesystem::path& out) {
    std::printf("%-5s %-5s %-34s %4s %4s %6s  %s\n", "run", "skill", "scenes reached", "won", "lost",
                "errors", "result");
    for (const auto& [index, r] : results) {
        if (results.size() > 50 && !r.softLock && !r.crashed && r.errors.empty() && r.brokenCheck.empty())
            continue;
        const std::string result =
            r.crashed    ? "CRASH " + r.where
            : r.softLock ? fmt::format("SOFT-LOCK at f{}: {}", r.frames, r.where)
            : !r.brokenCheck.empty()
                ? fmt::format("BROKE \"{}\" at f{}: {}", r.brokenCheck, r.frames, r.brokenDetail)
            : r.ended ? fmt::format("story ended at f{}: {}", r.frames, r.where)
                      : fmt::format("played {} frames", r.frames);
        std::printf("%-5d %-5.2f %-34s %4d %4d %6zu  %s\n", index, r.skill, join(r.scenes, ",").c_str(),
                    r.won, r.lost, r.errors.size(), result.c_str());
    }
    const Json& m = report["merged"];
    std::string reached;
    for (const auto& [s, n] : m["scenes"].items())
        reached += fmt::format("{}{} {}", reached.empty() ? "" : ", ", s, n.get<int>());
    std::printf("%zu runs: levels won %d, lost %d; scenes reached: %s; %zu distinct error lines; %d crashes; "
                "%d stories ended; %zu distinct soft-locks\n",
                results.size(), m["won"].get<int>(), m["lost"].get<int>(), reached.c_str(),
                m["errors"].size(), m["crashes"].get<int>(), m["ended"].get<int>(),
                report["softLocks"].size());
    for (const Json& lock : report["softLocks"])
        std::printf("soft-lock %s: %zu runs (first run %d); reproducer %s\n",
                    lock["where"].get<std::string>().c_str(), lock["runs"].size(), lock["runs"][0].get<int>(),
                    (out / lock["reproducer"].get<std::string>()).string().c_str());
    for (const Json& b : report["broken"])
        std::printf("broken \"%s\": %zu runs (first run %d); reproducer %s\n",
                    b["check"].get<std::string>().c_str(), b["runs"].size(), b["runs"][0].get<int>(),
                    (out / b["reproducer"].get<std::string>()).string().c_str());
    const Json& cov = report["coverage"];
    std::printf("coverage: %zu of %zu items reached\n", cov["reached"].get<std::size_t>(),
                cov["total"].get<std::size_t>());
    for (const Json& u : cov["unreached"])
        std::printf("  never reached: %s (%s)\n", u["label"].get<std::string>().c_str(),
                    u["why"].get<std::string>().c_str());
}

} // namespace

ExploreRun exploreRun(const Game& game, const ExploreOptions& options, int index) {
    const Setup setup{game, options, {}, {}};
    return playOne(setup, index, nullptr, 0, 0).run;
}

int explore(const ExploreOptions& opt) {
    int code = exit_code::kDone;
    std::unique_ptr<Game> game = openGame(opt.game, code);
    if (!game) return code;
    Setup setup{*game, opt, {}, {}};
    if (!readChecks(opt, *game, setup.checks)) return exit_code::kUsage;
    if (opt.guided && opt.shards > 1) {
        // Every run of a guided search starts from what the runs before it found: shards could not share it.
        std::fprintf(stderr, "casework: --shard splits random runs only; give each machine of a guided "
                             "search its own --seed instead\n");
        return exit_code::kUsage;
    }
    const int jobs = opt.jobs > 0 ? opt.jobs : std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    // The report and reproducers of an earlier exploration would read as this one's, so they go before
    // the first run: a run stopped at any moment never leaves them behind looking current.
    std::error_code ignored;
    std::filesystem::create_directories(opt.out, ignored);
    for (const auto& f : std::filesystem::directory_iterator(opt.out, ignored))
        if (const std::string name = f.path().filename().string();
            name == "report.json" || name.rfind("softlock-run", 0) == 0 || name.rfind("crash-run", 0) == 0 ||
            name.rfind("broken-run", 0) == 0)
            std::filesystem::remove(f.path(), ignored);
    const std::vector<ExploreItem> items = exploreItems(*game);
    std::map<int, ExploreRun> results;
    const StopSignals stopSignals;
    playRuns(setup, items, jobs, results);
    const int stoppedBy = stopSignal;
    if (stoppedBy != 0)
        std::fprintf(stderr, "casework: stopped by %s after %zu of %d runs; the report holds those\n",
                     stoppedBy == SIGINT ? "SIGINT" : "SIGTERM", results.size(), opt.runs);

    Json report = {{"game", game->name()},       {"manifest", opt.game.string()}, {"seed", opt.seed},
                   {"guided", opt.guided},       {"complete", stoppedBy == 0},    {"runs", Json::array()},
                   {"softLocks", Json::array()}, {"broken", Json::array()},       {"crashes", Json::array()}};
    if (opt.shards > 1) report["shard"] = fmt::format("{}/{}", opt.shard, opt.shards);
    if (stoppedBy != 0) report["stoppedBy"] = stoppedBy == SIGINT ? "SIGINT" : "SIGTERM";
    std::set<std::string> covered;
    std::map<std::string, int> counts; // sorted: the same whichever run reached an item first
    for (const auto& [index, r] : results) {
        report["runs"].push_back(runJson(r));
        for (const std::string& item : r.covered) {
            covered.insert(item);
            ++counts[item];
        }
    }
    // Stopped, the user wants the report now: each finding's whole run is its reproducer, not shrunk.
    auto shrunk = [&](const ExploreRun& first,
                      std::string (*minimise)(const Setup&, const ExploreRun&, bool&), bool& reproduces) {
        return stoppedBy ? first.timeline : minimise(setup, first, reproduces);
    };
    for (const auto& [where, runs] :
         groups(results, [](const ExploreRun& r) { return r.softLock ? r.where : ""; })) {
        const ExploreRun& first = shortest(results, runs);
        bool reproduces = false;
        const std::string text = shrunk(first, minimiseLock, reproduces);
        Json f = finding(first, runs, fmt::format("softlock-run{}.timeline", first.index), text, reproduces);
        f["where"] = where;
        f["choices"] = splitLines(first.choices);
        report["softLocks"].push_back(f);
    }
    for (const auto& [check, runs] : groups(results, [](const ExploreRun& r) { return r.brokenCheck; })) {
        const ExploreRun& first = shortest(results, runs);
        bool reproduces = false;
        const std::string text = shrunk(first, minimiseBreak, reproduces);
        Json f = finding(first, runs, fmt::format("broken-run{}.timeline", first.index), text, reproduces);
        f["check"] = check;
        f["detail"] = first.brokenDetail;
        report["broken"].push_back(f);
    }
    for (auto& [index, r] : results) {
        if (!r.crashed) continue;
        bool reproduces = false;
        const std::string text = shrunk(r, minimiseCrash, reproduces);
        Json f = finding(r, {index}, fmt::format("crash-run{}.timeline", index), text, reproduces);
        f["run"] = index;
        f["where"] = r.where;
        report["crashes"].push_back(f);
        report["runs"][static_cast<std::size_t>(std::distance(results.begin(), results.find(index)))]
              ["reproducer"] = f["reproducer"];
    }
    report["coverage"] = {
        {"total", items.size()}, {"items", counts}, {"unreached", unreachedJson(items, covered)}};
    summarise(report);
    const bool written = writeReport(report, opt.out, opt.reports, game.get());
    printSummary(results, report, opt.out);
    if (!written) {
        std::fprintf(stderr, "casework: cannot write the report into %s\n", opt.out.string().c_str());
        return exit_code::kIoError;
    }
    if (stoppedBy != 0) return 128 + stoppedBy; // as the shell reports a process its signal ended
    const bool clean = report["softLocks"].empty() && report["broken"].empty() && report["crashes"].empty();
    return clean ? exit_code::kDone : exit_code::kDiffers;
}

int exploreMerge(const ExploreMergeOptions& opt) {
    std::vector<Json> reports;
    for (const std::filesystem::path& file : opt.inputs) {
        std::ifstream in(file, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "casework: cannot open the report %s\n", file.string().c_str());
            return exit_code::kCannotOpen;
        }
        Json doc = Json::parse(in, nullptr, false);
        if (!doc.is_object() || !doc.contains("runs") || !doc.contains("coverage") ||
            !doc.contains("broken")) {
            std::fprintf(stderr, "casework: %s is not an explore report (casework explore writes them)\n",
                         file.string().c_str());
            return exit_code::kBadData;
        }
        reports.push_back(std::move(doc));
    }
    std::string error;
    const Json merged = mergeReports(reports, error);
    if (merged.is_null()) {
        std::fprintf(stderr, "casework: %s\n", error.c_str());
        return exit_code::kUsage;
    }
    // The page draws the story graph when the game the reports name is at hand.
    int code = exit_code::kDone;
    std::unique_ptr<Game> game;
    if (const std::filesystem::path manifest = merged["manifest"].get<std::string>();
        std::filesystem::exists(manifest))
        game = openGame(manifest, code);
    if (!writeReport(merged, opt.out, opt.reports, game.get())) {
        std::fprintf(stderr, "casework: cannot write the report into %s\n", opt.out.string().c_str());
        return exit_code::kIoError;
    }
    const bool clean = merged["softLocks"].empty() && merged["broken"].empty() && merged["crashes"].empty();
    return clean ? exit_code::kDone : exit_code::kDiffers;
}

} // namespace casework
