// Lint rules about recorded voices: a clip that goes on after its line has left the screen (the next line
// cuts it off, or it plays over what follows), and a clip whose recording is not where its asset says.
#include "casework/dialogue/DialogManager.h"
#include "casework/dialogue/SpeechTiming.h"
#include "casework/lint/LintRules.h"

#include <fmt/format.h>

namespace casework {
namespace {

// Measures the whole dialogue at once, because a speech's time on screen depends on when the next
// one starts. The result holds one entry per speech in order, so `times[s]` belongs to
// `Speechs[s]`.
void checkLength(const DialogManager::Dialog& d, std::size_t at, const SpeechClock& clock,
                 ComponentCheck& check) {
    const std::vector<ScreenTime> times = timesOnScreen(d, clock);
    for (std::size_t s = 0; s < d.Speechs.size(); ++s) {
        const AudioClip* clip = d.Speechs[s].AudioClip;
        // The null and no-value tests must come before the dereferences. A speech without a time
        // stays up until the player answers, or too long to measure, so no clip is held against
        // it. Equal lengths pass: a 2.5 s clip is reported on a line shown for 2.48 s, but not for
        // 2.5 s.
        if (!clip || !times[s].seconds || clip->length <= *times[s].seconds) continue;
        check.report(
            "CW308", fmt::format("Dialogs[{}].Speechs[{}].AudioClip", at, s),
            fmt::format("the voice \"{}\" of speech {} of dialogue \"{}\" plays {:g} s, but the line "
                        "is on screen {:.3f} s: the rest plays after it has gone",
                        clip->name, s, d.id, clip->length, *times[s].seconds),
            "give the speech an EndDelay, which a playing voice holds, or a longer Speed");
    }
}

void checkFiles(const DialogManager::Dialog& d, std::size_t at, ComponentCheck& check) {
    for (std::size_t s = 0; s < d.Speechs.size(); ++s) {
        const AudioClip* clip = d.Speechs[s].AudioClip;
        // An empty `file` means the clip is not recorded yet, which is no finding.
        if (!clip || clip->file.empty()) continue;
        const GameFile found = check.gameFile(clip->file);
        if (found == GameFile::Present) continue;
        check.report(
            "CW309", fmt::format("Dialogs[{}].Speechs[{}].AudioClip", at, s),
            fmt::format("speech {} of dialogue \"{}\" is voiced by \"{}\", whose file \"{}\" {}", s, d.id,
                        clip->name, clip->file,
                        found == GameFile::Outside ? "is outside the game's folder" : "does not exist"),
            "record it there, or correct the clip's file: its path is relative to the folder of game.json");
    }
}

void check(const DialogManager& m, ComponentCheck& check) {
    // One clock serves every dialogue of the component. Times are whole numbers of frames, so a
    // different frame time can change which clips are reported.
    const SpeechClock clock{check.worldSettings(), check.frameTime()};
    for (std::size_t at = 0; at < m.Dialogs.size(); ++at) {
        checkLength(m.Dialogs[at], at, clock, check);
        checkFiles(m.Dialogs[at], at, check);
    }
}

// The codes registered here are the ones the two `report` calls pass, so change them together.
const StaticRegistration registered([] {
    LintRules::code({"CW308", "voice-outlasts-line", "a voice clip longer than its line stays on screen"});
    LintRules::code(
        {"CW309", "missing-voice-file", "a voiced line whose clip's sound file is not in the game's folder"});
    LintRules::on<DialogManager>(check);
});

} // namespace
} // namespace casework
