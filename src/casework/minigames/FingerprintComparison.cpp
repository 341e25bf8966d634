#include "casework/minigames/FingerprintComparison.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <string>

namespace casework {
namespace {

constexpr const char* kWon = "won";

// The item reported when frame `i` of Frames is picked and is not the answer.
std::string wrongPick(std::size_t i) {
    return fmt::format("wrong Frames[{}]", i);
}

// Clicks the frame whose print has the defect the main frame shows (or, by a slip, another frame).
void solve(const FingerprintComparison& game, AutoPlayer& player) {
    const Sprite* shown = game.MainFrame ? game.MainFrame->sprite : nullptr;
    std::vector<const SceneObject*> right, wrong;
    for (const Ref<Cell>& frame : game.Frames) {
        if (!frame || !frame->Button) continue;
        const PrintSettings* print = game.printOf(*frame);
        (print && print->Defect == shown ? right : wrong).push_back(&frame->Button->object());
    }
    player.choose(right, wrong, AutoPlayer::Press::Click);
}

} // namespace

// Scene files, dumps and transcripts have always named it with a Cyrillic С; the class itself is ASCII, so
// that a search for it finds it.
CASEWORK_REGISTER_AS(FingerprintComparison, "FingerprintСomparison")

void FingerprintComparison::FramePrint::describe(RecordBuilder<FramePrint>& r) {
    r.named("FingerprintСomparison.FramePrint");
    r.runtime("Frame", &FramePrint::Frame).runtime("Print", &FramePrint::Print);
}

void FingerprintComparison::describe(TypeBuilder<FingerprintComparison>& t) {
    t.summary("Fingerprint comparison: pick the frame whose print matches the defective one.");
    t.authored("MainFrame", &FingerprintComparison::MainFrame, "the main frame, showing the defective print")
        .authored("Prints", &FingerprintComparison::Prints, "the prints to deal from");
    t.authored("Frames", &FingerprintComparison::Frames, "the frames, in order (each cell once)");
    t.runtime("PrintsAndFrames", &FingerprintComparison::PrintsAndFrames);
    t.outcomes({kWon}).miniGame(PlayWay::PressButtons, solve);
    t.reachable([](const FingerprintComparison& game, std::vector<ReachableItem>& out) {
        // The answer is drawn among all frames but the last, so with one or two frames it is the first,
        // whose click is then never a wrong pick.
        const std::size_t n = game.Frames.size();
        for (std::size_t f = 0; f < n; ++f)
            out.push_back({wrongPick(f), StoryItemKind::Outcome,
                           fmt::format("{} wrong pick: frame {}", game.type().name, f),
                           f == 0 && n <= 2
                               ? fmt::format("frame 0 is the matching frame whenever there are {}",
                                             n == 1 ? "one" : "two")
                               : std::string()});
    });
}

const PrintSettings* FingerprintComparison::printOf(const Cell& frame) const {
    for (const auto& entry : PrintsAndFrames)
        if (entry.Frame.get() == &frame) return entry.Print;
    return nullptr;
}

bool FingerprintComparison::checkContent() const {
    bool ok = requirePresent(*this, MainFrame.present(), "MainFrame");
    for (std::size_t i = 0; i < Frames.size(); ++i) {
        const std::string field = "Frames[" + std::to_string(i) + "]";
        if (!requirePresent(*this, Frames[i].present(), field)) {
            ok = false;
            continue;
        }
        ok = requirePresent(*this, Frames[i]->Image.isSet(), field + ".Image") && ok;
        ok = requirePresent(*this, Frames[i]->Button.isSet(), field + ".Button") && ok;
    }
    for (std::size_t i = 0; i < Prints.size(); ++i)
        ok = requirePresent(*this, Prints[i] != nullptr, "Prints[" + std::to_string(i) + "]") && ok;
    return ok;
}

std::vector<int> FingerprintComparison::dealIndexes() {
    // Redraw on a repeat: each accepted draw is uniform over the prints not dealt yet. It ends because
    // there are at least as many prints as frames.
    const int count = static_cast<int>(Prints.size());
    std::vector<int> dealt;
    for (std::size_t i = 0; i < Frames.size(); ++i) {
        int r = random().range(0, count);
        while (std::find(dealt.begin(), dealt.end(), r) != dealt.end())
            r = random().range(0, count);
        dealt.push_back(r);
    }
    return dealt;
}

void FingerprintComparison::GeneretePrints() {
    if (Prints.size() < Frames.size()) {
        log().error("Prints are less than frames");
        return;
    }
    if (Frames.empty() || !checkContent()) return;
    const std::vector<int> dealt = dealIndexes();
    Ref<FingerprintComparison> self(this);
    for (std::size_t i = 0; i < Frames.size(); ++i) {
        const Ref<Cell> frame = Frames[i];
        const PrintSettings* print = Prints[static_cast<std::size_t>(dealt[i])];
        // A repeat leaves the frame as first dealt, so that it shows the print the map records for it.
        if (printOf(*frame)) {
            contentFault(*this, "frame \"" + frame->object().path() + "\" is listed twice");
            continue;
        }
        frame->Image->sprite = print->Normal;
        log().info(frame->object().path());
        PrintsAndFrames.push_back({frame, print});
        frame->Button->addListener([frame, self, i] {
            if (self) self->reached([i] { return wrongPick(i); });
            if (frame) frame->OnWrong.invoke();
        });
    }
    const int k = random().range(0, static_cast<int>(PrintsAndFrames.size()) - 1);
    const Ref<Cell> answer = Frames[static_cast<std::size_t>(k)];
    MainFrame->sprite = printOf(*answer)->Defect;
    answer->Button->removeAllListeners();
    answer->Button->addListener([answer, self] {
        if (self) self->reached([] { return kWon; });
        if (self) self->EndEvent();
        if (answer) answer->OnCorrect.invoke();
    });
}

} // namespace casework
