// The pulse tapping game: trace building, travel, judging and its content faults.
#include "casework/minigames/Pulse.h"

#include "MinigameFixture.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/scenario/InputManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace casework {
namespace {

using test::count;
using test::journal;

Curve curve(std::initializer_list<std::pair<float, float>> keys) {
    Curve c;
    for (auto [t, v] : keys)
        c.keys.push_back({t, v, 0.0f, 0.0f});
    return c;
}

constexpr Color kGreen{0, 1, 0, 1}, kRed{1, 0, 0, 1}, kGrey{0.5f, 0.5f, 0.5f, 1}, kBlue{0, 0, 1, 1};

class PulseTest : public ::testing::Test {
protected:
    void SetUp() override { journal().clear(); }

    World world{WorldSettings{.fixedDeltaTime = 0.02f}};
    InputManager* input = world.createObject("Input").add<InputManager>();
    SceneObject& panel = world.createObject("Panel");
    SceneObject& markers = world.createObject("Markers");
    test::Recorder& hits = test::recorderNamed(world, "Hit");
    test::Recorder& misses = test::recorderNamed(world, "Miss");
    test::Recorder& skips = test::recorderNamed(world, "Skip");
    test::Recorder& ends = test::recorderNamed(world, "End");
    Pulse* game = nullptr;

    UiRect* marker(const char* name, glm::vec3 at) {
        auto* r = world.createObject(name, &markers).add<UiRect>();
        r->object().setLocalPosition(at);
        return r;
    }
    UiImage* imageTemplate(const char* name, Color color = Color::white()) {
        SceneObject& t = world.createTemplate(name);
        t.add<UiRect>();
        auto* image = t.add<UiImage>();
        image->color = color;
        return image;
    }

    /// A game on a panel where pulses enter at x = 10 (y = 2), are judged at x = 0 and leave at x = -10.
    /// With `speed` 0 nothing travels, so a test places pulses itself.
    Pulse& start(Curve line, std::vector<Curve> patterns, float speed = 0.0f, int quantity = 1) {
        panel.add<UiRect>();
        SceneObject& host = world.createObject("Game");
        host.setActive(false);
        game = host.add<Pulse>();
        game->InputManager = Ref<InputManager>(input);
        game->TapLine = Ref<UiRect>(marker("Tap", {0, 0, 0}));
        UiRect* s = marker("Start", {10, 2, 0});
        s->object().setLocalScale({2, 3, 4});
        s->object().setLocalRotation(math::euler({0, 0, 15}));
        game->StartPosition = Ref<UiRect>(s);
        game->EndPosition = Ref<UiRect>(marker("End", {-10, 0, 0}));
        game->PanelPulse = Ref<UiRect>(panel.get<UiRect>());
        game->Color = kBlue;
        game->Speed = speed;
        game->MultiplicationPosition = 1.0f;
        game->MultiplicationScale = 0.5f;
        game->QuantityPulses = quantity;
        game->minTimeCreate = 1.0f;
        game->maxTimeCreate = 2.0f;
        game->PointSprite = Ref<UiImage>(imageTemplate("Point"));
        game->LineSprite = Ref<UiImage>(imageTemplate("Segment"));
        game->Background = Ref<UiImage>(imageTemplate("Background", Color{1, 1, 0, 0.5f}));
        game->Line = std::move(line);
        game->PulsesPaterns = std::move(patterns);
        game->OnSuccessfulTap = test::pokes(hits);
        game->OnNotSuccessfulTap = test::pokes(misses);
        game->OnSkip = test::pokes(skips);
        game->OnEndEvent.subscribe<&test::Recorder::Poke>(&ends);
        host.setActive(true);
        world.frame(0.02f);
        journal().clear();
        return *game;
    }

