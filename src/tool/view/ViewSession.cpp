#include "tool/view/ViewSession.h"

#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/host/SimulatedAdsSdk.h"
#include "casework/lint/Linter.h"
#include "casework/loader/Game.h"
#include "casework/loader/StateDump.h"
#include "casework/loader/TextFile.h"
#include "casework/locale/Translation.h"
#include "tool/ExitCode.h"
#include "tool/PlaySession.h"
#include "tool/Player.h"
#include "tool/StorePath.h"
#include "tool/Timeline.h"
#include "tool/view/FrameState.h"
#include "tool/view/ViewStore.h"

#include <fmt/format.h>

#include <cstdio>

namespace casework {
namespace {

std::string placeOf(const std::string& file, const SourcePosition& at) {
    return at.known() ? fmt::format("{}:{}:{}", file, at.line, at.column) : file;
}

Json errorList(const LoadErrors& errors) {
    Json out = Json::array();
    for (const LoadError& e : errors.list())
        out.push_back({{"file", placeOf(e.file, e.at)}, {"where", e.where}, {"message", e.message}});
    return out;
}

Json findingJson(const Finding& f) {
    return {{"file", f.place()}, {"where", f.path}, {"message", f.label() + ": " + f.said()}};
}

// What `casework check` says of a game that loads, in the form of the load errors.
Json findingList(const Game& game) {
    Json out = Json::array();
    for (const Finding& f : Linter(game).run())
        out.push_back(findingJson(f));
    return out;
}

// Makes a game just opened speak the language of --locale; its fallbacks join `findings`. False, with
// `errors`, when the table cannot be used.
bool speakLocale(const ViewOptions& options, Game& game, LoadErrors& errors, Json& findings) {
    if (!options.locale) return true;
    std::vector<Finding> fallbacks;
    if (!loadLocale(game, *options.locale, errors, fallbacks)) return false;
    for (const Finding& f : fallbacks)
        findings.push_back(findingJson(f));
    return true;
}

Json storeError(const std::string& message) {
    return {{"file", "progress store"}, {"where", ""}, {"message", message}};
}

bool hasControlCharacter(const std::string& s) {
    for (unsigned char c : s)
        if (c < 0x20 || c == 0x7f) return true;
    return false;
}

// The lines that only a traced transcript shows (input, text changes, calls, clicks, delayed calls, script
// traces): the page can hide them.
bool isTraceLine(const std::string& line) {
    const auto close = line.find("] ");
    if (close == std::string::npos) return false;
    const auto colon = line.find(": ", close);
    if (colon == std::string::npos) return false;
    const std::string_view kind = std::string_view(line).substr(close + 2, colon - close - 2);
    for (std::string_view k : {"input", "text", "calls", "click", "delay", "trace"})
        if (kind == k) return true;
    return false;
}

// The actions of a parsed timeline, less its quits: the page decides when a watched walkthrough stops.
std::vector<TimelineEntry> withoutQuit(const Timeline& timeline) {
    std::vector<TimelineEntry> out;
    for (const TimelineEntry& e : timeline.entries())
        if (e.verb != "quit") out.push_back(e);
    return out;
}

// The advertisement on screen, as the page draws it over the game: its kind and the timeline actions the
// simulated service offers for it, as the labels of its buttons ({"label":"reward","input":"ads reward"}).
// Null when none is on screen (or the service is not the simulated one).
Json adOnScreen(World& world) {
    const auto* ads = dynamic_cast<const SimulatedAdsSdk*>(world.service<AdsSdk>());
    const std::optional<AdKind> kind = ads ? ads->onScreen() : std::nullopt;
    if (!kind) return nullptr;
    const std::string name(toString(*kind));
    Json buttons = Json::array();
    auto offer = [&](const std::string& label, const std::string& input) {
        buttons.push_back({{"label", label}, {"input", input}});
    };
    if (*kind == AdKind::Rewarded) offer("reward", "ads reward");
    offer("close", "ads close");
    offer("click", "ads click");
    offer("fail next " + name, "ads fail " + name);
    return {{"kind", name}, {"buttons", std::move(buttons)}};
}

} // namespace

std::unique_ptr<ViewSession> ViewSession::open(const ViewOptions& options, int& exitCode) {
    std::unique_ptr<ViewSession> s(new ViewSession());
    s->options_ = options;
    s->game_ = openGame(options.game, exitCode);
    if (!s->game_) return nullptr;
    s->folder_ = std::make_unique<GameFolder>(options.game);
    s->findings_ = findingList(*s->game_);
    if (LoadErrors errors; !speakLocale(options, *s->game_, errors, s->findings_)) {
        for (const LoadError& e : errors.list())
            std::fprintf(stderr, "%s\n", e.text().c_str());
        exitCode = localeExitCode(errors);
        return nullptr;
    }
    Timeline watched;
    if (options.input) {
        std::string error;
        if (!readTextFile(*options.input, s->inputText_, error)) {
            std::fprintf(stderr, "casework: cannot open the timeline %s: %s\n",
                         options.input->string().c_str(), error.c_str());
            exitCode = exit_code::kCannotOpen;
            return nullptr;
        }
        std::vector<std::string> errors;
        if (!watched.parse(s->inputText_, options.input->string(), s->game_->settings().frameTime, errors)) {
            for (const std::string& e : errors)
                std::fprintf(stderr, "%s\n", withoutSecrets(e, *s->game_).c_str());
            exitCode = exit_code::kBadData;
            return nullptr;
        }
    }
    std::optional<std::filesystem::path> prefs = options.hostStore ? std::nullopt : options.prefs;
    if (!prefs && !options.fresh && !options.hostStore) prefs = defaultPrefsPath(s->game_->name());
    if (std::string why = prefs ? whyNotAWritableStore(*prefs, !options.prefs) : ""; !why.empty()) {
        std::fprintf(stderr, "casework: --prefs %s\n", why.c_str());
        exitCode = exit_code::kIoError;
        return nullptr;
    }
    if (prefs) s->folder_->ignore(*prefs);
    s->folderSignature_ = s->folder_->signature();
    s->storeKeeper_ = std::make_unique<ViewStore>(prefs, options.fresh, options.hostStore);
    std::string error;
    if (!s->startRun(withoutQuit(watched), error)) {
        std::fprintf(stderr, "casework: %s\n", error.c_str());
        exitCode = exit_code::kIoError;
        return nullptr;
    }
    return s;
}

ViewSession::~ViewSession() {
    run_.reset(); // the run lets go of the store before the store closes
    if (store_) (void)store_->commit();
    store_.reset();
}

bool ViewSession::startRun(std::vector<TimelineEntry> timeline, std::string& error) {
    run_.reset();
    store_.reset();
    store_ = storeKeeper_->open(error, [this](std::string_view message) {
        storeFailed_ = true;
        std::fprintf(stderr, "casework: %.*s\n", static_cast<int>(message.size()), message.data());
    });
    if (!store_) return false;
    lines_.clear();
    recorded_.clear();
    live_.clear();
    timelineActions_.clear();
    for (const TimelineEntry& e : timeline)
        timelineActions_.push_back(e.text);
    timelineRecorded_ = 0;
    Transcript::Options topt;
    topt.trace = true;
    topt.onLine = [this](const std::string& line) { lines_.push_back(line); };
    // No stop rule: a live host keeps the run open until the page is done with it.
    run_ = std::make_unique<PlaySession>(*game_, *store_, std::move(topt), std::move(timeline),
                                         PlaySession::StopRules{});
    ++generation_;
    return true;
}

void ViewSession::playFrame() {
    const std::uint64_t frame = run_->framesPlayed() + 1;
    const std::size_t liveBefore = run_->liveLeft();
    run_->step();
    for (; timelineRecorded_ < run_->timelineStarted(); ++timelineRecorded_)
        recorded_.push_back({frame, timelineActions_[timelineRecorded_]});
    // The timeline's actions of a frame run before the live ones, so they are recorded first, as the
    // saved timeline will run them.
    const std::size_t done = liveBefore - run_->liveLeft();
    for (std::size_t i = 0; i < done; ++i)
        recorded_.push_back({frame, live_[i]});
    live_.erase(live_.begin(), live_.begin() + static_cast<std::ptrdiff_t>(done));
    if (run_->ended()) run_->finish({});
}

std::string ViewSession::step(int frames, const std::vector<std::string>& inputs) {
    if (frames < 1 || frames > kMaxFramesPerStep)
        return fmt::format("frames is a whole number from 1 to {}", kMaxFramesPerStep);
    if (inputs.size() > kMaxInputsPerStep)
        return fmt::format("at most {} inputs per step", kMaxInputsPerStep);
    std::lock_guard lock(mutex_);
    std::vector<TimelineEntry> entries;
    for (const std::string& action : inputs) {
        if (action.size() > 4096 || hasControlCharacter(action))
            return "an input is one timeline action on one line, without control characters";
        TimelineEntry e;
        if (std::string problem = Timeline::parseAction(action, run_->framesPlayed() + 1, e);
            !problem.empty())
            return fmt::format("input \"{}\": {}", action, problem);
        // Waiting and quitting are for timelines: the page's input acts before the next frame.
        if (e.verb == "quit" || e.verb == "until")
            return fmt::format("input \"{}\": {} is not an input of the viewer", action, e.verb);
        // The line the action will have in the saved timeline, which `play` names in its messages.
        e.line =
            kTimelineHeaderLines + 1 + static_cast<int>(recorded_.size() + live_.size() + entries.size());
        entries.push_back(std::move(e));
    }
    if (run_->ended()) return {}; // the page shows why; restart starts over
    for (TimelineEntry& e : entries) {
        live_.push_back(e.text);
        run_->queue(std::move(e));
    }
    for (int i = 0; i < frames && !run_->ended(); ++i)
        playFrame();
    return {};
}

Json ViewSession::state(const StateRequest& request) {
    std::lock_guard lock(mutex_);
    FrameStateRequest fr;
    fr.tree = request.tree;
    Json s = frameState(run_->world(), fr);
    if (!request.selected.empty()) {
        SceneObject* o = run_->world().findByPath(request.selected);
        s["selected"] = o ? dumpObject(*o) : Json(nullptr);
    }
    const bool reset = request.generation != generation_;
    const std::uint64_t from = reset ? 0 : std::min<std::uint64_t>(request.since, lines_.size());
    Json out = Json::array();
    for (std::uint64_t i = from; i < lines_.size(); ++i)
        out.push_back({{"text", lines_[i]}, {"trace", isTraceLine(lines_[i])}});
    s["generation"] = generation_;
    s["reset"] = reset;
    s["lines"] = std::move(out);
    s["lineCount"] = lines_.size();
    s["inputs"] = recorded_.size();
    s["pending"] = timelineActions_.size() - timelineRecorded_;
    s["ended"] = run_->ended() ? Json(run_->endReason()) : Json(nullptr);
    s["errors"] = errors_;
    s["findings"] = findings_;
    s["frameTime"] = game_->settings().frameTime;
    s["ad"] = adOnScreen(run_->world());
    return s;
}

void ViewSession::restart() {
    std::lock_guard lock(mutex_);
    storeKeeper_->forgetStart();
    Timeline watched;
    std::vector<std::string> ignored; // it parsed when the session opened
    (void)watched.parse(inputText_, "input", game_->settings().frameTime, ignored);
    std::string error;
    errors_ = Json::array();
    if (!startRun(withoutQuit(watched), error)) errors_.push_back(storeError(error));
}

bool ViewSession::reloadIfChanged() {
    std::lock_guard lock(mutex_);
    const std::uint64_t signature = folder_->signature();
    if (signature == folderSignature_) return false;
    folderSignature_ = signature;
    LoadErrors errors;
    std::unique_ptr<Game> game = Game::open(options_.game, errors);
    errors_ = errorList(errors);
    if (!game) return true; // the last good run stays on screen with the errors beside it
    Json findings = findingList(*game);
    if (!speakLocale(options_, *game, errors, findings)) {
        errors_ = errorList(errors);
        return true; // a table that no longer reads is an error like a scene's
    }
    findings_ = std::move(findings);
    // The new run plays what this one recorded (as the saved timeline would), then the actions of the
    // watched timeline that have not started yet.
    const double frameTime = game->settings().frameTime;
    Timeline replay;
    std::vector<std::string> ignored; // written by timelineText(), so it parses
    (void)replay.parse(timelineText(), "recorded", frameTime, ignored);
    std::vector<TimelineEntry> timeline = withoutQuit(replay);
    Timeline watched;
    (void)watched.parse(inputText_, "input", frameTime, ignored);
    const std::vector<TimelineEntry> rest = withoutQuit(watched);
    // The actions not started yet are all watched ones: the replayed part of a run starts first.
    const std::size_t notStarted = timelineActions_.size() - timelineRecorded_;
    const std::size_t watchedStarted = rest.size() - std::min(rest.size(), notStarted);
    timeline.insert(timeline.end(), rest.begin() + static_cast<std::ptrdiff_t>(watchedStarted), rest.end());
    const std::uint64_t target = run_->framesPlayed();
    run_.reset(); // the old run refers to the old game
    game_ = std::move(game);
    std::string error;
    if (!startRun(std::move(timeline), error)) {
        errors_.push_back(storeError(error));
        return true;
    }
    while (run_->framesPlayed() < target && !run_->ended())
        playFrame();
    return true;
}

std::string ViewSession::timelineText() const {
    std::string out = fmt::format("# Recorded by casework view from {} ({} inputs, {} frames).\n",
                                  options_.game.filename().string(), recorded_.size(), run_->framesPlayed());
    out +=
        "# Replay: casework play GAME --input THIS_FILE --trace (from the store the session started from)\n";
    for (const Recorded& r : recorded_)
        out += fmt::format("@f{} {}\n", r.frame, r.action);
    return out + fmt::format("@f{} quit\n", run_->framesPlayed() + 1);
}

std::string ViewSession::timeline() {
    std::lock_guard lock(mutex_);
    return timelineText();
}

std::string ViewSession::transcript() {
    std::lock_guard lock(mutex_);
    std::string out;
    for (const std::string& line : lines_)
        out += line + "\n";
    if (run_->ended()) return out; // its end line is there already
    // What the saved timeline's quit adds: stamped, as input is, with the coming frame's clocks.
    const World& w = run_->world();
    const double frameTime = game_->settings().frameTime;
    const std::string stamp = fmt::format("[f{} t={:.3f} r={:.3f}]", w.frameCount() + 1,
                                          w.time() + frameTime * w.timeScale(), w.realTime() + frameTime);
    return out + stamp + " input: quit\n" + stamp + " end: quit\n";
}

bool ViewSession::storeFailed() {
    std::lock_guard lock(mutex_);
    return storeFailed_;
}

} // namespace casework
