/*
 * Advances a game world frame by frame, feeding it timeline and live actions and deciding when the
 * run is over. input() runs the actions due before a frame, and playFrame() passes the resulting
 * touches to the world and then tests the stop conditions. Both go through stop(), which sets the
 * flag that makes later input() calls return false. Actions share one context holding the world,
 * the fingers and the transcript, and the position in the timeline moves only when an action
 * finishes.
 */
#include "tool/PlaySession.h"

#include "casework/engine/core/World.h"
#include "casework/engine/services/AdsSdk.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/host/HostSetup.h"
#include "casework/loader/Game.h"
#include "tool/DumpRequest.h"

#include <fmt/format.h>

namespace casework {

// The context refers to the world, the fingers and the transcript, so those members must stay
// declared before it: members are initialised in declaration order, whatever the order written
// here.
PlaySession::PlaySession(const Game& game, PrefsStore& store, Transcript::Options transcript,
                         std::vector<TimelineEntry> timeline, StopRules rules)
    : rules_(std::move(rules)), frameTime_(game.settings().frameTime),
      ads_(std::make_unique<AdsSettings>(game.settings().ads)),
      world_(std::make_unique<World>(game.settings().world)),
      transcript_(std::make_unique<Transcript>(*world_, std::move(transcript))), context_{*world_, fingers_,
                                                                                          transcript_.get()},
      timeline_(std::move(timeline)) {
    world_->setService<AdsSettings>(ads_.get());
    world_->setPrefs(&store);
    transcript_->watchPrefs(store);
    store_ = &store;
    services_ = HostSetup::installAll(*world_);
    game.attach(*world_);
    std::string error;
    // The boot scene loads last, when the settings, store, services and game are in place for it.
    // A failed load is recorded and does not end the run.
    if (!world_->loadSceneNow(0, error)) transcript_->record("error", error);
    // Counts the boot load as already seen, so the first frame does not take it for new activity.
    sceneLoads_ = transcript_->sceneLoads();
}

// Left to themselves, members go in reverse order of declaration, which would release the services
// before the world that uses them.
PlaySession::~PlaySession() {
    transcript_->detach();
    world_.reset();
    services_.clear();
}

std::uint64_t PlaySession::framesPlayed() const {
    return world_->frameCount();
}

void PlaySession::queue(TimelineEntry entry) {
    live_.push_back(std::move(entry));
}

// The first reason stands: a host's call after the run has ended changes nothing.
void PlaySession::end(std::string reason) {
    if (!ended_) stop(std::move(reason));
}

void PlaySession::stop(std::string reason) {
    ended_ = true;
    endReason_ = std::move(reason);
}

// Returns true only when the action finished and the run goes on, so the callers move past it only
// then. A waiting action is called again at a later frame.
bool PlaySession::runAction(TimelineEntry& e, std::uint64_t frame) {
    // Zero can mean "not started" because frames are numbered from 1. The input line is therefore
    // traced once, however many frames the action waits.
    context_.firstRun = e.startedAt == 0;
    if (context_.firstRun) {
        transcript_->traceLine("input", e.text);
        e.startedAt = frame;
    }
    const ActionOutcome outcome = e.run(context_);
    if (outcome.kind == ActionOutcome::Kind::Waiting) return false;
    // The action belongs to the frame about to be played, so the idle time counts from one frame
    // time ahead.
    lastActivity_ = world_->realTime() + frameTime_;
    const bool fails = outcome.kind == ActionOutcome::Kind::Failed ||
                       (outcome.kind == ActionOutcome::Kind::Problem && rules_.problemsFail);
    if (outcome.kind == ActionOutcome::Kind::Problem && !fails)
        transcript_->record("timeline", fmt::format("line {}: {}: {}", e.line, e.text, outcome.message));
    if (fails) {
        failed_ = true;
        stop(fmt::format("line {}: {}: {}", e.line, e.text, outcome.message));
        return false;
    }
    if (context_.quit) {
        stop("quit");
        return false;
    }
    return true;
}

std::string PlaySession::unplayed() const {
    // A quit leaves its own line unfinished in the timeline, yet counts as a deliberate end.
    if (next_ >= timeline_.size() || (ended_ && endReason_ == "quit")) return {};
    const TimelineEntry& e = timeline_[next_];
    if (e.startedAt != 0 && e.verb == "until")
        return fmt::format("line {}: {}: never held (waited from frame {} to frame {})", e.line, e.text,
                           e.startedAt, framesPlayed() + 1);
    const std::string what = fmt::format("line {}: {}", e.line, e.text);
    const char* how = e.startedAt != 0 ? "never finished" : "never ran";
    // With 5 entries and the third unfinished, `next_` is 2 and 2 lines follow it.
    const std::size_t after = timeline_.size() - next_ - 1;
    if (after == 0) return fmt::format("{} {}", what, how);
    return fmt::format("{} {}, nor {} line{} after it", what, how, after, after == 1 ? "" : "s");
}

// A timeline action that waits or ends the run returns at once, which holds back the live queue as
// well. A relative action gets its frame here: finishing in frame 40 with an offset of 30 makes
// the next one due at 70, and an offset of 0 lets it run in this same loop.
void PlaySession::runDueActions(std::uint64_t frame) {
    for (; next_ < timeline_.size() && timeline_[next_].frame <= frame; ++next_) {
        if (!runAction(timeline_[next_], frame)) return;
        // A relative action counts from the frame in which this one finished.
        if (next_ + 1 < timeline_.size() && timeline_[next_ + 1].relative)
            timeline_[next_ + 1].frame = std::min(
                Timeline::kMaxFrame, std::max<std::uint64_t>(1, frame + timeline_[next_ + 1].offset));
    }
    std::size_t done = 0;
    for (; done < live_.size(); ++done)
        if (!runAction(live_[done], frame)) break;
    // Drops the finished actions only; one that waits moves to the front and keeps its start
    // frame.
    live_.erase(live_.begin(), live_.begin() + static_cast<std::ptrdiff_t>(done));
}

bool PlaySession::step() {
    if (!input()) return false;
    playFrame();
    return true;
}

bool PlaySession::input() {
    if (ended_) return false;
    // The number of the frame about to be played. With a limit of 3, the call after the third
    // frame gets 4 and ends the run.
    const std::uint64_t frame = world_->frameCount() + 1;
    if (frame > rules_.frameLimit) {
        stop(rules_.limitReason);
        return false;
    }
    transcript_->setInputPhase(true, frameTime_);
    runDueActions(frame);
    // A run that an action ended belongs to the frame it did not play: its last lines show that frame.
    if (ended_) return false;
    transcript_->setInputPhase(false, frameTime_);
    return true;
}

// The fingers advance only after the world has played the frame with their current touches.
void PlaySession::playFrame() {
    world_->touches().setTouches(fingers_.touches());
    world_->frame(static_cast<float>(frameTime_));
    fingers_.afterFrame();
    // Playing on would show progress that is gone, and a boot scene reading failed values reloads itself
    // every frame.
    if (store_->lostWrites() != 0) {
        stop("the progress store lost a write (see the FAILED prefs line)");
        return;
    }
    if (transcript_->sceneLoads() != sceneLoads_) {
        sceneLoads_ = transcript_->sceneLoads();
        lastActivity_ = world_->realTime();
    }
    // Waiting actions count as input left, so a long wait is not idleness. The small tolerance
    // keeps rounding in the summed clock from costing an extra frame.
    if (rules_.idleSeconds && !inputLeft() &&
        world_->realTime() - lastActivity_ >= *rules_.idleSeconds - 1e-9)
        stop(fmt::format("nothing happened for {} s (no input left, no scene load)", *rules_.idleSeconds));
}

// A dump that cannot be made becomes a timeline line and does not mark the run as failed. The end
// line comes last.
void PlaySession::finish(const std::vector<std::string>& dumps) {
    for (const std::string& what : dumps)
        if (std::string problem = dumpInto(*world_, *transcript_, what); !problem.empty())
            transcript_->record("timeline", "--dump " + what + ": " + problem);
    transcript_->record("end", endReason_);
}

} // namespace casework