    /// Starts a still game whose filler spans the judging line and whose pattern waits at the entry.
    Pulse& startWithPattern(Curve pattern = curve({{0, 0}, {0.5f, 1}, {1, 0}}), int quantity = 1) {
        start(curve({{0, 0}, {1, 0}}), {std::move(pattern)}, 0.0f, quantity);
        shift(*game->AllPulse[0], -10.5f); // the filler now spans x = 0 and has fully entered
        world.frame(0.02f);                // so the (pattern) pulse due at once is built
        journal().clear();
        return *game;
    }

    static void shift(Pulse::CulseSetting& p, float dx) {
        auto move = [dx](const Ref<UiRect>& r) {
            if (r) r->object().setLocalPosition(r->object().localPosition() + glm::vec3(dx, 0, 0));
        };
        for (auto& r : p.Points)
            move(r);
        for (auto& r : p.Lines)
            move(r);
        move(p.Background);
    }
    static void placeLastPointAt(Pulse::CulseSetting& p, float x) {
        shift(p, x - p.Points.back()->object().localPosition().x);
    }
    static Color colorOf(const Ref<UiRect>& r) { return r->object().get<UiImage>()->color; }
    static void expectColor(const Pulse::CulseSetting& p, Color c) {
        for (auto& r : p.Points)
            EXPECT_EQ(colorOf(r), c);
        for (auto& r : p.Lines)
            EXPECT_EQ(colorOf(r), c);
    }
    void tap() { input->OnStartTouch.raise({123, 456, 0}); }
};

TEST_F(PulseTest, PatternPulseIsBuiltKeyByKeyWithItsBackgroundUnderItsPointsAndAboveOlderObjects) {
    Pulse& g = startWithPattern();
    ASSERT_EQ(g.AllPulse.size(), 2u);
    const auto& filler = *g.AllPulse[0];
    const auto& pattern = *g.AllPulse[1];
    ASSERT_EQ(pattern.Points.size(), 3u);
    ASSERT_EQ(pattern.Lines.size(), 2u);
    EXPECT_EQ(g.LastPulse, g.AllPulse[1]);
    EXPECT_THAT(g.NotCompletePulses, ::testing::ElementsAre(g.AllPulse[1]));

    // filler point 0, filler point 1, filler segment, then background, point 0, point 1, segment 1-0, ...
    std::vector<SceneObject*> expected = {
        &filler.Points[0]->object(),   &filler.Points[1]->object(),  &filler.Lines[0]->object(),
        &pattern.Background->object(), &pattern.Points[0]->object(), &pattern.Points[1]->object(),
        &pattern.Lines[0]->object(),   &pattern.Points[2]->object(), &pattern.Lines[1]->object()};
    ASSERT_EQ(panel.childCount(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(panel.child(i), expected[i]) << "child " << i;

    // Points: origin (10, 2) + key x 1; scale = start scale x 0.5; no rotation; colour of the game.
    EXPECT_EQ(pattern.Points[1]->object().localPosition(), glm::vec3(10.5f, 3.0f, 0.0f));
    EXPECT_EQ(pattern.Points[1]->object().localScale(), glm::vec3(1.0f, 1.5f, 2.0f));
    EXPECT_EQ(pattern.Points[1]->object().localRotation(), glm::quat(1, 0, 0, 0));
    expectColor(pattern, kBlue);

    // Segment 1-0 runs from point 1 to point 0: atan2(-1, -0.5) turned to degrees about z.
    const SceneObject& seg = pattern.Lines[0]->object();
    EXPECT_EQ(seg.localPosition(), glm::vec3(10.25f, 2.5f, 0.0f));
    EXPECT_NEAR(seg.localScale().x, std::sqrt(1.25f), 1e-6f);
    EXPECT_EQ(seg.localScale().y, 3.0f * 0.5f);
    EXPECT_EQ(seg.localScale().z, 4.0f); // the start's z scale, not multiplied
    const glm::vec3 along = seg.localRotation() * glm::vec3(1, 0, 0);
    EXPECT_NEAR(along.x, -0.5f / std::sqrt(1.25f), 1e-5f);
    EXPECT_NEAR(along.y, -1.0f / std::sqrt(1.25f), 1e-5f);

    // Background: halfway in angle and mean in length between F (10, 2) and L (11, 2), not their midpoint.
    const SceneObject& bg = pattern.Background->object();
    const float mid = 0.5f * (std::atan2(2.0f, 10.0f) + std::atan2(2.0f, 11.0f));
    const float len = 0.5f * (std::hypot(10.0f, 2.0f) + std::hypot(11.0f, 2.0f));
    EXPECT_NEAR(bg.localPosition().x, len * std::cos(mid), 1e-4f);
    EXPECT_NEAR(bg.localPosition().y, len * std::sin(mid), 1e-4f);
    EXPECT_NE(bg.localPosition().y, 2.0f);
    EXPECT_EQ(bg.localRotation(), game->StartPosition->object().localRotation());
    EXPECT_NEAR(bg.localScale().x, 1.0f, 1e-6f);
    EXPECT_NEAR(bg.localScale().y, std::sqrt(1.25f), 1e-6f); // lowest (key 0) to highest (key 1)
    EXPECT_EQ(bg.localScale().z, 0.0f);
    EXPECT_EQ(bg.get<UiImage>()->color, (Color{1, 1, 0, 0.5f})); // keeps the template's colour
}

TEST_F(PulseTest, EarliestOfTiedExtremeKeysSetsTheBackgroundHeight) {
    // Maxima at keys 1 and 3, minima at keys 0 and 2: the earliest of each counts.
    Pulse& g = startWithPattern(curve({{0, 0}, {1, 1}, {4, 0}, {6, 1}}));
    EXPECT_NEAR(g.AllPulse[1]->Background->object().localScale().y, std::sqrt(2.0f), 1e-5f);
}

TEST_F(PulseTest, SingleKeyPatternHasOnePointNoSegmentAndAZeroWidthBackgroundRightBeforeIt) {
    Pulse& g = startWithPattern(curve({{0, 0.5f}}));
    const auto& p = *g.AllPulse[1];
    EXPECT_EQ(p.Points.size(), 1u);
    EXPECT_TRUE(p.Lines.empty());
    EXPECT_EQ(p.Background->object().localScale(), glm::vec3(0.0f));
    EXPECT_EQ(panel.child(panel.childCount() - 2), &p.Background->object());
}

TEST_F(PulseTest, TapOnPendingPatternHitsItAndEndsTheStepWhenNoHitsRemain) {
    Pulse& g = startWithPattern(curve({{0, 0}, {0.5f, 1}, {1, 0}}), 2);
    shift(*g.AllPulse[0], -20.0f); // filler out of the way
    placeLastPointAt(*g.AllPulse[1], 0.5f);
    tap();
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("Hit.Poke"));
    EXPECT_EQ(g.RemainingAmountPulses, 1);
    expectColor(*g.AllPulse[1], kGreen);
    EXPECT_EQ(colorOf(g.AllPulse[1]->Background), kGreen);
    EXPECT_TRUE(g.NotCompletePulses.empty());

    // Tapping it again with nothing pending greys its points and segments (the background stays green) and
    // counts as a miss; one more hit needed, so no end.
    journal().clear();
    tap();
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("Miss.Poke"));
    expectColor(*g.AllPulse[1], kGrey);
    EXPECT_EQ(colorOf(g.AllPulse[1]->Background), kGreen);
    EXPECT_EQ(g.RemainingAmountPulses, 1);
}

TEST_F(PulseTest, TapOnAFillerIsAMissAndGreysItOnlyWhenNothingIsPending) {
    Pulse& g = startWithPattern();
    // The filler spans the line, the pattern is pending at the entry: a miss, nothing coloured.
    tap();
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("Miss.Poke"));
    expectColor(*g.AllPulse[0], kBlue);

