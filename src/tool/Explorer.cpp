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
#include "tool/ExitCode.h"
#include "tool/ExploreBot.h"
#include "tool/PlaySession.h"
#include "tool/Player.h"
#include "tool/SceneQuery.h"
#include "tool/Timeline.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <fstream>
#include <map>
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

// A transcript that prints nothing and counts into `r`: scenes reached, distinct error lines, levels ended.
Transcript::Options countInto(ExploreRun& r) {
    Transcript::Options options;
    options.onEvent = [&r](std::string_view kind, std::string_view text) {
        if (kind == "scene") {
            const std::string name(text.substr(0, text.rfind(" (index")));
            if (std::find(r.scenes.begin(), r.scenes.end(), name) == r.scenes.end()) r.scenes.push_back(name);
        } else if (kind == "error") {
            if (r.errors.size() < kMaxErrors &&
                std::find(r.errors.begin(), r.errors.end(), text) == r.errors.end())
                r.errors.emplace_back(text);
        } else if (kind == "analytics" && text.rfind("level_finish ", 0) == 0) {
            ++(text.find("\"result\":\"Win\"") != std::string_view::npos ? r.won : r.lost);
        }
    };
    return options;
}

// One run on a fresh store: by the bot (`replay` null) or replaying a timeline up to `stopAt` frames.
struct Played {
    ExploreRun run;
    std::uint64_t lastProgress = 0;
};

// `acted` (may be empty) is told every action line as it is queued, so a host can keep a run's actions even
// when the process dies during it.
using Acted = std::function<void(const std::string& line)>;

Played playOne(const Game& game, const ExploreOptions& opt, int index, const std::string* replay,
               std::uint64_t stopAt, const Acted& acted = {}) {
    Played p;
    ExploreRun& r = p.run;
    r.index = index;
    r.seed = mix(opt.seed * 0x9e3779b97f4a7c15ull + static_cast<std::uint64_t>(index) + 1);
    r.skill = r.seed % 4 == 0 ? kLowSkill : 1.0;
    const double frameTime = game.settings().frameTime;
    Timeline timeline;
    if (replay) {
        std::vector<std::string> errors;
        timeline.parse(*replay, "replay", frameTime, errors);
    }
    MemoryPrefsStore store;
    PlaySession::StopRules rules;
    rules.frameLimit = replay ? stopAt : static_cast<std::uint64_t>(std::floor(kRunSeconds / frameTime));
    // A reproducer is replayed with `play`, which fails on an action it cannot carry out: a minimised
    // timeline keeps only drops that leave every action doable (no `touch up` whose `touch down` went).
    rules.problemsFail = replay != nullptr;
    PlaySession session(game, store, countInto(r), timeline.entries(), rules);
    ExploreBot bot(r.seed, r.skill);
    const auto stall = static_cast<std::uint64_t>(std::ceil(opt.stallSeconds / frameTime - 0.01));
    std::uint64_t moved = moves(session.world()), loads = session.transcript().sceneLoads();
    const SimulatedAdsSdk* ads = simulatedAds(session.world());
    r.timeline = std::string(kHeader) + fmt::format(" {} run {} (seed {})\n", game.name(), index, opt.seed);
    for (;;) {
        const std::uint64_t frame = session.framesPlayed() + 1;
        if (!replay && !session.inputLeft())
            if (std::string action = bot.decide(session.world(), frame); !action.empty()) {
                TimelineEntry e;
                if (Timeline::parseAction(action, frame, e).empty()) {
                    const std::string line = fmt::format("@f{} {}", frame, action);
                    if (acted) acted(line);
                    r.timeline += line + "\n";
                    session.queue(std::move(e));
                }
            }
        if (!session.step()) break;
        const std::uint64_t now = moves(session.world());
        if (now != moved || session.transcript().sceneLoads() != loads || (ads && ads->onScreen())) {
            moved = now;
            loads = session.transcript().sceneLoads();
            p.lastProgress = frame;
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
    if (!r.softLock && !r.ended) r.where = where(session.world());
    return p;
}

// The lines of `text`, each without its newline.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

// Splits a recorded timeline into its header and its action lines.
std::vector<std::string> actionLines(const std::string& timeline) {
    std::vector<std::string> lines;
    std::istringstream in(timeline);
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] == '@') lines.push_back(line);
    return lines;
}

