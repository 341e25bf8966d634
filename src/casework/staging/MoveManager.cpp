/*
 * Walks a character through waypoints by small moves made in fixed steps. SetPath selects a path
 * and Stop clears it; onFixedStep then decides between firing a waypoint's callbacks, moving
 * through motionStep, and closing the walk through arrive. The three share CurretPath, IndexPoint
 * and EndMove, and the waypoint callbacks may change these in the middle of a step, so they are
 * read again after each invoke. Paths must keep its elements in place while a walk runs, because
 * CurretPath points into it.
 */
#include "casework/staging/MoveManager.h"

#include "casework/engine/core/ContentFault.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"

#include <fmt/format.h>

#include <algorithm>

namespace casework {

// The inspector shows the current path by its id (null when idle). It is runtime state, never authored.
template <>
struct Codec<const MoveManager::Path*> {
    static void read(const Json&, const MoveManager::Path*&, ReadContext& cx) {
        cx.error("the current path is runtime state and cannot be authored");
    }
    static Json write(const MoveManager::Path* const& v, WriteContext&) { return v ? Json(v->id) : Json(); }
    static Json schema(SchemaContext&) {
        return {{"type", Json::array({"string", "null"})}, {"description", "id of the current path"}};
    }
};

CASEWORK_REGISTER(MoveManager)

void MoveManager::Point::describe(RecordBuilder<Point>& r) {
    r.named("MoveManager.Point");
    r.authored("Type", &Point::Type, "how the character moves toward this waypoint")
        .authored("SpeedMove", &Point::SpeedMove, "walking speed, scene units per second");
    r.authored("SpeedRotation", &Point::SpeedRotation, "turning speed, degrees per second")
        .authored("Transform", &Point::Transform,
                  "the waypoint: its world position and rotation are the targets");
    r.authored("OnEndMovePoint", &Point::OnEndMovePoint, "called when the character reaches this waypoint");
}

void MoveManager::Path::describe(RecordBuilder<Path>& r) {
    r.named("MoveManager.Path");
    r.authored("id", &Path::id, "the path's id, given to SetPath")
        .authored("Points", &Path::Points, "the waypoints, in order");
}

void MoveManager::describe(TypeBuilder<MoveManager>& t) {
    t.summary("Walks its character along an authored path in fixed steps; ends at the last waypoint.");
    t.authored("Paths", &MoveManager::Paths, "the character's paths");
    t.runtime("anim", &MoveManager::anim).runtime("EndMove", &MoveManager::EndMove);
    t.runtime("IndexPoint", &MoveManager::IndexPoint).runtime("CurretPath", &MoveManager::CurretPath);
    t.operation("SetPath", &MoveManager::SetPath).operation("Stop", &MoveManager::Stop);
    t.operation("SexyPos", &MoveManager::SexyPos);
}

void MoveManager::onStart() {
    anim = Ref<AnimatorControl>(object().get<AnimatorControl>());
}

void MoveManager::SetPath(const std::string& id) {
    for (const Path& path : Paths) {
        if (path.id != id) continue;
        CurretPath = &path;
        IndexPoint = 0;
        // Without this a path chosen after a finished walk would be walked but never ended,
        // because onFixedStep skips arrive while EndMove is true.
        EndMove = false;
        waypointMissingReported_ = false;
    }
}

void MoveManager::Stop() {
    CurretPath = nullptr;
    IndexPoint = 0;
    EndMove = false;
}

void MoveManager::SexyPos(const std::string& id) {
    for (const Path& path : Paths) {
        // The id is compared first, so the animator is demanded only for a matching path and an
        // unknown id reports nothing.
        if (path.id != id || !animGuard_.check(anim, *this, "anim (AnimatorControl on the same object)"))
            continue;
        // kPoseBlends has four entries, so this relies on range leaving out its upper bound: the
        // index must stay within 0 to 3.
        const float blend = kPoseBlends[random().range(0, 4)];
        anim->SetFloat("Blend", blend);
        anim->SetTrueBool("sexy");
    }
}

bool MoveManager::standsOn(const Point& p) const {
    // The exact comparison relies on moveTowards returning the target itself once the remaining
    // way fits into one step; a result that was merely close would never count as arrival.
    return math::distance(object().position(), p.Transform->position()) == 0.0f;
}

void MoveManager::motionStep(const Point& p, float dt) {
    SceneObject& self = object();
    const glm::vec3 target = p.Transform->position();
    switch (p.Type) {
    case Point::TypeMove::Move: {
        const glm::quat facing = math::lookRotation(target - self.position());
        const glm::quat turned = math::rotateTowards(self.rotation(), facing, dt * p.SpeedRotation);
        self.setRotation(turned);
        // Walking waits for the turn to finish. At 500 degrees per second and a step of 0.02 s the
        // character turns up to 10 degrees per step, so a quarter turn takes about nine steps, and
        // the step that completes it also makes the first move.
        if (math::rotationsEqual(turned, facing))
            self.setPosition(math::moveTowards(self.position(), target, dt * p.SpeedMove));
        break;
    }
    case Point::TypeMove::Simulate:
        self.setPosition(math::moveTowards(self.position(), target, dt * p.SpeedMove));
        // Turning and walking advance independently and arrival looks at the position alone, so
        // the turn may be unfinished on landing. At the last waypoint the snap in arrive completes
        // it; at an earlier one the rest is dropped.
        self.setRotation(math::rotateTowards(self.rotation(), p.Transform->rotation(), dt * p.SpeedRotation));
        break;
    case Point::TypeMove::PositionOnly:
        self.setPosition(math::moveTowards(self.position(), target, dt * p.SpeedMove));
        break;
    default: // a value outside the enumeration moves nothing
        break;
    }
}

void MoveManager::arrive(const Point& p) {
    p.OnEndMovePoint.invoke();
    // The callbacks may have called Stop or SetPath: snap to the waypoint that is current now.
    if (CurretPath && IndexPoint < static_cast<std::int32_t>(CurretPath->Points.size())) {
        const Ref<SceneObject>& node = CurretPath->Points[static_cast<std::size_t>(IndexPoint)].Transform;
        // A missing node skips only the snap; the end is still raised below.
        if (node.present()) {
            object().setPosition(node->position());
            object().setRotation(node->rotation());
        }
    }
    EndEvent();
    EndMove = true;
}

void MoveManager::onFixedStep() {
    if (!CurretPath || CurretPath->Points.empty()) return;
    const auto& points = CurretPath->Points;
    const auto last = static_cast<std::int32_t>(points.size()) - 1;
    const std::int32_t i =
        IndexPoint; // within the path: SetPath and Stop reset it, steps advance it below last
    const Point& p = points[static_cast<std::size_t>(i)];
    // standsOn and motionStep dereference Transform without a test of their own, so this has to
    // come before both.
    if (!p.Transform.present()) {
        if (!waypointMissingReported_)
            contentFault(*this,
                         fmt::format("path \"{}\" Points[{}].Transform is missing", CurretPath->id, i));
        waypointMissingReported_ = true;
        return;
    }
    // With three waypoints last is 2, so indices 0 and 1 can take this branch and index 2 falls
    // through to the motion step. A character that already stands on the first waypoint fires its
    // callbacks without having moved.
    if (standsOn(p) && i < last) {
        p.OnEndMovePoint.invoke();
        // When the callbacks called Stop, the index is left at 1 with no path; the idle test at
        // the top ignores it and the next SetPath sets it to 0.
        ++IndexPoint;
        // A SetPath made by these callbacks may have chosen a shorter path: never point past its end.
        if (CurretPath && IndexPoint >= static_cast<std::int32_t>(CurretPath->Points.size()))
            IndexPoint = std::max(0, static_cast<std::int32_t>(CurretPath->Points.size()) - 1);
        return;
    }
    motionStep(p, world().deltaTime());
    // Tested after the motion, so the step that lands also ends the walk, while EndMove keeps the
    // later holding steps from ending it again.
    if (EndMove || i != last || !standsOn(p)) return;
    arrive(p);
}

} // namespace casework
