/*
 * Runs a trace of pulses from StartPosition past TapLine to EndPosition and judges each tap
 * against it. Generate builds a pulse from a curve; onFixedStep moves the pulses in AllPulse,
 * starts a new one when the tail of LastPulse has come in, and removes the oldest once it arrives
 * at the exit. Pattern pulses also stand in NotCompletePulses until they are hit, skipped or
 * removed. The lists share the same records, so a pulse is recognised by its pointer and not by
 * its content. Nothing moves or is judged until onStart has found the references and Play is on.
 */
#include "casework/minigames/Pulse.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace casework {

// The trace's records are runtime state shared between the lists; the inspector shows each one in full.
template <>
struct Codec<Pulse::PulseRef> {
    using Record = Codec<Pulse::CulseSetting>;
    static void read(const Json&, Pulse::PulseRef&, ReadContext& cx) {
        cx.error("runtime state is not read");
    }
    static Json write(const Pulse::PulseRef& v, WriteContext& cx) {
        return v ? Record::write(*v, cx) : Json();
    }
    static Json schema(SchemaContext& cx) { return codec::nullable(Record::schema(cx)); }
    static void visitRefs(Pulse::PulseRef& v, RefVisitor& visitor) {
        if (v) Record::visitRefs(*v, visitor);
    }
};

CASEWORK_REGISTER(Pulse)

namespace {
// Panel units the tail must be beyond the line before a pulse counts as skipped: with the line at
// x 0, below -0.03.
constexpr float kSkipMargin = 0.03f;
constexpr Color kHitColor{0.0f, 1.0f, 0.0f, 1.0f};
constexpr Color kSkipColor{1.0f, 0.0f, 0.0f, 1.0f};
constexpr Color kMissColor{0.5f, 0.5f, 0.5f, 1.0f};

constexpr const char* kWon = "won";
constexpr const char* kMissed = "missed";
constexpr const char* kSkipped = "skipped";

float xOf(const Ref<UiRect>& node) {
    return node->object().localPosition().x;
}
glm::vec3 at(const Ref<UiRect>& node) {
    return node->object().localPosition();
}

void setColor(const Ref<UiRect>& node, Color color) {
    if (!node) return;
    if (auto* image = node->object().get<UiImage>()) image->color = color;
}
// Taps while the first pattern pulse still to hit spans the judging line; a skilled player taps on the
// beat, a clumsy one now and then at any time.
void solve(const Pulse& game, AutoPlayer& player) {
    if (game.NotCompletePulses.empty() || !game.TapLine) return;
    // Starting values turned inside out: with no set point, lo stays above hi and onLine comes out
    // false.
    float lo = std::numeric_limits<float>::max(), hi = std::numeric_limits<float>::lowest();
    for (const Ref<UiRect>& p : game.NotCompletePulses.front()->Points)
        if (p) {
            lo = std::min(lo, xOf(p));
            hi = std::max(hi, xOf(p));
        }
    const float line = xOf(game.TapLine);
    const bool onLine = lo <= line && line <= hi;
    // At skill 0.9 a call taps with chance 0.9 while the pulse is on the line and with 0.1 * 0.02
    // = 0.002 while it is not.
    if (onLine ? !player.chance(player.skill()) : !player.chance((1.0 - player.skill()) * 0.02)) return;
    player.press(glm::vec2(game.world().screenSize()) * 0.5f);
    player.lift();
}
} // namespace

void Pulse::CulseSetting::describe(RecordBuilder<CulseSetting>& r) {
    r.named("Pulse.CulseSetting");
    r.runtime("Points", &CulseSetting::Points).runtime("Lines", &CulseSetting::Lines);
    r.runtime("Background", &CulseSetting::Background);
}