    // Once the pattern has been hit elsewhere, the same tap greys the filler.
    g.NotCompletePulses.clear();
    journal().clear();
    tap();
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("Miss.Poke"));
    expectColor(*g.AllPulse[0], kGrey);
}

TEST_F(PulseTest, TapWhileNothingSpansTheLineCallsNoListButStillRunsTheEndTest) {
    Pulse& g = startWithPattern(curve({{0, 0}, {1, 1}}), 0);
    shift(*g.AllPulse[0], 5.0f); // the filler no longer spans the line
    tap();
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("End.Poke"));
    expectColor(*g.AllPulse[0], kBlue);
}

TEST_F(PulseTest, NoHitsNeededEndsTheStepOnEveryTapWhatEverSpansTheLine) {
    startWithPattern(curve({{0, 0}, {1, 1}}), -2); // the filler spans the line, the pattern is pending
    tap();
    tap();
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("Miss.Poke", "End.Poke", "Miss.Poke", "End.Poke"));
}

TEST_F(PulseTest, SkipMarginIsStrictAndEachPatternFiresOnSkipOnce) {
    Pulse& g = startWithPattern();
    shift(*g.AllPulse[0], -20.0f);
    const Pulse::PulseRef kept = g.AllPulse[1];
    auto& pattern = *kept; // kept alive past its removal

    // Last point just past the line but inside the margin: cannot be hit, not skipped.
    placeLastPointAt(pattern, -0.02f);
    world.frame(0.02f);
    tap();
    EXPECT_TRUE(test::poked().empty());
    placeLastPointAt(pattern, -0.03f); // exactly on the margin: still pending
    world.frame(0.02f);
    EXPECT_EQ(g.NotCompletePulses.size(), 1u);

    placeLastPointAt(pattern, -0.0301f);
    world.frame(0.02f);
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("Skip.Poke"));
    expectColor(pattern, kRed);
    EXPECT_EQ(colorOf(pattern.Background), kRed);
    EXPECT_TRUE(g.NotCompletePulses.empty());

    // Leaving at the exit does not skip it again.
    placeLastPointAt(pattern, -9.0f);
    world.frame(0.02f);
    EXPECT_EQ(count("Skip.Poke"), 1);
    EXPECT_TRUE(pattern.Points[0]->object().destroyed());
    EXPECT_EQ(std::count(g.AllPulse.begin(), g.AllPulse.end(), kept), 0);
}

