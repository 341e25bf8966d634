// The affection meter: folding points into levels, the level-by-level animation and its arrival.
#include "casework/dialogue/LoveScale.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/store/PrefsStore.h"
#include "casework/progress/StatisticsEventSystem.h"
#include "support/Recorder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace casework::test {
namespace {

using ::testing::ElementsAre;

/// Notes what the meter fires, step by step.
class MeterProbe : public SceneScript {
    CASEWORK_TYPE(MeterProbe, SceneScript)

public:
    std::vector<std::string>* out = nullptr;
    void Start() { out->push_back("start"); }
    void Next() { out->push_back("level"); }
    void End() { out->push_back("end"); }
    static void describe(TypeBuilder<MeterProbe>& t);
};

CallbackList callTo(MeterProbe& target, const char* operation) {
    CallbackList list;
    CallbackBinding b;
    b.component = Ref<Component>(&target);
    b.operation = MeterProbe::staticType().findOperation(operation);
    list.bindings.push_back(std::move(b));
    return list;
}

class LoveScaleTest : public ::testing::Test {
protected:
    /// A meter with slider Min..Max and the given sweep; the stored points and level as given.
    void build(int points, int level, int max = 100, int min = 0, float speed = 100.0f) {
        meter = nullptr;
        logs.reset();
        world.reset();
        world = std::make_unique<World>(WorldSettings{.fixedDeltaTime = 0.25f});
        logs = std::make_unique<LogCapture>(world->log());
        StatisticsEventSystem::ValueLoveScale = points;
        StatisticsEventSystem::ValueLoveLevel = level;
        SceneObject& o = world->createObject("Meter");
        slider = o.add<UiSlider>();
        score = o.add<UiText>();
        auto* probe = o.add<MeterProbe>();
        probe->out = &events;
        meter = o.add<LoveScale>();
        meter->Slider = Ref<UiSlider>(slider);
        meter->ScoreValueLove = Ref<UiText>(score);
        meter->Max = max;
        meter->Min = min;
        meter->Speed = speed;
        meter->OnStartSlide = callTo(*probe, "Start");
        meter->OnNextLevel = callTo(*probe, "Next");
        meter->OnEndSlide = callTo(*probe, "End");
        meter->OnEndEvent.subscribe<&LoveScaleTest::stepEnded>(this);
        events.clear();
        world->frame(0.25f); // onStart loads the stored values, then the first (resting) step
    }
    void stepEnded() { events.push_back("EndEvent"); }
    /// Runs one fixed step; returns the slider value and what fired, as "v events...".
    std::string step() {
        events.clear();
        world->frame(0.25f);
        std::string line = std::to_string(static_cast<int>(slider->value()));
        for (const auto& e : events)
            line += " " + e;
        return line;
    }
    int stored(const char* key) const { return world->prefs().getInt(key, -1); }

