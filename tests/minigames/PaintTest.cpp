// The trace drawing game: brush points under the finger, spacing, coverage, strokes and Clear.
#include "casework/minigames/Paint.h"

#include "MinigameFixture.h"
#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/Collider.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/media/LineStrip.h"
#include "casework/scenario/InputManager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

namespace casework {
namespace {

using test::journal;

class PaintTest : public ::testing::Test {
protected:
    // The journal is shared between tests, so entries left by an earlier one have to go before
    // this one counts pokes.
    void SetUp() override { journal().clear(); }

    World world{WorldSettings{.fixedDeltaTime = 0.02f, .screenSize = {1000, 1000}}};
    InputManager* input = world.createObject("Input").add<InputManager>();
    test::Recorder& ends = test::recorderNamed(world, "End");
    SceneObject& panel = world.createObject("Panel");
    Paint* game = nullptr;
    LineStrip* example = nullptr;

    /// A camera 10 above a flat sheet whose top is y = 0, looking straight down; the panel at the origin.
    Paint& start(std::vector<glm::vec3> positions, float interval, float displacement, float indent,
                 glm::vec3 panelScale = glm::vec3(1.0f)) {
        SceneObject& cam = world.createObject("Camera");
        // Paint is given no camera of its own here, and `under()` asks the world for its main
        // camera, so the tests depend on this being the one.
        cam.setTag("MainCamera");
        cam.setPosition({0, 10, 0});
        cam.setRotation(math::euler({90, 0, 0}));
        cam.add<Camera>()->aspectOverride = 1.0f;
        SceneObject& sheet = world.createObject("Sheet");
        auto* box = sheet.add<BoxCollider>();
        // One unit thick and centred at y = -0.5, the box spans y from -1 to 0, which puts its top
        // face at the height the tests expect.
        box->size = {100, 1, 100};
        box->center = {0, -0.5f, 0};
        panel.setLocalScale(panelScale);
        SceneObject& ex = world.createObject("Example");
        example = ex.add<LineStrip>();
        example->positions = std::move(positions);

        SceneObject& host = world.createObject("Game");
        // Activation waits until the references, the example and the numbers are set, because the
        // game checks its references when it starts.
        host.setActive(false);
        game = host.add<Paint>();
        game->InputManager = Ref<InputManager>(input);
        game->ExamplePainting = Ref<LineStrip>(example);
        game->CreationInterval = interval;
        game->PaintPanel = Ref<SceneObject>(&panel);
        game->BrushSprite = Ref<SceneObject>(&world.createTemplate("Brush"));
        game->LineSprite = Ref<SceneObject>(&world.createTemplate("Segment"));
        game->Displacement = displacement;
        game->IndentSheet = indent;
        game->OnEndEvent.subscribe<&test::Recorder::Poke>(&ends);
        host.setActive(true);
        world.frame(0.02f);
        return *game;
    }