void Pulse::describe(TypeBuilder<Pulse>& t) {
    t.summary("Pulse tapping game: tap while a highlighted pattern pulse crosses the judging line.");
    t.authored("InputManager", &Pulse::InputManager, "the scene's touch source (a touch start is a tap)")
        .authored("IndexCounter", &Pulse::IndexCounter,
                  "a label kept for the writer; the game never reads it");
    t.authored("TapLine", &Pulse::TapLine, "the judging line; only the x of its local position counts")
        .authored("StartPosition", &Pulse::StartPosition,
                  "where pulses enter: origin of their layout, base size of points and lines, rotation of "
                  "backgrounds");
    t.authored("EndPosition", &Pulse::EndPosition,
               "where pulses leave: they travel to the x of its local position")
        .authored("PanelPulse", &Pulse::PanelPulse,
                  "parent of every point, line and background the game makes");
    t.authored("Color", &Pulse::Color, "colour of every new point and line")
        .authored("Speed", &Pulse::Speed, "travel speed, panel units per second");
    t.authored("MultiplicationPosition", &Pulse::MultiplicationPosition,
               "panel units per curve unit, for key time (x) and key value (y) alike");
    t.authored("MultiplicationScale", &Pulse::MultiplicationScale,
               "factor on StartPosition's scale for points and on its y scale for line thickness");
    t.authored("QuantityPulses", &Pulse::QuantityPulses, "hits needed to end the step");
    t.authored("minTimeCreate", &Pulse::minTimeCreate,
               "least seconds of filler pulses after each pattern pulse")
        .authored("maxTimeCreate", &Pulse::maxTimeCreate,
                  "most seconds of filler pulses after each pattern pulse");
    t.authored("PointSprite", &Pulse::PointSprite, "template of one point")
        .authored("LineSprite", &Pulse::LineSprite, "template of one line segment");
    t.authored("Background", &Pulse::Background, "template of a pattern pulse's background");
    t.authored("Line", &Pulse::Line, "the filler curve")
        .authored("PulsesPaterns", &Pulse::PulsesPaterns, "the pattern curves to hit");
    t.authored("OnSuccessfulTap", &Pulse::OnSuccessfulTap, "called on each hit");
    t.authored("OnNotSuccessfulTap", &Pulse::OnNotSuccessfulTap, "called on each miss")
        .authored("OnSkip", &Pulse::OnSkip, "called when a pattern pulse passes the line untapped");
    t.runtime("RemainingAmountPulses", &Pulse::RemainingAmountPulses).runtime("Remaining", &Pulse::Remaining);
    t.runtime("LastPulse", &Pulse::LastPulse).runtime("NotCompletePulses", &Pulse::NotCompletePulses);
    t.runtime("AllPulse", &Pulse::AllPulse).runtime("Play", &Pulse::Play);
    t.operation("SetPlay", &Pulse::SetPlay);
    t.outcomes({kWon, kMissed, kSkipped}).miniGame(PlayWay::TouchScreen, solve, true);
}

void Pulse::onEnable() {
    if (InputManager) InputManager->OnStartTouch.subscribe<&Pulse::Tap>(this);
}

void Pulse::onDisable() {
    if (InputManager.isSet()) InputManager->OnStartTouch.unsubscribe<&Pulse::Tap>(this);
}

void Pulse::dropReferences() {
    // Lets go of the records only; unlike removeOldest, it destroys no scene object.
    LastPulse.reset();
    NotCompletePulses.clear();
    AllPulse.clear();
}

bool Pulse::checkReferences() {
    bool ok = requirePresent(*this, InputManager.present(), "InputManager");
    ok = requirePresent(*this, TapLine.present(), "TapLine") && ok;
    ok = requirePresent(*this, StartPosition.present(), "StartPosition") && ok;
    ok = requirePresent(*this, EndPosition.present(), "EndPosition") && ok;
    ok = requirePresent(*this, PanelPulse.present(), "PanelPulse") && ok;
    ok = requirePresent(*this, PointSprite.isSet(), "PointSprite") && ok;
    ok = requirePresent(*this, LineSprite.isSet(), "LineSprite") && ok;
    ok = requirePresent(*this, Background.isSet(), "Background") && ok;
    return ok;
}

void Pulse::onStart() {
    RemainingAmountPulses = QuantityPulses;
    ready_ = checkReferences();
    // The references are checked first because Generate uses them untested. A Line without keys
    // leaves LastPulse empty, and onFixedStep then tries to start a pulse on its first step.
    if (ready_) LastPulse = Generate(Line);
}

bool Pulse::pending(const PulseRef& pulse) const {
    return std::find(NotCompletePulses.begin(), NotCompletePulses.end(), pulse) != NotCompletePulses.end();
}

// Does nothing for a pulse that is not pending, so removeOldest can call it for fillers and for
// pulses already hit or skipped.
void Pulse::dropPending(const PulseRef& pulse) {
    auto it = std::find(NotCompletePulses.begin(), NotCompletePulses.end(), pulse);
    if (it != NotCompletePulses.end()) NotCompletePulses.erase(it);
}

void Pulse::paint(CulseSetting& pulse, casework::Color color, bool withBackground) {
    for (const auto& point : pulse.Points)
        setColor(point, color);
    for (const auto& line : pulse.Lines)
        setColor(line, color);
    if (withBackground) setColor(pulse.Background, color);
}

Ref<UiRect> Pulse::copyOf(const UiImage& templ) {
    SceneObject& copy = world().instantiate(templ.object(), &PanelPulse->object());
    UiRect* rect = copy.get<UiRect>();
    if (!rect) rect = copy.add<UiRect>(); // a bare image template still needs a node to place
    return Ref<UiRect>(rect);
}

