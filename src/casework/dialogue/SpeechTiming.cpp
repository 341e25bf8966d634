#include "casework/dialogue/SpeechTiming.h"

#include "casework/engine/core/FixedStepClock.h"
#include "casework/engine/math/Utf.h"

#include <cmath>
#include <regex>

namespace casework {
namespace {

// One dialogue played on the clocks, with the state DialogManager and its typing task keep, in the same
// types (floats where they count in floats), so that every comparison rounds as theirs does.
class Replay {
public:
    Replay(const DialogManager::Dialog& dialog, const SpeechClock& clock)
        : dialog_(dialog), clock_(clock), out_(dialog.Speechs.size()) {}

    std::vector<ScreenTime> run() {
        if (dialog_.Speechs.empty()) return out_;
        startDelay_ = dialog_.Speechs.front().StartDelay;
        const double frames = std::ceil(kLongestSeconds / static_cast<double>(clock_.frameTime));
        for (double f = 0; f < frames && !done_; ++f)
            frame();
        return out_;
    }

private:
    void frame() {
        ++frame_;
        now_ += clock_.frameTime;
        const FixedSteps steps = fixedStepsForFrame(
            accumulator_, clock_.frameTime, clock_.world.fixedDeltaTime, clock_.world.maxFixedStepsPerFrame);
        accumulator_ = steps.accumulator;
        for (int i = 0; i < steps.steps && !done_; ++i)
            fixedStep();
        // The typing task's real-time wait, in the frame's task phase.
        if (typing_ && waitedIn_ < frame_ && now_ >= due_) typeNext();
    }

    bool voicePlaying() {
        if (playing_ && now_ - voiceStart_ >= voiceLength_) playing_ = false;
        return playing_;
    }

    void startTyping(const DialogManager::Speech& speech) {
        if (index_ > 0) leaves(index_ - 1);
        started_ = now_;
        units_ = speech.Text.size();
        typedOut_ = units_ == 0;
        typing_ = units_ > 0;
        visible_ = 1;
        wait_ = speech.Speed / static_cast<float>(units_);
        due_ = now_ + wait_;
        waitedIn_ = frame_;
        playing_ = speech.AudioClip && speech.AudioClip->length > 0.0f;
        voiceStart_ = now_;
        voiceLength_ = playing_ ? speech.AudioClip->length : 0.0f;
    }

    void typeNext() {
        if (++visible_ > units_) {
            typing_ = false;
            typedOut_ = true;
            return;
        }
        due_ = now_ + wait_;
        waitedIn_ = frame_;
    }

    void leaves(std::size_t speech) { out_[speech].seconds = now_ - started_; }

    void fixedStep() {
        const float dt = clock_.world.fixedDeltaTime;
        if (startDelay_ >= 0.0f) {
            startDelay_ -= dt;
            return;
        }
        const DialogManager::Speech& speech = dialog_.Speechs[index_];
        if (!printed_) {
            startTyping(speech);
            printed_ = true;
            endDelay_ = speech.EndDelay;
        }
        if (!voicePlaying() && endDelay_ > 0.0f) endDelay_ -= dt;
        if (endDelay_ > 0.0f || !typedOut_) return;
        if (index_ + 1 < dialog_.Speechs.size()) {
            ++index_;
            startDelay_ = dialog_.Speechs[index_].StartDelay;
            printed_ = false;
            return;
        }
        // The box goes when the dialogue ends, or when its answers are offered unless it keeps it.
        if (dialog_.Answers.empty() || dialog_.HideВialogue) leaves(index_);
        done_ = true;
    }

    const DialogManager::Dialog& dialog_;
    const SpeechClock& clock_;
    std::vector<ScreenTime> out_;
    bool done_ = false;
    // The world's clocks.
    std::uint64_t frame_ = 0;
    double now_ = 0.0;
    double accumulator_ = 0.0;
    // The dialogue step.
    std::size_t index_ = 0;
    float startDelay_ = 0.0f;
    float endDelay_ = 0.0f;
    bool printed_ = false;
    double started_ = 0.0;
    // The typing task.
    bool typing_ = false;
    bool typedOut_ = false;
    std::size_t units_ = 0;
    std::size_t visible_ = 0;
    float wait_ = 0.0f;
    double due_ = 0.0;
    std::uint64_t waitedIn_ = 0;
    // The voice player.
    bool playing_ = false;
    double voiceStart_ = 0.0;
    float voiceLength_ = 0.0f;
};

// A speech as an actor reads it: its colour tags left out.
std::string spoken(const std::u16string& text) {
    static const std::regex tag("<color=#[0-9a-fA-F]{6}(?:[0-9a-fA-F]{2})?>|</color>");
    return std::regex_replace(utf16ToUtf8(text), tag, "");
}

std::string said(const DialogManager::Dialog& d, std::size_t speech) {
    return d.ExecutorId + ": " + spoken(d.Speechs[speech].Text);
}

bool startsDialog(const CallbackList& list, const std::string& id) {
    for (const CallbackBinding& b : list.bindings)
        if (b.operation && b.operation->name == "StartDialog" &&
            std::holds_alternative<std::string>(b.argument) && std::get<std::string>(b.argument) == id &&
            b.component && b.component->is<DialogManager>())
            return true;
    return false;
}

// What is heard just before dialogue `d` starts: an answer that leads to it, or the last speech of a
// dialogue that starts it when it ends.
std::string heardBefore(const DialogManager& m, const DialogManager::Dialog& d) {
    for (const DialogManager::Dialog& other : m.Dialogs) {
        for (const DialogManager::Answer& a : other.Answers)
            if (a.IDNextDialog == d.id) return "(player): " + a.Text;
        if (!other.Speechs.empty() && startsDialog(other.OnEndDialog, d.id))
            return said(other, other.Speechs.size() - 1);
    }
    return {};
}

} // namespace

void listVoicedLines(const DialogManager& m, const WorldSettings& world, float frameTime,
                     std::vector<VoicedLine>& out) {
    for (std::size_t at = 0; at < m.Dialogs.size(); ++at) {
        const DialogManager::Dialog& d = m.Dialogs[at];
        const std::vector<ScreenTime> times = timesOnScreen(d, {world, frameTime});
        for (std::size_t s = 0; s < d.Speechs.size(); ++s) {
            const DialogManager::Speech& speech = d.Speechs[s];
            if (!speech.AudioClip) continue;
            out.push_back({d.ExecutorId, speech.LineId, spoken(speech.Text),
                           s > 0 ? said(d, s - 1) : heardBefore(m, d), speech.Note, speech.AudioClip->name,
                           speech.AudioClip->file, speech.AudioClip->length, times[s].seconds});
        }
    }
}

std::vector<ScreenTime> timesOnScreen(const DialogManager::Dialog& dialog, const SpeechClock& clock) {
    return Replay(dialog, clock).run();
}

} // namespace casework
