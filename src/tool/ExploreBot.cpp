/*
 * Plays by returning at most one timeline action per call, chosen from what the world shows at
 * that moment. decide() tries, in order, the rest of a queued gesture, an ad's outcome and the
 * pulse game; then, once the reaction wait is over, the other mini-games, dialogue answers, tap
 * overlays and buttons. A gesture is spread over calls: its touch down is returned and its moves
 * and lift wait in queue_. All randomness comes from next(), so adding, dropping or reordering a
 * draw changes what a given seed plays from there on.
 */
#include "tool/ExploreBot.h"

#include "casework/engine/camera/Camera.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/media/LineStrip.h"
#include "casework/engine/services/AdsSdk.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/host/SimulatedAdsSdk.h"
#include "casework/minigames/Cell.h"
#include "casework/minigames/CheckScript.h"
#include "casework/minigames/Evidence.h"
#include "casework/minigames/FingerprintСomparison.h"
#include "casework/minigames/Identikit.h"
#include "casework/minigames/Paint.h"
#include "casework/minigames/Pulse.h"
#include "casework/progress/Item.h"
#include "tool/SceneQuery.h"

#include <fmt/format.h>

#include <algorithm>
#include <limits>

namespace casework {
namespace {

constexpr int kFinger = 7;              // the bot's finger for strokes and quick taps
constexpr std::uint64_t kReact = 10;    // frames between choices, at least ...
constexpr std::uint64_t kHesitate = 20; // ... plus up to this many more
constexpr int kStrokeSteps = 4;         // moves between two points of an example drawing

// The first live, enabled script of type T in the scene.
template <class T>
T* running(World& world) {
    // The walk visits the remaining objects even after a hit; the check on `found` keeps the first
    // one.
    T* found = nullptr;
    scene_query::forEachObject(world, [&](SceneObject& o) {
        if (found || !scene_query::live(o)) return;
        if (T* s = o.get<T>(); s && s->enabled()) found = s;
    });
    return found;
}

// The buttons under `root` whose authored click calls `call`.
std::vector<std::string> buttonsCalling(World& world, const SceneObject& root, std::string_view call) {
    std::vector<std::string> out;
    scene_query::forEachObject(world, [&](SceneObject& o) {
        const UiButton* b = o.get<UiButton>();
        if (!b || !scene_query::live(o) || !b->interactable || !o.isChildOf(&root)) return;
        for (const CallbackBinding& binding : b->onClick.bindings)
            if (binding.callName == call) out.push_back(o.path());
    });
    return out;
}

// The cells under `parent` (at any depth) that are live, split into the right one(s) and the others.
template <class IsRight>
void splitCells(World& world, const SceneObject* parent, IsRight isRight, std::vector<std::string>& right,
                std::vector<std::string>& wrong) {
    // A null `parent` takes in the whole scene. What is collected is the path of the cell's
    // button, not of the cell, because the click has to name the button.
    scene_query::forEachObject(world, [&](SceneObject& o) {
        const Cell* c = o.get<Cell>();
        if (!c || !scene_query::live(o) || !c->Button || (parent && !o.isChildOf(parent))) return;
        (isRight(*c) ? right : wrong).push_back(c->Button->object().path());
    });
}

std::string touchAt(const char* phase, glm::vec2 p) {
    return fmt::format("touch {} {} {:.1f} {:.1f}", phase, kFinger, p.x, p.y);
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

std::string ExploreBot::decide(World& world, std::uint64_t frame) {
    // A started gesture goes out before anything else is looked at, or the finger would stay down
    // while another choice is made.
    if (!queue_.empty()) {
        std::string action = std::move(queue_.front());
        queue_.pop_front();
        return action;
    }
    if (std::string ad = adOutcome(world); !ad.empty()) return ad;
    // Handled before the reaction wait, since a beat could cross the line and be gone within those
    // frames.
    if (Pulse* game = running<Pulse>(world)) return pulse(world, *game);
    if (frame < idleUntil_) return {};
    // Set before choosing, so a look that leads to no action also costs a wait. At frame 100 the
    // next choice falls between 110 and 129, as below(20) gives 0 to 19.
    idleUntil_ = frame + kReact + below(kHesitate);
    if (std::string move = miniGame(world); !move.empty()) return move;
    const std::vector<ShownAnswer> answers = scene_query::shownAnswers(world);
    if (!answers.empty()) return "answer " + scene_query::quote(answers[below(answers.size())].text);
    if (!scene_query::tapOverlays(world).empty()) {
        queue_.push_back("touch up " + std::to_string(kFinger));
        return touchAt("down", glm::vec2(world.screenSize()) * 0.5f);
    }
    const std::vector<std::string> buttons = scene_query::pressableButtons(world);
    // Half of the time no button is pressed, which leaves the game time to move on by itself until
    // the next look.
    if (!buttons.empty() && chance(0.5)) return "click " + buttons[below(buttons.size())];
    return {};
}

// An ad on screen gets an outcome; when one has gone (and at the start) the next load's fate is drawn.
std::string ExploreBot::adOutcome(World& world) {
    // With any other ads service the cast gives null and the bot takes no ad actions.
    auto* ads = dynamic_cast<SimulatedAdsSdk*>(world.service<AdsSdk>());
    if (!ads) return {};
    const std::optional<AdKind> shown = ads->onScreen();
    const bool first = world.frameCount() == 0;
    if (shown) {
        adSeen_ = true;
        // A rewarded ad is watched to its reward in 60% of cases and closed on the next call;
        // otherwise it is closed without one.
        if (*shown == AdKind::Rewarded && chance(0.6)) {
            queue_.push_back("ads close");
            return "ads reward";
        }
        return "ads close";
    }
    // Lets the code below run at frame 0 and once after an ad has left the screen; clearing
    // adSeen_ shuts it again until another ad is seen.
    if (!first && !adSeen_) return {};
    adSeen_ = false;
    if (fillOff_) return {};
    // The top 53 bits scaled into [0, 1). Below 0.05 turns fill off, 0.05 up to 0.15 fails one
    // load of either kind, and the remaining 85% leaves the next load alone.
    const double draw = static_cast<double>(next() >> 11) * 0x1.0p-53;
    if (draw < 0.05) {
        fillOff_ = true;
        return "ads fill off";
    }
    if (draw < 0.15) return chance(0.5) ? "ads fail rewarded" : "ads fail interstitial";
    return {};
}

std::string ExploreBot::pulse(World& world, const Pulse& game) {
    (void)world;
    if (game.NotCompletePulses.empty() || !game.TapLine) return {};
    const auto& points = game.NotCompletePulses.front()->Points;
    // The bounds start inverted, so a pulse whose points are all null has lo > hi and never counts
    // as on the line.
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (const Ref<UiRect>& p : points)
        if (p) {
            lo = std::min(lo, p->object().localPosition().x);
            hi = std::max(hi, p->object().localPosition().x);
        }
    const float line = game.TapLine->object().localPosition().x;
    // Only the first uncompleted pulse is judged. The chance is drawn on each call: with skill 0.3
    // a tap comes with 0.3 on the line and with 0.7 * 0.02 = 0.014 off it.
    const bool onLine = lo <= line && line <= hi;
    // A skilled player taps on the beat; a clumsy one now and then taps at any time.
    if (onLine ? !chance(skill_) : !chance((1.0 - skill_) * 0.02)) return {};
    queue_.push_back("touch up " + std::to_string(kFinger));
    return touchAt("down", glm::vec2(world.screenSize()) * 0.5f);
}

std::string ExploreBot::paint(World& world, const Paint& game) {
    const Camera* camera = world.mainCamera();
    if (!camera || !game.ExamplePainting || !game.PaintPanel) return {};
    const SceneObject& panel = *game.PaintPanel;
    std::vector<glm::vec2> spots;
    // The example's points are local to the panel, so they go through world space to the screen; a
    // point without a screen position is left out of the stroke.
    for (const glm::vec3& p : game.ExamplePainting->positions)
        if (auto s = camera->worldToScreenPoint(panel.transformPoint(p))) spots.push_back(*s);
    if (spots.empty()) return {};
    // A clumsy stroke is drawn off to one side and stops halfway.
    const bool right = chance(skill_);
    const glm::vec2 off = right ? glm::vec2(0.0f) : glm::vec2(150.0f, 0.0f);
    // With 7 spots a clumsy stroke uses the first 3. The minimum of 1 keeps the starting spot, and
    // a single spot gives a touch down and up with no moves.
    const std::size_t last = right ? spots.size() : std::max<std::size_t>(1, spots.size() / 2);
    // Each segment gets four moves at 0.25, 0.5, 0.75 and 1, so the last lands exactly on the next
    // spot; 5 spots make 16 moves.
    for (std::size_t i = 1; i < last; ++i)
        for (int step = 1; step <= kStrokeSteps; ++step)
            queue_.push_back(
                touchAt("move", glm::mix(spots[i - 1], spots[i], step / float(kStrokeSteps)) + off));
    queue_.push_back("touch up " + std::to_string(kFinger));
    return touchAt("down", spots[0] + off);
}

std::string ExploreBot::miniGame(World& world) {
    std::vector<std::string> right, wrong;
    if (const Identikit* game = running<Identikit>(world)) {
        const Sprite* suspect = game->IdentikitSettings ? game->IdentikitSettings->Sprite : nullptr;
        splitCells(
            world, game->Detainees.get(),
            [&](const Cell& c) { return c.Image && c.Image->sprite == suspect; }, right, wrong);
    } else if (const FingerprintСomparison* prints = running<FingerprintСomparison>(world)) {
        // A frame is right when its print's defect is the sprite shown in the main frame; a frame
        // without print settings counts as wrong.
        const Sprite* shown = prints->MainFrame ? prints->MainFrame->sprite : nullptr;
        for (const Ref<Cell>& frame : prints->Frames) {
            if (!frame || !frame->Button) continue;
            const PrintSettings* print = prints->printOf(*frame);
            (print && print->Defect == shown ? right : wrong).push_back(frame->Button->object().path());
        }
    } else if (const CheckScript* quiz = running<CheckScript>(world)) {
        // Right and wrong answers are told apart by the callback each button is wired to, so these
        // strings must match the names used in the game's data.
        right = buttonsCalling(world, quiz->object(), "CheckScript.OnCurret");
        wrong = buttonsCalling(world, quiz->object(), "CheckScript.OnNotCurret");
    } else if (const Evidence* pick = running<Evidence>(world)) {
        // Evidence lies in the scene as items, so it needs a screen position and is chosen with
        // "tap" instead of "click".
        scene_query::forEachObject(world, [&](SceneObject& o) {
            const Item* item = o.get<Item>();
            if (item && scene_query::live(o) && scene_query::screenPoint(world, o))
                (item->id == pick->NeededID ? right : wrong).push_back(o.path());
        });
        const bool good = wrong.empty() || (!right.empty() && chance(skill_));
        std::vector<std::string>& from = good ? right : wrong;
        return from.empty() ? std::string() : "tap " + from[below(from.size())];
    } else if (const Paint* trace = running<Paint>(world)) {
        return paint(world, *trace);
    } else {
        return {};
    }
    // The skill is drawn only when both lists have entries; with one list empty the other is used.
    // If both are empty the result is empty, and decide() goes on to answers, overlays and
    // buttons.
    const bool good = wrong.empty() || (!right.empty() && chance(skill_));
    std::vector<std::string>& from = good ? right : wrong;
    return from.empty() ? std::string() : "click " + from[below(from.size())];
}

} // namespace casework