TEST_F(PulseTest, PendingPatternReachingTheExitIsSkippedThereAndDestroyed) {
    // A pattern wide enough that its first point reaches the exit while its last is still right of the line.
    Pulse& g = startWithPattern(curve({{0, 0}, {15, 1}}));
    shift(*g.AllPulse[0], -20.0f);
    world.frame(0.02f); // the filler leaves
    ASSERT_EQ(g.AllPulse.size(), 1u);
    auto pattern = g.AllPulse[0];
    journal().clear();
    placeLastPointAt(*pattern, 5.0f); // first point at -10
    world.frame(0.02f);
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("Skip.Poke"));
    EXPECT_TRUE(g.NotCompletePulses.empty());
    EXPECT_TRUE(pattern->Points[0]->object().destroyed());
    EXPECT_TRUE(pattern->Background->object().destroyed());
}

TEST_F(PulseTest, PlayFalseFreezesTravelCountdownAndTaps) {
    start(curve({{0, 0}, {1, 0}}), {curve({{0, 0}, {1, 1}})}, 5.0f, 1);
    world.frame(0.02f);
    Pulse& g = *game;
    g.SetPlay(false);
    const glm::vec3 before = g.AllPulse[0]->Points[0]->object().localPosition();
    const float remaining = g.Remaining;
    const std::size_t pulses = g.AllPulse.size();
    for (int i = 0; i < 50; ++i)
        world.frame(0.02f);
    tap();
    EXPECT_EQ(g.AllPulse[0]->Points[0]->object().localPosition(), before);
    EXPECT_EQ(g.Remaining, remaining);
    EXPECT_EQ(g.AllPulse.size(), pulses);
    EXPECT_TRUE(test::poked().empty());
    g.SetPlay(true);
    world.frame(0.02f);
    EXPECT_LT(g.AllPulse[0]->Points[0]->object().localPosition().x, before.x);
}

