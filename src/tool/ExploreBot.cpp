#include "tool/ExploreBot.h"

#include "casework/engine/core/Reflection.h"
#include "casework/engine/core/SceneScript.h"
#include "casework/engine/core/World.h"
#include "casework/engine/services/AdsSdk.h"
#include "casework/host/SimulatedAdsSdk.h"
#include "tool/NumberText.h"
#include "tool/SceneQuery.h"

#include <algorithm>
#include <optional>

namespace casework {
namespace {

constexpr int kFinger = 7;              // the bot's finger for strokes and quick taps
constexpr std::uint64_t kReact = 10;    // frames between choices, at least ...
constexpr std::uint64_t kHesitate = 20; // ... plus up to this many more

// An action from its text, prepared as a timeline line's; one that the timeline would refuse keeps its
// text and has no `run` (the host then drops it).
TimelineEntry parsed(const std::string& text) {
    TimelineEntry e;
    if (!Timeline::parseAction(text, 1, e).empty()) e = TimelineEntry{};
    e.text = text;
    return e;
}

// A touch of the bot's finger made from its words, the words parseAction splits its text into: the bot
// touches nearly every frame of a stroke, and writing each line through fmt only to split it again was a
// tenth of a run. The position is written as every timeline holds it (tenths) and read back by the verb's
// own parser, so the run plays what a replay of the line plays.
TimelineEntry touch(const char* phase, std::optional<glm::vec2> at = std::nullopt) {
    static const TimelineActions::Action* const verb = TimelineActions::find("touch");
    TimelineArgs args;
    args.words.reserve(4);
    args.words.emplace_back(phase);
    args.words.push_back(std::to_string(kFinger));
    if (at) {
        args.words.push_back(number_text::tenths(at->x));
        args.words.push_back(number_text::tenths(at->y));
    }
    for (const std::string& word : args.words)
        args.rest.append(args.rest.empty() ? "" : " ").append(word);
    TimelineEntry e;
    e.text = "touch " + args.rest;
    if (!verb || !verb->parse(args, e.run).empty()) e.run = nullptr;
    e.verb = "touch";
    return e;
}

} // namespace

ExploreBot::ExploreBot(std::uint64_t seed, double skill) : state_(seed), skill_(skill) {}

// splitmix64: small, fast, and the same on every platform and standard library.
std::uint64_t ExploreBot::next() {
    // The state advances by a fixed odd step and the output is mixed from a copy; unsigned
    // wrap-around is part of the algorithm.
    std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

std::optional<TimelineEntry> ExploreBot::decide(World& world, std::uint64_t frame) {
    std::optional<TimelineEntry> action = choose(world, frame);
    if (action) action->frame = frame;
    return action;
}

std::optional<TimelineEntry> ExploreBot::choose(World& world, std::uint64_t frame) {
    if (!queue_.empty()) {
        TimelineEntry action = std::move(queue_.front());
        queue_.pop_front();
        return action;
    }
    if (std::optional<TimelineEntry> ad = adOutcome(world)) return ad;
    if (const SceneScript* game = solvable(world, true)) return solve(world, *game);
    if (frame < idleUntil_) return {};
    idleUntil_ = frame + kReact + below(kHesitate);
    if (const SceneScript* game = solvable(world, false))
        if (std::optional<TimelineEntry> move = solve(world, *game)) return move;
    const std::vector<ShownAnswer> answers = scene_query::shownAnswers(world);
    if (!answers.empty()) return parsed("answer " + scene_query::quote(answers[below(answers.size())].text));
    if (!scene_query::tapOverlays(world).empty()) {
        queue_.push_back(touch("up"));
        return touch("down", glm::vec2(world.screenSize()) * 0.5f);
    }
    // Only the path of the button pressed is written.
    const std::vector<const SceneObject*> buttons = scene_query::pressableButtonObjects(world);
    if (!buttons.empty() && chance(0.5))
        return parsed("click " + buttons[below(buttons.size())]->indexedPath());
    return {};
}

// An ad on screen gets an outcome; when one has gone (and at the start) the next load's fate is drawn.
std::optional<TimelineEntry> ExploreBot::adOutcome(World& world) {
    // Looked up once per world: the bot asks before every frame.
    if (&world != adsWorld_) {
        adsWorld_ = &world;
        ads_ = dynamic_cast<SimulatedAdsSdk*>(world.service<AdsSdk>());
    }
    const SimulatedAdsSdk* ads = ads_;
    if (!ads) return {};
    const std::optional<AdKind> shown = ads->onScreen();
    const bool first = world.frameCount() == 0;
    if (shown) {
        adSeen_ = true;
        if (*shown == AdKind::Rewarded && chance(0.6)) {
            queue_.push_back(parsed("ads close"));
            return parsed("ads reward");
        }
        return parsed("ads close");
    }
    if (!first && !adSeen_) return {};
    adSeen_ = false;
    if (fillOff_) return {};
    const double draw = static_cast<double>(next() >> 11) * 0x1.0p-53;
    if (draw < 0.05) {
        fillOff_ = true;
        return parsed("ads fill off");
    }
    if (draw < 0.15) return parsed(chance(0.5) ? "ads fail rewarded" : "ads fail interstitial");
    return {};
}

// The bot as a mini-game's solver sees it: its moves become timeline actions, the first returned now, the
// rest queued one a frame.
class ExploreBot::Moves final : public AutoPlayer {
public:
    Moves(ExploreBot& bot, World& world) : bot_(bot), world_(world) {}

    double skill() const override { return bot_.skill_; }
    bool chance(double p) override { return bot_.chance(p); }
    void choose(const std::vector<const SceneObject*>& right, const std::vector<const SceneObject*>& wrong,
                Press press) override {
        const bool good = wrong.empty() || (!right.empty() && bot_.chance(bot_.skill_));
        const std::vector<const SceneObject*>& from = good ? right : wrong;
        if (from.empty()) return;
        const SceneObject& picked = *from[bot_.below(from.size())];
        actions_.push_back(parsed((press == Press::Click ? "click " : "tap ") + picked.indexedPath()));
    }
    void press(glm::vec2 at) override { actions_.push_back(touch("down", at)); }
    void move(glm::vec2 at) override { actions_.push_back(touch("move", at)); }
    void lift() override { actions_.push_back(touch("up")); }
    void forEachLive(const std::function<void(SceneObject&)>& visit) override {
        scene_query::forEachLiveObject(world_, visit);
    }
    bool onScreen(const SceneObject& object) override {
        return scene_query::screenPoint(world_, object).has_value();
    }

    // The first move (none: no move); the others wait in the bot's queue.
    std::optional<TimelineEntry> take() {
        if (actions_.empty()) return {};
        for (std::size_t i = 1; i < actions_.size(); ++i)
            bot_.queue_.push_back(std::move(actions_[i]));
        return std::move(actions_.front());
    }

private:
    ExploreBot& bot_;
    World& world_;
    std::vector<TimelineEntry> actions_;
};

const SceneScript* ExploreBot::solvable(World& world, bool timed) {
    // The mini-games with a solver that are live, in scene order, change only with World::liveVersion;
    // between changes a look is a test of each one's enabled flag.
    if (&world != gamesWorld_ || world.liveVersion() != gamesVersion_) {
        gamesWorld_ = &world;
        gamesVersion_ = world.liveVersion();
        games_.clear();
        scene_query::forEachLiveMiniGame(world, [this](const SceneScript& script) {
            if (script.type().miniGame()->solver) games_.push_back(&script);
        });
        std::sort(games_.begin(), games_.end(), [](const SceneScript* a, const SceneScript* b) {
            return scene_query::inSceneOrder(*a, *b);
        });
    }
    for (const SceneScript* script : games_)
        if (script->enabled() && script->type().miniGame()->timed == timed) return script;
    return nullptr;
}

std::optional<TimelineEntry> ExploreBot::solve(World& world, const SceneScript& game) {
    Moves moves(*this, world);
    game.type().miniGame()->solver(game, moves);
    return moves.take();
}

} // namespace casework