    std::unique_ptr<LogCapture> logs;
    std::unique_ptr<World> world;
    LoveScale* meter = nullptr;
    UiSlider* slider = nullptr;
    UiText* score = nullptr;
    std::vector<std::string> events;
};

CASEWORK_REGISTER(MeterProbe)
void MeterProbe::describe(TypeBuilder<MeterProbe>& t) {
    t.operation("Start", &MeterProbe::Start)
        .operation("Next", &MeterProbe::Next)
        .operation("End", &MeterProbe::End);
}

TEST_F(LoveScaleTest, StartShowsTheStoredValuesWithoutAnyCallback) {
    build(40, 3);
    EXPECT_EQ(slider->maxValue(), 100.0f);
    EXPECT_EQ(slider->value(), 40.0f);
    EXPECT_EQ(score->textUtf8(), "3");
    EXPECT_EQ(meter->CurretValueLove, 3);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(step(), "40");
}

TEST_F(LoveScaleTest, NinetyFivePlusTenFillsTheLevelThenRisesToJustBelowFive) {
    build(95, 0);
    events.clear();
    StatisticsEventSystem::AddLoveScale(10);
    // Folded and stored at once: level 1, 5 points (the holder stores the points the meter left).
    EXPECT_THAT(events, ElementsAre("start"));
    EXPECT_EQ(stored("ValueLoveLevel"), 1);
    EXPECT_EQ(stored("ValueLoveScale"), 5);
    EXPECT_EQ(StatisticsEventSystem::ValueLoveScale, 5);
    EXPECT_EQ(StatisticsEventSystem::ValueLoveLevel, 1);
    EXPECT_EQ(meter->Value, 5);
    std::vector<std::string> steps;
    for (int i = 0; i < 10; ++i)
        steps.push_back(step());
    EXPECT_THAT(steps, ElementsAre("96", "97", "98", "99", "0 level", "1", "2", "3", "4 end EndEvent", "4"));
    EXPECT_EQ(score->textUtf8(), "1");
    EXPECT_EQ(meter->CurretValueLove, 1);
    EXPECT_FALSE(meter->Progressing);
}

TEST_F(LoveScaleTest, GainsOfWholeLevelsFillTheSliderOncePerLevel) {
    struct Case {
        int gain;
        int levels;
        std::vector<std::string> steps;
    };
    // Speed 2: half the slider per step. With Min 0 a target of 0 is reached in the last level step.
    const std::vector<Case> cases = {
        {100, 1, {"50", "0 level end EndEvent", "0"}},
        {200, 2, {"50", "0 level", "50", "0 level end EndEvent", "0"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.gain);
        build(0, 0, 100, 0, 2.0f);
        StatisticsEventSystem::AddLoveScale(c.gain);
        EXPECT_EQ(stored("ValueLoveLevel"), c.levels);
        EXPECT_EQ(stored("ValueLoveScale"), 0);
        std::vector<std::string> steps;
        for (std::size_t i = 0; i < c.steps.size(); ++i)
            steps.push_back(step());
        EXPECT_EQ(steps, c.steps);
        EXPECT_EQ(score->textUtf8(), std::to_string(c.levels));
    }
}

TEST_F(LoveScaleTest, SmallGainArrivesJustBelowItsTargetAndAFallRestsOnIt) {
    build(2, 0, 100, 0, 100.0f);
    StatisticsEventSystem::AddLoveScale(3);
    EXPECT_EQ(step(), "3");
    EXPECT_EQ(step(), "4 end EndEvent");
    EXPECT_EQ(step(), "4");
    // Total 2: the fall lands exactly on the target, which is not the arrival band, so nothing fires.
    StatisticsEventSystem::RemoveLoveScale(3);
    EXPECT_EQ(step(), "3");
    EXPECT_EQ(step(), "2");
    EXPECT_EQ(step(), "2");
    EXPECT_EQ(meter->CurretValueLove, 0);
}

TEST_F(LoveScaleTest, RestoreProgressRestartsTheRiseFromZero) {
    build(3, 0);
    meter->StoppingProgress();
    EXPECT_FALSE(meter->Progressing);
    meter->RestoreProgress();
    EXPECT_TRUE(meter->Progressing);
    EXPECT_EQ(slider->value(), 0.0f);
    EXPECT_EQ(step(), "1");
    EXPECT_EQ(step(), "2 end EndEvent");
}

TEST_F(LoveScaleTest, DisabledMeterIgnoresTotalsAndNonPositiveMaxFoldsNothing) {
    build(10, 0);
    meter->setEnabled(false);
    StatisticsEventSystem::AddLoveScale(200);
    EXPECT_EQ(stored("ValueLoveScale"), 210);
    EXPECT_EQ(meter->ValueLove, 0);

    build(10, 0, 0);
    StatisticsEventSystem::AddLoveScale(5); // would never fold below a Max of 0
    EXPECT_EQ(meter->Value, 15);
    EXPECT_EQ(meter->ValueLove, 0);
    ASSERT_EQ(logs->lines.size(), 1u);
    EXPECT_EQ(logs->lines[0],
              "error: LoveScale on \"Meter\": Max is 0, not positive; no points are folded into levels");
}

TEST_F(LoveScaleTest, MissingSliderAndTextAreReportedOnce) {
    build(0, 0);
    // Rebuild without the references: the next start reports them.
    world = nullptr;
    logs = nullptr;
    world = std::make_unique<World>(WorldSettings{.fixedDeltaTime = 0.25f});
    logs = std::make_unique<LogCapture>(world->log());
    auto* bare = world->createObject("Bare").add<LoveScale>();
    bare->Max = 100;
    world->frame(0.25f);
    StatisticsEventSystem::AddLoveScale(150);
    world->frame(0.25f);
    EXPECT_THAT(logs->lines, ElementsAre("error: LoveScale on \"Bare\": Slider is missing",
                                         "error: LoveScale on \"Bare\": ScoreValueLove is missing"));
    EXPECT_EQ(bare->ValueLove, 2); // the fold still happens: it needs neither widget
}

} // namespace
} // namespace casework::test
