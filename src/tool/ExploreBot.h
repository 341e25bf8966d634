#pragma once
// ExploreBot: a player that plays by itself, as `casework explore` runs it. It looks at the screen the way
// the terminal player shows it (answers, ads, the open mini-game, buttons) and answers with timeline
// actions, so that every run is a timeline that replays it. Each action comes prepared, as
// Timeline::parseAction prepares its text: the bot's touches (most of its actions) are made from their
// words, without writing the line through fmt and splitting it again. It plays a mini-game by the solver
// its type declares (TypeBuilder::miniGame: the solver lives with the mini-game and knows how to win it);
// a run of low skill picks wrong ones on purpose. Ad outcomes (reward, close, no fill, a failed load) are
// drawn at random. Every draw comes from the run's own seeded generator, so a run depends only on its
// seed.

#include "tool/Timeline.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace casework {

class SceneScript;
class World;

class ExploreBot {
public:
    /// `skill` is the chance of a right choice in a mini-game (1: always right).
    ExploreBot(std::uint64_t seed, double skill);

    /// What to do before the next frame, to run before `frame` (none: nothing now): `text` is the action as
    /// a timeline line holds it and the rest is what Timeline::parseAction(text, frame) makes of it; an
    /// action that parseAction would refuse has no `run` (not to be played). Called before every frame the
    /// host plays with no action of the bot still running; `frame` is the coming frame.
    std::optional<TimelineEntry> decide(World& world, std::uint64_t frame);

    double skill() const { return skill_; }

private:
    std::uint64_t next();
    bool chance(double p) { return static_cast<double>(next() >> 11) * 0x1.0p-53 < p; }
    std::size_t below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(next() % n); }

    class Moves;
    /// decide() but the entry's frame.
    std::optional<TimelineEntry> choose(World& world, std::uint64_t frame);
    std::optional<TimelineEntry> adOutcome(World& world);
    /// The first open mini-game in scene order whose solver is asked every frame (`timed`) or only after a
    /// reaction time; null when none. Asked before every frame.
    const SceneScript* solvable(World& world, bool timed);
    /// The move of the mini-game's solver (its type's MiniGameTraits), as a timeline action.
    std::optional<TimelineEntry> solve(World& world, const SceneScript& game);

    std::uint64_t state_;
    double skill_;
    std::uint64_t idleUntil_ = 0;     // no new choice before this frame (a player's reaction time)
    std::deque<TimelineEntry> queue_; // the rest of a stroke, one action a frame
    bool adSeen_ = false;             // an ad was on screen at the last look
    bool fillOff_ = false;            // "no fill" was drawn: loads stay unfilled for the rest of the run
    const World* adsWorld_ = nullptr; // the world whose ad service ads_ is
    const class SimulatedAdsSdk* ads_ = nullptr; // null when that world's is not the simulated one
    // The live mini-games with a solver, in scene order, as of gamesVersion_ of gamesWorld_ (see solvable).
    const World* gamesWorld_ = nullptr;
    std::uint64_t gamesVersion_ = 0;
    std::vector<const SceneScript*> games_;
};

} // namespace casework
