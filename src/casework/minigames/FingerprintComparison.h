#pragma once
// FingerprintComparison (registered as "FingerprintСomparison", whose C is a Cyrillic Es): spot the frame
// whose intact print matches the defective one in the main frame. Before the first frame distinct prints are
// dealt at random from `Prints` to the `Frames` (each draw uniform over the prints not dealt yet), one frame
// is chosen as the answer at random among all but the last (the first when there are one or two frames), and
// the main frame shows the answer's defective print. A click on another frame invokes its OnWrong; a click on
// the answer raises the end (EndEvent) and then invokes its OnCorrect. Nothing is disabled, so later clicks
// repeat.
//
// Failures: fewer prints than frames logs "Prints are less than frames" and sets nothing up; no frames
// sets nothing up. A missing MainFrame, frame, frame widget or print is logged and nothing is set up. A
// frame listed twice is logged and keeps the first print dealt to it.

#include "casework/engine/core/Ref.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/minigames/Cell.h"
#include "casework/minigames/PrintSettings.h"
#include "casework/scenario/Event.h"

#include <vector>

namespace casework {

class FingerprintComparison : public Event {
    CASEWORK_TYPE(FingerprintComparison, Event)

public:
    /// One entry of the frame-to-print map.
    struct FramePrint {
        Ref<Cell> Frame;
        const PrintSettings* Print = nullptr;
        static void describe(RecordBuilder<FramePrint>& r);
    };

    Ref<UiImage> MainFrame;                   ///< authored: shows the answer's defective print
    std::vector<const PrintSettings*> Prints; ///< authored: the pool to deal from
    std::vector<Ref<Cell>> Frames;            ///< authored: the frames, in order
    /// Runtime: which print each frame shows, in frame order (each frame at most once); filled once.
    std::vector<FramePrint> PrintsAndFrames;

    /// The print recorded for `frame`, or null.
    const PrintSettings* printOf(const Cell& frame) const;

    static void describe(TypeBuilder<FingerprintComparison>& t);

protected:
    void onStart() override { GeneretePrints(); }

private:
    void GeneretePrints();
    bool checkContent() const;
    std::vector<int> dealIndexes();
};

} // namespace casework