TEST_F(PulseTest, LongUntappedRunSkipsEveryPatternExactlyOnceAndKeepsThePanelBounded) {
    start(curve({{0, 0}, {0.5f, 0}, {1, 0}}), {curve({{0, 0}, {0.5f, 1}, {1, 0}}), curve({{0, 0}, {1, -1}})},
          4.0f, 1);
    std::set<Pulse::PulseRef> patterns; // holding them keeps each record distinct
    std::size_t most = 0;
    for (int i = 0; i < 3000; ++i) { // one minute
        world.frame(0.02f);
        for (const auto& p : game->AllPulse)
            if (p->Background.isSet()) patterns.insert(p);
        most = std::max(most, panel.childCount());
    }
    EXPECT_GT(patterns.size(), 20u);
    EXPECT_EQ(static_cast<std::size_t>(count("Skip.Poke")), patterns.size() - game->NotCompletePulses.size());
    EXPECT_EQ(count("Hit.Poke") + count("Miss.Poke"), 0);
    EXPECT_LT(most, 120u); // 20 panel units of trace at most, ~5 objects per unit
}

TEST_F(PulseTest, EmptyPatternListUsesTheFillerCurveAsPatternAndLogsOnce) {
    test::LogCapture logs(world.log());
    start(curve({{0, 0}, {1, 1}}), {}, 0.0f);
    shift(*game->AllPulse[0], -10.5f);
    world.frame(0.02f);
    ASSERT_EQ(game->AllPulse.size(), 2u);
    EXPECT_EQ(game->NotCompletePulses.size(), 1u);
    EXPECT_TRUE(game->AllPulse[1]->Background.isSet());
    EXPECT_THAT(logs.lines,
                ::testing::ElementsAre(
                    "error: Pulse on \"Game\": PulsesPaterns is empty; Line serves as the pattern"));
}

TEST_F(PulseTest, CurvesWithoutKeysGiveNoPulseAndTheGameGoesOn) {
    test::LogCapture logs(world.log());
    start(Curve{}, {Curve{}, curve({{0, 0}, {1, 1}})}, 3.0f);
    for (int i = 0; i < 1500; ++i)
        world.frame(0.02f);
    for (const auto& p : game->AllPulse)
        EXPECT_FALSE(p->Points.empty());
    EXPECT_GT(count("Skip.Poke"), 0); // patterns with keys still come and pass
    EXPECT_THAT(logs.lines,
                ::testing::ElementsAre("error: Pulse on \"Game\": a curve without keys gives no pulse"));
}

TEST_F(PulseTest, MissingReferenceIsLoggedByNameAndTheGameDoesNothing) {
    test::LogCapture logs(world.log());
    panel.add<UiRect>();
    SceneObject& host = world.createObject("Game");
    host.setActive(false);
    game = host.add<Pulse>();
    game->InputManager = Ref<InputManager>(input);
    game->QuantityPulses = 1;
    game->Line = curve({{0, 0}});
    host.setActive(true);
    for (int i = 0; i < 5; ++i)
        world.frame(0.02f);
    tap();
    EXPECT_EQ(panel.childCount(), 0u);
    EXPECT_THAT(logs.lines, ::testing::Contains("error: Pulse on \"Game\": PanelPulse is missing"));
    EXPECT_THAT(logs.lines, ::testing::Contains("error: Pulse on \"Game\": PointSprite is missing"));
}

} // namespace
} // namespace casework