    /// The sheet point under a pixel, found the way the game finds it.
    glm::vec3 under(glm::vec2 pixel) const {
        // The result is dereferenced unchecked, so the pixel must lie over the sheet and its
        // collider must be enabled.
        return world.raycast(world.mainCamera()->screenPointToRay(pixel))->point;
    }
    void touch(TouchPhase phase, glm::vec2 pixel) {
        const Touch t{0, phase, pixel};
        world.touches().setTouches({&t, 1});
        world.frame(0.02f);
        // The lift is withdrawn after its frame so that later frames do not see the finger lifting
        // again.
        if (phase == TouchPhase::Ended) world.touches().setTouches({});
    }
    // Begins at the first pixel, moves through the others and lifts at the last one. At least one
    // pixel is needed; with just one, the finger goes down and up on the same spot.
    void stroke(std::initializer_list<glm::vec2> pixels) {
        auto it = pixels.begin();
        touch(TouchPhase::Began, *it);
        for (++it; it != pixels.end(); ++it)
            touch(TouchPhase::Moved, *it);
        touch(TouchPhase::Ended, *(pixels.end() - 1));
    }
};

TEST_F(PaintTest, TouchStartLaysTheFirstPointUnderTheFingerAndTheHeldTouchJoinsTheNextOnes) {
    // The example position (100, 0, 100) is far outside what these strokes reach, so the drawing
    // can never be completed and end the step.
    Paint& g = start({{100, 0, 100}}, 0.5f, 0.1f, 0.25f);
    touch(TouchPhase::Began, {500, 500});
    touch(TouchPhase::Moved, {700, 500});
    // The move covers about 2.3 units, well over the interval of 0.5, so it lays one more point
    // and the segment joining the two.
    ASSERT_EQ(g._paintPoints.size(), 2u);
    ASSERT_EQ(g._paintLines.size(), 1u);
    const glm::vec3 a = g._paintPoints[0]->position();
    const glm::vec3 b = g._paintPoints[1]->position();
    EXPECT_NEAR(a.x, 0.0f, 1e-5f);
    EXPECT_NEAR(a.y, 0.25f, 1e-5f); // IndentSheet above the sheet
    EXPECT_EQ(g._paintPoints[0]->parent(), &panel);
    EXPECT_EQ(g._paintPoints[0]->localScale(), glm::vec3(0.1f));
    // A brush point lies flat: its up axis turned to world forward.
    const glm::vec3 up = g._paintPoints[0]->rotation() * glm::vec3(0, 1, 0);
    EXPECT_NEAR(up.z, 1.0f, 1e-5f);

    // The segment lies flat at the midpoint, its local y axis running from a to b, as long as a-b.
    const SceneObject& seg = *g._paintLines[0];
    EXPECT_EQ(seg.parent(), &panel);
    EXPECT_NEAR(glm::distance(seg.position(), 0.5f * (a + b)), 0.0f, 1e-5f);
    const glm::vec3 along = seg.rotation() * glm::vec3(0, 1, 0);
    const glm::vec3 dir = glm::normalize(b - a);
    // A dot product of 1 also fixes the direction: a segment running from b to a would give -1.
    EXPECT_NEAR(glm::dot(along, dir), 1.0f, 1e-5f);
    EXPECT_NEAR(seg.localScale().y, glm::distance(a, b), 1e-5f);
    EXPECT_EQ(seg.localScale().x, 0.1f);
    EXPECT_EQ(seg.localScale().z, 0.1f);
}

TEST_F(PaintTest, NoSegmentJoinsOneStrokeToTheNext) {
    Paint& g = start({{100, 0, 100}}, 0.5f, 0.1f, 0.0f);
    stroke({{500, 500}, {700, 500}});
    stroke({{300, 300}, {300, 100}});
    // Each stroke gives two points and one segment. Joining the strokes would make a third
    // segment. The lifts add nothing, since they happen where the last point was just laid.
    EXPECT_EQ(g._paintPoints.size(), 4u);
    EXPECT_EQ(g._paintLines.size(), 2u);
    // A stroke starting off the sheet begins with its first hit instead.
    SceneObject* sheet = world.findByPath("Sheet");
    // With the collider off, the touch start hits nothing and lays no point. The first move after
    // it must lay a point without a segment, and the second adds a point and a segment: 4 + 2
    // points, 2 + 1 segments.
    sheet->get<BoxCollider>()->enabled = false;
    touch(TouchPhase::Began, {500, 500});
    sheet->get<BoxCollider>()->enabled = true;
    touch(TouchPhase::Moved, {500, 800});
    touch(TouchPhase::Moved, {800, 800});
    EXPECT_EQ(g._paintPoints.size(), 6u);
    EXPECT_EQ(g._paintLines.size(), 3u);
}

TEST_F(PaintTest, SpacingIsStrictlyGreaterThanTheIntervalMeasuredFromTheRaisedBrushPoint) {
    Paint& g = start({{100, 0, 100}}, 1.0f, 0.1f, 0.3f);
    touch(TouchPhase::Began, {500, 500});
    // The hit lies on the sheet while the brush point floats 0.3 above it, so the measured
    // distance is slightly longer than the path along the sheet. It has to equal the game's own
    // figure to the last bit for the test at the exact limit to mean anything.
    const glm::vec3 h = under({600, 500});
    const float d = math::distance(g._paintPoints[0]->position(), h);
    g.CreationInterval = d; // exactly the distance: nothing
    touch(TouchPhase::Moved, {600, 500});
    EXPECT_EQ(g._paintPoints.size(), 1u);
    // The largest float below d. The same touch now exceeds the interval by the smallest possible
    // step and lays the point.
    g.CreationInterval = std::nextafter(d, 0.0f);
    touch(TouchPhase::Moved, {600, 500});
    EXPECT_EQ(g._paintPoints.size(), 2u);
    EXPECT_EQ(g._paintLines.size(), 1u);
}

TEST_F(PaintTest, RestingFingerLaysOnePointUnlessTheLiftExceedsTheInterval) {
    Paint& g = start({{100, 0, 100}}, 0.5f, 0.1f, 0.3f);
    touch(TouchPhase::Began, {500, 500});
    for (int i = 0; i < 4; ++i)
        touch(TouchPhase::Stationary, {500, 500});
    touch(TouchPhase::Ended, {500, 500});
    // The point hangs 0.3 above the unchanged hit, within the interval of 0.5, so resting adds
    // nothing.
    EXPECT_EQ(g._paintPoints.size(), 1u);

    g.IndentSheet = 0.8f; // each brush point now sits farther than the interval from the unchanged hit
    touch(TouchPhase::Began, {500, 500});
    for (int i = 0; i < 4; ++i)
        touch(TouchPhase::Stationary, {500, 500});
    // At a height of 0.8 the last point is always beyond 0.5 from the hit, so the touch start and
    // the four resting frames lay a point each: 1 + 5 = 6. The four segments join points at the
    // same place, so they have no length but still count.
    EXPECT_EQ(g._paintPoints.size(), 6u);
    EXPECT_EQ(g._paintLines.size(), 4u);
}

TEST_F(PaintTest, CoverageIsStrictlyInsideTheDisplacementAndJudgedOnlyWhenTheFingerLifts) {
    Paint& g = start({}, 0.5f, 0.0f, 0.2f);
    touch(TouchPhase::Began, {500, 500});
    // Coverage is compared in the panel's local space, so the targets are built around the local
    // position, including its height of 0.2 above the sheet.
    const glm::vec3 brush = g._paintPoints[0]->localPosition();
    const glm::vec3 onEdge = brush + glm::vec3(0.25f, 0, 0);
    const glm::vec3 near1 = brush + glm::vec3(0, 0, 0.1f), near2 = brush - glm::vec3(0.1f, 0, 0);
    g.NotComplitePoint = {onEdge, near1, near2};
    g.Displacement = math::distance(onEdge, brush); // exactly at the radius: not covered
    touch(TouchPhase::Stationary, {500, 500});
    EXPECT_EQ(g.NotComplitePoint.size(), 3u); // nothing is judged while the finger is down
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_THAT(g.NotComplitePoint, ::testing::ElementsAre(onEdge)); // one point struck off both others
    EXPECT_TRUE(test::poked().empty());

    // The next float up, since the radius is below 1. The edge position now falls strictly inside
    // it and is struck off at the next lift.
    g.Displacement = std::nextafter(g.Displacement, 1.0f);
    touch(TouchPhase::Began, {500, 500});
    touch(TouchPhase::Ended, {500, 500});
    EXPECT_TRUE(g.NotComplitePoint.empty());
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("End.Poke"));
    touch(TouchPhase::Began, {10, 10});
    touch(TouchPhase::Ended, {10, 10}); // still listening: ends again
    EXPECT_EQ(test::count("End.Poke"), 2);
}

TEST_F(PaintTest, ClearErasesTheDrawingButKeepsStruckOffPositions) {
    Paint& g = start({}, 0.5f, 0.3f, 0.0f);
    const glm::vec3 left = under({300, 500}), right = under({700, 500});
    g.NotComplitePoint = {left, right};
    stroke({{300, 500}, {400, 500}});
    EXPECT_THAT(g.NotComplitePoint, ::testing::ElementsAre(right));
    // Copied first because `Clear()` empties both lists. Two points and one segment make the three
    // objects whose destruction is checked after a frame.
    std::vector<Ref<SceneObject>> drawn = g._paintPoints;
    drawn.insert(drawn.end(), g._paintLines.begin(), g._paintLines.end());
    ASSERT_EQ(drawn.size(), 3u);

    g.Clear();
    world.frame(0.02f);
    EXPECT_TRUE(g._paintPoints.empty());
    EXPECT_TRUE(g._paintLines.empty());
    for (const auto& o : drawn)
        EXPECT_TRUE(o->destroyed());
    EXPECT_THAT(g.NotComplitePoint, ::testing::ElementsAre(right));

    // Only the right position is drawn over this time. The step can end only because `Clear()` did
    // not bring back the left one.
    stroke({{700, 500}});
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("End.Poke"));
}

