/*
 * Turns touches on a sheet into a drawn trace and ends the step once that trace has covered the
 * example. onStart checks the references and copies the example's positions into NotComplitePoint;
 * until it has set ready_, the touch handlers do nothing. A touch then runs through StartStroke,
 * Draw while held and CheckComplite at its end: the first two add to _paintPoints through
 * DrawPoint, the last measures the spots left against it. strokeStart_ marks where the current
 * stroke begins in that list, so that DrawLine joins points of one stroke only.
 */
#include "casework/minigames/Paint.h"

#include "casework/engine/camera/Camera.h"
#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"

#include <algorithm>

namespace casework {
namespace {

constexpr const char* kWon = "won";
constexpr int kStrokeSteps = 4; // moves of a solver's finger between two points of the example

// Traces the example drawing in one stroke; a clumsy stroke is drawn off to one side and stops halfway.
void solve(const Paint& game, AutoPlayer& player) {
    const Camera* camera = game.world().mainCamera();
    if (!camera || !game.ExamplePainting || !game.PaintPanel) return;
    const SceneObject& panel = *game.PaintPanel;
    std::vector<glm::vec2> spots;
    // A position for which the camera gives no screen point is left out, and the stroke runs
    // straight between its neighbours.
    for (const glm::vec3& p : game.ExamplePainting->positions)
        if (auto s = camera->worldToScreenPoint(panel.transformPoint(p))) spots.push_back(*s);
    if (spots.empty()) return;
    const bool right = player.chance(player.skill());
    const glm::vec2 off = right ? glm::vec2(0.0f) : glm::vec2(150.0f, 0.0f);
    // One past the last spot visited. Of 9 spots a clumsy stroke takes 9 / 2 = 4, numbers 0 to 3;
    // of a single spot it takes max(1, 0) = 1, a press and lift without a move.
    const std::size_t last = right ? spots.size() : std::max<std::size_t>(1, spots.size() / 2);
    player.press(spots[0] + off);
    for (std::size_t i = 1; i < last; ++i)
        for (int step = 1; step <= kStrokeSteps; ++step)
            player.move(glm::mix(spots[i - 1], spots[i], static_cast<float>(step) / kStrokeSteps) + off);
    player.lift();
}

} // namespace

CASEWORK_REGISTER(Paint)

void Paint::describe(TypeBuilder<Paint>& t) {
    t.summary("Trace drawing game: cover the example drawing's positions with brush strokes.");
    t.authored("InputManager", &Paint::InputManager, "the scene's touch source")
        .authored("Camera", &Paint::Camera,
                  "kept for the writer; rays are cast from the scene's main camera");
    t.authored("ExamplePainting", &Paint::ExamplePainting,
               "the example drawing; its positions are the spots to cover")
        .authored("CreationInterval", &Paint::CreationInterval, "least spacing of brush points, world units");
    t.authored("PaintPanel", &Paint::PaintPanel,
               "parent of the brush points and lines; coverage is measured in its local frame")
        .authored("BrushSprite", &Paint::BrushSprite, "template of one brush point");
    t.authored("LineSprite", &Paint::LineSprite, "template of one line segment between brush points")
        .authored("Displacement", &Paint::Displacement,
                  "how near a brush point must come to cover a spot, PaintPanel's local units");
    t.authored("IndentSheet", &Paint::IndentSheet,
               "how far above the touched point (world y) brush points are laid, world units")
        .authored("BrushSize", &Paint::BrushSize, "scale of a brush point, and width and depth of a segment");
    t.runtime("_paintPoints", &Paint::_paintPoints).runtime("_paintLines", &Paint::_paintLines);
    t.runtime("NotComplitePoint", &Paint::NotComplitePoint);
    t.operation("Clear", &Paint::Clear);
    t.outcomes({kWon}).miniGame(PlayWay::DrawStrokes, solve);
}

void Paint::onEnable() {
    if (!InputManager) return;
    InputManager->OnStartTouch.subscribe<&Paint::StartStroke>(this);
    InputManager->OnTouch.subscribe<&Paint::Draw>(this);
    InputManager->OnEndTouch.subscribe<&Paint::CheckComplite>(this);
}

void Paint::onDisable() {
    if (!InputManager.isSet()) return;
    InputManager->OnStartTouch.unsubscribe<&Paint::StartStroke>(this);
    InputManager->OnTouch.unsubscribe<&Paint::Draw>(this);
    InputManager->OnEndTouch.unsubscribe<&Paint::CheckComplite>(this);
}

void Paint::onStart() {
    bool ok = requirePresent(*this, InputManager.present(), "InputManager");
    // The check stands left of && ok so that it runs even after an earlier one failed, and each
    // missing reference gets reported.
    ok = requirePresent(*this, ExamplePainting.isSet(), "ExamplePainting") && ok;
    ok = requirePresent(*this, PaintPanel.present(), "PaintPanel") && ok;
    ok = requirePresent(*this, BrushSprite.isSet(), "BrushSprite") && ok;
    ok = requirePresent(*this, LineSprite.isSet(), "LineSprite") && ok;
    ready_ = ok;
    if (!ready_) return;
    const auto& positions = ExamplePainting->positions;
    NotComplitePoint.insert(NotComplitePoint.end(), positions.begin(), positions.end());
}

std::optional<glm::vec3> Paint::pointUnderFinger(glm::vec3 screen) const {
    const casework::Camera* camera = world().mainCamera();
    if (!camera) return std::nullopt;
    const auto hit = world().raycast(camera->screenPointToRay({screen.x, screen.y}));
    if (!hit) return std::nullopt;
    return hit->point;
}

void Paint::StartStroke(glm::vec3 position) {
    if (!ready_ || !PaintPanel) return;
    // Taken before a point is laid, so it is the index the stroke's next point will get, whether
    // that comes from here or later from Draw.
    strokeStart_ = _paintPoints.size();
    if (const auto h = pointUnderFinger(position)) DrawPoint(*h);
}

void Paint::Draw(glm::vec3 position) {
    if (!ready_ || !PaintPanel) return;
    const auto h = pointUnderFinger(position);
    if (!h) return;
    // The last point may belong to an earlier stroke. The test is strict: with an interval of 0.5,
    // a hit exactly 0.5 away lays nothing.
    if (!_paintPoints.empty() && !(math::distance(_paintPoints.back()->position(), *h) > CreationInterval))
        return;
    DrawPoint(*h);
    const std::size_t n = _paintPoints.size();
    // With 5 points from earlier strokes strokeStart_ is 5: the stroke's first point makes n 6 and
    // 4 >= 5 fails, the second makes n 7 and joins points 5 and 6. Testing n >= 2 first keeps the
    // unsigned n - 2 from wrapping.
    if (n >= 2 && n - 2 >= strokeStart_) DrawLine(*_paintPoints[n - 2], *_paintPoints[n - 1]);
}

SceneObject& Paint::attachCopy(const SceneObject& templ) {
    SceneObject& copy = world().instantiate(templ);
    copy.setParent(PaintPanel.get(), true);
    return copy;
}

void Paint::DrawPoint(glm::vec3 p) {
    SceneObject& brush = attachCopy(*BrushSprite);
    brush.setPosition({p.x, p.y + IndentSheet, p.z});
    brush.setLocalScale(glm::vec3(BrushSize));
    // The brush lies flat; its other two angles come from the quaternion components of its world rotation
    // as attached, which are 0 for a template unrotated or turned about x only.
    const glm::quat attached = brush.rotation();
    brush.setLocalRotation(math::euler({90.0f, attached.y, attached.z}));
    _paintPoints.emplace_back(&brush);
}

void Paint::DrawLine(const SceneObject& a, const SceneObject& b) {
    SceneObject& line = attachCopy(*LineSprite);
    const glm::vec3 la = a.localPosition();
    const glm::vec3 lb = b.localPosition();
    // The segment is centred between the points and stretched along its local y: from (0, 0, 0) to
    // (2, 0, 0) it sits at (1, 0, 0) with a y scale of 2.
    line.setLocalPosition(la + 0.5f * (lb - la));
    line.lookAt(b.position(), {0.0f, 1.0f, 0.0f});
    // Only the heading of lookAt is kept; the 90 degrees about x then tip the segment's long y
    // axis into the flat.
    const float yaw = math::eulerAngles(line.localRotation()).y;
    line.setLocalRotation(math::euler({90.0f, yaw, 0.0f}));
    line.setLocalScale({BrushSize, math::distance(la, lb), BrushSize});
    _paintLines.emplace_back(&line);
}

// Tests the points of all strokes since the last Clear, so coverage adds up over several touches.
// The lift counts in the distance: on an unturned, unscaled panel, a point 0.3 above a spot with a
// Displacement of 0.5 must be less than 0.4 away sideways, as 0.09 + 0.16 = 0.25.
void Paint::CheckComplite(glm::vec3) {
    if (!ready_) return;
    // Every copy of a struck point goes, as equal points are struck together; nothing is allocated.
    std::erase_if(NotComplitePoint, [this](const glm::vec3& e) {
        return std::any_of(_paintPoints.begin(), _paintPoints.end(), [&](const auto& point) {
            return math::distance(e, point->localPosition()) < Displacement;
        });
    });
    if (!NotComplitePoint.empty()) return;
    reached([] { return kWon; });
    EndEvent();
}

void Paint::Clear() {
    for (const auto& point : _paintPoints)
        if (point) world().destroy(*point);
    for (const auto& line : _paintLines)
        if (line) world().destroy(*line);
    _paintPoints.clear();
    _paintLines.clear();
    // Left at 5, say, the index would keep a stroke in progress without segments until the emptied
    // list held 7 points again.
    strokeStart_ = 0;
}

} // namespace casework
