#pragma once
// Pulse: the pulse tapping game. A trace of short pulses runs across a UI panel from StartPosition towards
// EndPosition; most pulses are flat fillers drawn from `Line`, and after each random pause a pattern pulse
// drawn from one of `PulsesPaterns` comes, highlighted by a background. A tap (anywhere) while a pending
// pattern pulse spans the judging line `TapLine` is a hit; a pattern pulse that passes the line 0.03 panel
// units untapped is skipped. The step ends (EndEvent) on the tap that leaves no hits needed.
//
// Contract
// - Every position is the local position of a child of `PanelPulse`, in panel units; the three marker
//   nodes are read the same way. Pulses move in fixed steps by `Speed` x the fixed step towards the x of
//   EndPosition (their own y, z 0) and are destroyed there, at most one per fixed step.
// - A pulse of k keys is k point copies of `PointSprite` and k-1 segment copies of `LineSprite`, created
//   point 0, point 1, segment 1-0, point 2, segment 2-1, ...; a pattern's background copy of `Background`
//   is moved in the panel's child order to the place of the pattern's first point, so it lies under the
//   pattern and above everything older.
// - `Play` false freezes everything: no travel, no countdown, taps ignored.
// - The game never ends by itself: later taps call EndEvent again while `RemainingAmountPulses` <= 0.
// - Content faults: a missing required reference is logged once when the game starts and the game then
//   does nothing. An empty `PulsesPaterns` is logged once and the filler curve `Line` serves as the pattern
//   (so the game can still be won). A curve without keys gives no pulse (logged once): a pattern so drawn
//   is passed over and the next one is due after the usual pause, a keyless `Line` leaves gaps between
//   patterns.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/math/Color.h"
#include "casework/engine/math/Curve.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/scenario/Event.h"
#include "casework/scenario/InputManager.h"

#include <glm/glm.hpp>

#include <memory>
#include <string>
#include <vector>

namespace casework {

class Pulse : public Event {
    CASEWORK_TYPE(Pulse, Event)

public:
    /// One pulse of the trace and the objects that draw it.
    struct CulseSetting {
        std::vector<Ref<UiRect>> Points; ///< point images in key order (left to right)
        std::vector<Ref<UiRect>> Lines;  ///< segment i joins point i+1 to point i
        Ref<UiRect> Background;          ///< a pattern's background; none for a filler
        static void describe(RecordBuilder<CulseSetting>& r);
    };
    using PulseRef = std::shared_ptr<CulseSetting>;

    // Authored ----------------------------------------------------------------------------------------------
    Ref<casework::InputManager> InputManager; ///< source of touch starts
    std::string IndexCounter;                 ///< not read by the game
    Ref<UiRect> TapLine;                      ///< judging line (x of its local position)
    Ref<UiRect> StartPosition;           ///< entry: origin of the layout, base scale, background rotation
    Ref<UiRect> EndPosition;             ///< exit (x of its local position)
    Ref<UiRect> PanelPulse;              ///< parent of every created point, segment and background
    casework::Color Color;               ///< colour of new points and segments
    float Speed = 0.0f;                  ///< panel units per second
    float MultiplicationPosition = 0.0f; ///< panel units per curve unit (time along x, value along y)
    float MultiplicationScale = 0.0f;    ///< factor on StartPosition's scale for points and segment thickness
    int QuantityPulses = 0;              ///< hits needed to end the step
    float minTimeCreate = 0.0f;          ///< bounds (seconds) of the pause after each pattern pulse
    float maxTimeCreate = 0.0f;
    Ref<UiImage> PointSprite; ///< template of a point
    Ref<UiImage> LineSprite;  ///< template of a segment (one panel unit wide at scale 1)
    Ref<UiImage> Background;  ///< template of a pattern's background (one panel unit square)
    Curve Line;               ///< the filler curve
    std::vector<Curve> PulsesPaterns;
    CallbackList OnSuccessfulTap;    ///< each hit
    CallbackList OnNotSuccessfulTap; ///< each miss
    CallbackList OnSkip;             ///< each skipped pattern pulse

    // Runtime -----------------------------------------------------------------------------------------------
    int RemainingAmountPulses = 0;           ///< hits still needed; QuantityPulses at start, may go below 0
    float Remaining = 0.0f;                  ///< seconds until the next pattern pulse is due
    PulseRef LastPulse;                      ///< the newest pulse
    std::vector<PulseRef> NotCompletePulses; ///< pending pattern pulses, oldest first
    std::vector<PulseRef> AllPulse;          ///< every live pulse, oldest first
    bool Play = true;                        ///< false freezes the game

    /// Sets `Play` (bound by content to pause and resume the game).
    void SetPlay(bool value) { Play = value; }
    /// The touch-start handler; the position is not read (a tap anywhere counts).
    void Tap(glm::vec3 position);

    void dropReferences() override;
    static void describe(TypeBuilder<Pulse>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onStart() override;
    void onFixedStep() override;

private:
    PulseRef Generate(const Curve& PulsePatern);
    Ref<UiRect> GenerateLine(const UiRect& a, const UiRect& b);
    Ref<UiRect> copyOf(const UiImage& templ);
    void addPatternPulse();
    void addBackground(CulseSetting& pulse, const Curve& pattern);
    void movePulse(CulseSetting& pulse, float maxDelta);
    void removeOldest();
    void skipped(); ///< a pattern pulse passed the line untapped
    void paint(CulseSetting& pulse, casework::Color color, bool withBackground);
    bool pending(const PulseRef& pulse) const;
    void dropPending(const PulseRef& pulse);
    bool checkReferences();

    bool ready_ = false; // every required reference was set when the game started
    bool reportedKeyless_ = false;
    bool reportedNoPattern_ = false;
};

} // namespace casework
