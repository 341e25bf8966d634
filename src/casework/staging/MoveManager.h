#pragma once
// MoveManager: walks the character that carries it along one of its authored paths, in fixed steps, and
// ends (as a scenario step) when the character reaches the last waypoint of the current path.
//
// Each fixed step (P = CurretPath->Points, i = IndexPoint; "on" a waypoint means at distance exactly 0):
//   1. idle (no current path, or a path without points): nothing;
//   2. on P[i] and i is not the last index: invoke P[i].OnEndMovePoint, advance IndexPoint, no motion;
//   3. otherwise the motion step toward P[i] (by its Type);
//   4. on the last waypoint, the first time since SetPath: invoke its OnEndMovePoint, snap the character
//      to the placement of CurretPath->Points[IndexPoint] as the callbacks left it (skipped when they
//      called Stop), raise the end (EndEvent), and only then set EndMove.
// After the end the motion step keeps holding the character on the last waypoint until Stop or SetPath.
// So at an intermediate waypoint the landing step only moves, the next step fires and advances, and the
// step after that starts toward the next waypoint; at the last one landing, callbacks, snap and end share
// one step.
//
// The advance after an intermediate waypoint's callbacks happens even when they called SetPath: the new
// path is then walked from its second waypoint; when it has a single waypoint the index stays on it.
//
// A missing waypoint node is reported once per SetPath and the mover then stands still.

#include "casework/engine/core/CallbackList.h"
#include "casework/engine/core/Ref.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/scenario/AnimatorControl.h"
#include "casework/scenario/Event.h"
#include "casework/scenario/RequiredReference.h"

#include <cstdint>
#include <string>
#include <vector>

namespace casework {

template <class R>
class RecordBuilder;

class MoveManager : public Event {
    CASEWORK_TYPE(MoveManager, Event)

public:
    /// One waypoint (authored).
    struct Point {
        /// How the character approaches the waypoint.
        enum class TypeMove {
            Move = 0,         ///< turn on the spot to face the waypoint, then walk straight to it
            Simulate = 1,     ///< walk to it while turning toward the waypoint's own rotation
            PositionOnly = 2, ///< walk to it without turning
        };
        TypeMove Type = TypeMove::Move;
        float SpeedMove = 0.0f;       ///< scene units per second
        float SpeedRotation = 500.0f; ///< degrees per second
        /// The waypoint: its world position is the target position, its world rotation the target rotation.
        Ref<SceneObject> Transform;
        CallbackList OnEndMovePoint; ///< invoked when the character has reached this waypoint
        static void describe(RecordBuilder<Point>& r);
    };

    /// A named path: its waypoints in walking order (authored).
    struct Path {
        std::string id;
        std::vector<Point> Points;
        static void describe(RecordBuilder<Path>& r);
    };

    /// Blend values that SexyPos draws from, in this order.
    static constexpr float kPoseBlends[4] = {0.01f, 0.33f, 0.66f, 0.99f};

    // Authored ----------------------------------------------------------------------------------------------
    std::vector<Path> Paths;

    // Runtime -----------------------------------------------------------------------------------------------
    Ref<AnimatorControl> anim;   ///< the AnimatorControl on this object, looked up before the first frame
    bool EndMove = false;        ///< the end of the current path has been handled
    std::int32_t IndexPoint = 0; ///< the waypoint being approached in CurretPath->Points
    const Path* CurretPath = nullptr; ///< points into Paths (never resized); none means idle

    /// Every path whose id equals `id` (exactly) becomes current in turn, so the last one wins; each match
    /// restarts at the first waypoint and allows a new end. An unknown id changes nothing.
    void SetPath(const std::string& id);
    /// Back to idle: no path, index 0, EndMove false. The character stays where it is; nothing fires.
    void Stop();
    /// For every path whose id equals `id`: draws one of kPoseBlends, sets the animator float "Blend" to
    /// it and the bool "sexy" to true. Selects no path. Needs the AnimatorControl (reported once if absent).
    void SexyPos(const std::string& id);

    static void describe(TypeBuilder<MoveManager>& t);

protected:
    void onStart() override;
    void onFixedStep() override;

private:
    /// Moves and turns the character one step toward `p`.
    void motionStep(const Point& p, float dt);
    /// True when the character stands exactly on `p`.
    bool standsOn(const Point& p) const;
    /// Arrival at the last waypoint `p`: callbacks, snap, end.
    void arrive(const Point& p);

    /// Counts SetPath and Stop calls, so that a step can tell whether callbacks changed the walk.
    bool waypointMissingReported_ = false;
    RequiredReference animGuard_;
};

} // namespace casework

CASEWORK_ENUM(casework::MoveManager::Point::TypeMove, {"Move", casework::MoveManager::Point::TypeMove::Move},
              {"Simulate", casework::MoveManager::Point::TypeMove::Simulate},
              {"PositionOnly", casework::MoveManager::Point::TypeMove::PositionOnly})