// With no positions there is nothing left to cover, so the first lift already counts as complete.
TEST_F(PaintTest, ExampleWithoutPositionsEndsAtTheFirstTouchEnd) {
    start({}, 0.5f, 0.1f, 0.0f);
    stroke({{500, 500}});
    EXPECT_THAT(test::poked(), ::testing::ElementsAre("End.Poke"));
}

TEST_F(PaintTest, ScaledPanelSpacesInWorldUnitsAndCoversInPanelUnits) {
    // Panel scaled by 2: the hits 1.2 world units apart are 0.6 panel units apart.
    Paint& g = start({}, 1.0f, 0.05f, 0.0f, glm::vec3(2.0f));
    touch(TouchPhase::Began, {500, 500});
    const glm::vec3 h0 = under({500, 500});
    glm::vec2 px{500, 500};
    // Steps one pixel at a time until the hits are at least 1.2 world units apart. That beats the
    // interval of 1.0, while the 0.6 panel units it amounts to would not, so a second point proves
    // which unit is used.
    while (math::distance(under(px), h0) < 1.2f)
        px.x += 1.0f;
    const glm::vec3 h1 = under(px);
    touch(TouchPhase::Moved, px);
    ASSERT_EQ(g._paintPoints.size(), 2u) << "spacing is measured in world units";
    const glm::vec3 local1 = g._paintPoints[1]->localPosition();
    EXPECT_NEAR(local1.x, h1.x / 2.0f, 1e-5f);
    EXPECT_NEAR(g._paintLines[0]->localScale().y, math::distance(h0, h1) / 2.0f, 1e-5f);
    // An example position given in panel units is covered; the same numbers in world units are not.
    g.NotComplitePoint = {local1, h1};
    touch(TouchPhase::Ended, px);
    EXPECT_THAT(g.NotComplitePoint, ::testing::ElementsAre(h1));
}

// Only the input and the panel are set. The exact match on the log means that each missing
// reference is reported once, at startup, and not again while the stroke runs.
TEST_F(PaintTest, MissingTemplateIsLoggedAndTheGameDrawsNothing) {
    test::LogCapture logs(world.log());
    SceneObject& host = world.createObject("Game");
    host.setActive(false);
    game = host.add<Paint>();
    game->InputManager = Ref<InputManager>(input);
    game->PaintPanel = Ref<SceneObject>(&panel);
    host.setActive(true);
    world.frame(0.02f);
    stroke({{500, 500}, {600, 500}});
    EXPECT_EQ(panel.childCount(), 0u);
    EXPECT_TRUE(test::poked().empty());
    EXPECT_THAT(logs.lines, ::testing::ElementsAre("error: Paint on \"Game\": ExamplePainting is missing",
                                                   "error: Paint on \"Game\": BrushSprite is missing",
                                                   "error: Paint on \"Game\": LineSprite is missing"));
}

} // namespace
} // namespace casework