// Drops actions one at a time from the last while a replay from a fresh store still stalls at the same
// place in the same frame, with the same choices left to the player. Returns the kept timeline, or the whole
// one with `reproduces` false when even that does not stall there (the run was not deterministic).
std::string minimise(const Game& game, const ExploreOptions& opt, const ExploreRun& run, bool& reproduces) {
    std::vector<std::string> lines = actionLines(run.timeline);
    auto text = [&](const std::vector<std::string>& keep) {
        std::string out = std::string(kHeader) +
                          fmt::format(" {}: soft-lock of run {} (seed {}), minimised\n# stalled at {}\n",
                                      game.name(), run.index, opt.seed, run.where);
        for (const std::string& l : keep)
            out += l + "\n";
        return out;
    };
    auto replay = [&](const std::vector<std::string>& keep) {
        const std::string candidate = text(keep);
        return playOne(game, opt, run.index, &candidate, run.frames);
    };
    const Played original = replay(lines);
    reproduces =
        original.run.softLock && original.run.where == run.where && original.run.frames == run.frames;
    if (!reproduces) return text(lines);
    auto stalls = [&](const std::vector<std::string>& keep) {
        const Played p = replay(keep);
        return p.run.softLock && p.run.where == run.where && p.run.frames == run.frames &&
               p.run.choices == original.run.choices;
    };
    for (std::size_t i = lines.size(); i-- > 0;) {
        std::vector<std::string> without = lines;
        without.erase(without.begin() + static_cast<std::ptrdiff_t>(i));
        if (stalls(without)) lines = std::move(without);
    }
    return text(lines);
}

Json toJson(const ExploreRun& r) {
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
              {"stallFrame", r.stallFrame}};
    return j;
}