Pulse::PulseRef Pulse::Generate(const Curve& PulsePatern) {
    // Callers must take an empty result, as a keyless curve gives no pulse. The fault is noted
    // only the first time, since onFixedStep may come here again on later steps.
    if (PulsePatern.keyCount() == 0) {
        if (!reportedKeyless_) contentFault(*this, "a curve without keys gives no pulse");
        reportedKeyless_ = true;
        return nullptr;
    }
    auto pulse = std::make_shared<CulseSetting>();
    const SceneObject& start = StartPosition->object();
    const glm::vec3 origin = start.localPosition();
    const glm::vec3 scale = start.localScale() * MultiplicationScale;
    for (int i = 0; i < PulsePatern.keyCount(); ++i) {
        Ref<UiRect> point = copyOf(*PointSprite);
        SceneObject& o = point->object();
        o.setLocalRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
        o.setLocalScale(scale);
        // With the origin at (100, 0) and a factor of 50, a key at time 2 with value 1 lands at
        // (200, 50).
        o.setLocalPosition({origin.x + PulsePatern.keyTime(i) * MultiplicationPosition,
                            origin.y + PulsePatern.keyValue(i) * MultiplicationPosition, origin.z});
        setColor(point, Color);
        pulse->Points.push_back(point);
        const std::size_t n = pulse->Points.size();
        // The newest point is joined to the one before, so n keys give n points and n - 1 lines;
        // addBackground counts on that number.
        if (n >= 2) pulse->Lines.push_back(GenerateLine(*pulse->Points[n - 1], *pulse->Points[n - 2]));
    }
    AllPulse.push_back(pulse);
    return pulse;
}

Ref<UiRect> Pulse::GenerateLine(const UiRect& a, const UiRect& b) {
    Ref<UiRect> line = copyOf(*LineSprite);
    SceneObject& o = line->object();
    const glm::vec3 pa = a.object().localPosition();
    const glm::vec3 pb = b.object().localPosition();
    // Runs from the newer point to the older: (3, 4) after (0, 0) gives atan2(-4, -3), about -127
    // degrees, half a turn from 53 and so along the same line. The segment is then centred at
    // (1.5, 2) with an x scale of 5.
    const float degrees = std::atan2(pb.y - pa.y, pb.x - pa.x) * math::Rad2Deg;
    o.setLocalRotation(math::euler({0.0f, 0.0f, degrees}));
    o.setLocalPosition(pa + 0.5f * (pb - pa));
    const glm::vec3 startScale = StartPosition->object().localScale();
    o.setLocalScale({math::distance(pa, pb), startScale.y * MultiplicationScale, startScale.z});
    setColor(line, Color);
    return line;
}

void Pulse::addBackground(CulseSetting& pulse, const Curve& pattern) {
    Ref<UiRect> background = copyOf(*Background); // keeps the template's colour
    SceneObject& o = background->object();
    // Moves the background ahead of its own pulse's nodes. The copy has to come last among the
    // siblings for this: with 3 keys, 3 points and 2 lines at 10 to 14 put it at 15, and 15 - 6 +
    // 1 = 10, the place of the first point.
    o.setSiblingIndex(o.siblingIndex() - 2 * pattern.keyCount() + 1);
    int iMax = 0, iMin = 0;
    for (int i = 1; i < pattern.keyCount(); ++i) {
        // Strict comparisons keep the first of equal keys. The indices serve for Points too, as
        // Generate lays one point per key in key order.
        if (pattern.keyValue(i) > pattern.keyValue(iMax)) iMax = i;
        if (pattern.keyValue(i) < pattern.keyValue(iMin)) iMin = i;
    }
    const glm::vec3 first = at(pulse.Points.front());
    const glm::vec3 last = at(pulse.Points.back());
    o.setLocalPosition(math::slerpVectors(first, last, 0.5f));
    o.setLocalRotation(StartPosition->object().localRotation());
    // Straight distance between the two points, so their gap in x counts as well as that in y; a
    // one-key pattern gives 0 for height and width.
    const float height = math::distance(at(pulse.Points[static_cast<std::size_t>(iMin)]),
                                        at(pulse.Points[static_cast<std::size_t>(iMax)]));
    o.setLocalScale({math::distance(first, last), height, 0.0f});
    pulse.Background = background;
}

void Pulse::addPatternPulse() {
    const Curve* pattern = &Line;
    if (PulsesPaterns.empty()) {
        if (!reportedNoPattern_) contentFault(*this, "PulsesPaterns is empty; Line serves as the pattern");
        reportedNoPattern_ = true;
    } else {
        pattern = &PulsesPaterns[static_cast<std::size_t>(
            random().range(0, static_cast<int>(PulsesPaterns.size())))];
    }
    // A keyless pattern leaves LastPulse and the pending list as they were, yet Remaining is still
    // drawn anew below.
    if (PulseRef pulse = Generate(*pattern)) {
        LastPulse = pulse;
        NotCompletePulses.push_back(pulse);
        // Comes right after Generate, while the pulse's nodes are still the last siblings.
        addBackground(*pulse, *pattern);
    }
    Remaining = random().range(minTimeCreate, maxTimeCreate);
}

void Pulse::movePulse(CulseSetting& pulse, float maxDelta) {
    const float exitX = xOf(EndPosition);
    auto move = [&](const Ref<UiRect>& node) {
        SceneObject& o = node->object();
        const glm::vec3 p = o.localPosition();
        // y is held and x stops at the exit without passing it. The target z is 0, so a node
        // starting off that plane spends part of its step on z.
        o.setLocalPosition(math::moveTowards(p, {exitX, p.y, 0.0f}, maxDelta));
    };
    for (const auto& point : pulse.Points)
        move(point);
    for (const auto& line : pulse.Lines)
        move(line);
    if (pulse.Background) move(pulse.Background);
}

void Pulse::removeOldest() {
    // A copy of the reference keeps the record alive after both lists have dropped it.
    const PulseRef oldest = AllPulse.front();
    // Both lists are filled in order of creation, so if the oldest pulse is still pending it is at
    // the front.
    if (!NotCompletePulses.empty() && NotCompletePulses.front() == oldest) skipped();
    for (const auto& point : oldest->Points)
        if (point) world().destroy(point->object());
    for (const auto& line : oldest->Lines)
        if (line) world().destroy(line->object());
    if (oldest->Background) world().destroy(oldest->Background->object());
    dropPending(oldest);
    // Looked up again, since OnSkip listeners may have run and changed the list.
    auto it = std::find(AllPulse.begin(), AllPulse.end(), oldest);
    if (it != AllPulse.end()) AllPulse.erase(it);
}

void Pulse::skipped() {
    reached([] { return kSkipped; });
    OnSkip.invoke();
}

void Pulse::onFixedStep() {
    if (!Play || !ready_) return;
    const float dt = world().deltaTime();
    Remaining -= dt;
    const float skipX = xOf(TapLine) - kSkipMargin;
    // Index walk: OnSkip lists run inside the loop and must not invalidate it.
    for (std::size_t i = 0; i < AllPulse.size(); ++i) {
        const PulseRef pulse = AllPulse[i];
        movePulse(*pulse, dt * Speed);
        // Fillers are not put on the pending list, so they pass the line without a skip. A skip
        // leaves RemainingAmountPulses alone.
        if (!NotCompletePulses.empty() && pending(pulse) && xOf(pulse->Points.back()) < skipX) {
            paint(*pulse, kSkipColor, true);
            skipped();
            dropPending(pulse);
        }
    }
    // A new pulse starts when the tail of the latest reaches the start, which keeps the trace
    // running on for curves whose first key is at time 0. With keys at 0 and 2, a factor of 50 and
    // Speed 100, pulses start about 2 * 50 / 100 = 1 second apart.
    if (!LastPulse || xOf(LastPulse->Points.back()) <= xOf(StartPosition)) {
        if (Remaining > 0.0f) {
            if (PulseRef filler = Generate(Line)) LastPulse = filler;
        } else {
            addPatternPulse();
        }
    }
    // The whole pulse goes as soon as its first point arrives, and at most one pulse goes per
    // step.
    if (!AllPulse.empty() && xOf(AllPulse.front()->Points.front()) <= xOf(EndPosition)) removeOldest();
}

void Pulse::Tap(glm::vec3) {
    if (!Play || !ready_) return;
    const float line = xOf(TapLine);
    bool hit = false;
    for (std::size_t i = 0; i < AllPulse.size(); ++i) {
        const PulseRef pulse = AllPulse[i];
        // Strict on both sides: a pulse starting or ending exactly on the line is not judged, and
        // a tap while no pulse spans the line is neither hit nor miss.
        if (!(xOf(pulse->Points.front()) < line && xOf(pulse->Points.back()) > line)) continue;
        // With pulses pending, a filler or an already hit pulse under the line goes on to the miss
        // below without a change of colour.
        if (!NotCompletePulses.empty()) {
            if (pending(pulse)) {
                paint(*pulse, kHitColor, true);
                OnSuccessfulTap.invoke();
                --RemainingAmountPulses;
                hit = true;
                dropPending(pulse);
            }
        } else {
            paint(*pulse, kMissColor, false);
        }
        // hit stays set for the rest of the walk, so after a hit a further pulse spanning the line
        // adds no miss.
        if (!hit) {
            reached([] { return kMissed; });
            OnNotSuccessfulTap.invoke();
        }
    }
    // Misses do not alter the count: a QuantityPulses of 3 is met by the third hit, which brings 1
    // down to 0. With 0 the first tap ends the step, hit or not.
    if (RemainingAmountPulses > 0) return;
    reached([] { return kWon; });
    EndEvent();
}

} // namespace casework