ExploreRun fromJson(const Json& j) {
    ExploreRun r;
    r.index = j.at("run");
    r.seed = j.at("seed");
    r.skill = j.at("skill");
    r.scenes = j.at("scenes").get<std::vector<std::string>>();
    r.won = j.at("won");
    r.lost = j.at("lost");
    r.errors = j.at("errors").get<std::vector<std::string>>();
    r.softLock = j.at("softLock");
    r.ended = j.at("ended");
    r.frames = j.at("frames");
    r.where = j.at("where");
    r.stallFrame = j.at("stallFrame");
    r.timeline = j.value("timeline", "");
    r.choices = j.value("choices", "");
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
[[noreturn]] void work(const Game& game, const ExploreOptions& opt, const std::vector<int>& runs, int fd) {
    for (int index : runs) {
        send(fd, fmt::format("begin {}\n", index));
        const ExploreRun r = playOne(game, opt, index, nullptr, 0, [fd](const std::string& line) {
                                 send(fd, "act " + line + "\n");
                             }).run;
        Json j = toJson(r);
        if (r.softLock) { // the parent minimises it and reports where it stalled
            j["timeline"] = r.timeline;
            j["choices"] = r.choices;
        }
        send(fd, jsonText(j) + "\n");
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

bool spawn(const Game& game, const ExploreOptions& opt, Worker& w) {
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
        work(game, opt, w.runs, fds[1]);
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
        ExploreRun r = fromJson(Json::parse(line));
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
void playHere(const Game& game, const ExploreOptions& opt, const std::vector<int>& runs,
              std::map<int, ExploreRun>& results) {
    for (int index : runs) {
        if (stopSignal != 0) return;
        results[index] = playOne(game, opt, index, nullptr, 0).run;
    }
}

// Plays every run on `jobs` workers; a worker that dies loses its current run (a crash) and is replaced.
// A stop signal ends them all; the runs reported by then stay in `results`. One job, or a worker that
// cannot be started (no fork, as in a browser, or no process left), plays in this process instead.
void playAll(const Game& game, const ExploreOptions& opt, int jobs, std::map<int, ExploreRun>& results) {
    std::vector<Worker> workers(static_cast<std::size_t>(jobs));
    for (int i = 0; i < opt.runs; ++i)
        workers[static_cast<std::size_t>(i % jobs)].runs.push_back(i);
    std::vector<int> here; // the runs of the workers that could not start
    auto start = [&](Worker& w) {
        if (w.runs.empty() || (jobs > 1 && spawn(game, opt, w))) return;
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
                crash.where = WIFSIGNALED(status) ? fmt::format("killed by signal {}", WTERMSIG(status))
                                                  : fmt::format("exit {}", WEXITSTATUS(status));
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
    playHere(game, opt, here, results);
}

std::string join(const std::vector<std::string>& list, const char* sep) {
    std::string out;
    for (const std::string& s : list)
        out += (out.empty() ? "" : sep) + s;
    return out;
}

} // namespace

ExploreRun exploreRun(const Game& game, const ExploreOptions& options, int index) {
    return playOne(game, options, index, nullptr, 0).run;
}

int explore(const ExploreOptions& opt) {
    int code = exit_code::kDone;
    std::unique_ptr<Game> game = openGame(opt.game, code);
    if (!game) return code;
    const int jobs = opt.jobs > 0 ? opt.jobs : std::max(1, static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
    // The report and reproducers of an earlier exploration would read as this one's, so they go before
    // the first run: a run stopped at any moment never leaves them behind looking current.
    std::error_code ec;
    std::filesystem::create_directories(opt.out, ec);
    std::error_code ignored;
    for (const auto& f : std::filesystem::directory_iterator(opt.out, ignored))
        if (const std::string name = f.path().filename().string();
            name == "report.json" || name.rfind("softlock-run", 0) == 0 || name.rfind("crash-run", 0) == 0)
            std::filesystem::remove(f.path(), ignored);
    std::map<int, ExploreRun> results;
    const StopSignals stopSignals;
    playAll(*game, opt, std::min(jobs, std::max(1, opt.runs)), results);
    const int stoppedBy = stopSignal;
    if (stoppedBy != 0)
        std::fprintf(stderr, "casework: stopped by %s after %zu of %d runs; the report holds those\n",
                     stoppedBy == SIGINT ? "SIGINT" : "SIGTERM", results.size(), opt.runs);

    // Merged: distinct soft-locks by place (the shortest run that met each is minimised), scenes, levels.
    Json report = {{"game", game->name()},
                   {"seed", opt.seed},
                   {"complete", stoppedBy == 0},
                   {"runs", Json::array()},
                   {"softLocks", Json::array()}};
    if (stoppedBy != 0) report["stoppedBy"] = stoppedBy == SIGINT ? "SIGINT" : "SIGTERM";
    std::map<std::string, std::vector<int>> locks;
    std::map<std::string, int> scenes, errors;
    int won = 0, lost = 0, crashes = 0, ended = 0;
    for (const auto& [index, r] : results) {
        report["runs"].push_back(toJson(r));
        if (r.softLock) locks[r.where].push_back(index);
        if (r.crashed) {
            // What the run did until it died, not minimised: replaying it might kill this process too.
            const std::string file = fmt::format("crash-run{}.timeline", index);
            std::ofstream(opt.out / file) << r.timeline;
            report["runs"].back()["reproducer"] = file;
        }
        for (const std::string& s : r.scenes)
            ++scenes[s];
        for (const std::string& e : r.errors)
            ++errors[e];
        won += r.won;
        lost += r.lost;
        crashes += r.crashed;
        ended += r.ended;
    }
    bool written = !ec;
    for (const auto& [where, runs] : locks) {
        // The shortest run that met it (the first of those) is the cheapest to minimise.
        const ExploreRun& first = results.at(*std::min_element(runs.begin(), runs.end(), [&](int a, int b) {
            return results.at(a).frames < results.at(b).frames;
        }));
        bool reproduces = false;
        // Stopped, the user wants the report now: the whole run is the reproducer, unminimised.
        const std::string reproducer = stoppedBy ? first.timeline : minimise(*game, opt, first, reproduces);
        const std::string file = fmt::format("softlock-run{}.timeline", first.index);
        std::ofstream(opt.out / file) << reproducer;
        written = written && std::filesystem::exists(opt.out / file);
        report["softLocks"].push_back({{"where", where},
                                       {"runs", runs},
                                       {"reproducer", file},
                                       {"reproduces", reproduces},
                                       {"actions", actionLines(first.timeline).size()},
                                       {"kept", actionLines(reproducer).size()},
                                       {"choices", splitLines(first.choices)}});
    }
    report["merged"] = {{"runs", results.size()}, {"scenes", scenes},         {"won", won},
                        {"lost", lost},           {"errors", errors},         {"crashes", crashes},
                        {"ended", ended},         {"softLocks", locks.size()}};
    std::ofstream(opt.out / "report.json") << jsonText(report, 2) << "\n";
    written = written && std::filesystem::exists(opt.out / "report.json");

    std::printf("%-5s %-5s %-34s %4s %4s %6s  %s\n", "run", "skill", "scenes reached", "won", "lost",
                "errors", "result");
    for (const auto& [index, r] : results) {
        if (results.size() > 50 && !r.softLock && !r.crashed && r.errors.empty()) continue;
        const std::string result = r.crashed    ? "CRASH " + r.where
                                   : r.softLock ? fmt::format("SOFT-LOCK at f{}: {}", r.frames, r.where)
                                   : r.ended    ? fmt::format("story ended at f{}: {}", r.frames, r.where)
                                                : fmt::format("played {} frames", r.frames);
        std::printf("%-5d %-5.2f %-34s %4d %4d %6zu  %s\n", index, r.skill, join(r.scenes, ",").c_str(),
                    r.won, r.lost, r.errors.size(), result.c_str());
    }
    std::string reached;
    for (const auto& [s, n] : scenes)
        reached += fmt::format("{}{} {}", reached.empty() ? "" : ", ", s, n);
    std::printf("%zu runs: levels won %d, lost %d; scenes reached: %s; %zu distinct error lines; %d crashes; "
                "%d stories ended; %zu distinct soft-locks\n",
                results.size(), won, lost, reached.c_str(), errors.size(), crashes, ended, locks.size());
    for (const Json& lock : report["softLocks"])
        std::printf("soft-lock %s: %zu runs (first run %d); reproducer %s\n",
                    lock["where"].get<std::string>().c_str(), lock["runs"].size(), lock["runs"][0].get<int>(),
                    (opt.out / lock["reproducer"].get<std::string>()).string().c_str());
    if (!written) {
        std::fprintf(stderr, "casework: cannot write the report into %s\n", opt.out.string().c_str());
        return exit_code::kIoError;
    }
    if (stoppedBy != 0) return 128 + stoppedBy; // as the shell reports a process its signal ended
    return locks.empty() && crashes == 0 ? exit_code::kDone : exit_code::kDiffers;
}

} // namespace casework
