#pragma once
// FrameState: what the viewer's page draws for the current frame, computed from the world after the frame
// ran. Coordinates are screen pixels with the origin at the bottom left, as touches use them.
//
//   {"frame":12, "time":0.24, "real":0.24, "scene":"Level1", "screen":[1080,1920],
//    "cameras":[{"path":"Main Camera", "main":true}, {"path":"EvidenceCamera", "main":false}],
//    "ui":[{"path":"Canvas/HintButton", "name":"HintButton", "x":540, "y":960, "w":300, "h":80, "angle":0,
//           "image":{"color":"#ffffffff", "sprite":"badge", "src":"/game/pictures/badge.svg"},
//           "text":"Listen<color=#00000000> to the witness.</color>", "backdrop":"#ffffffff", "fit":false,
//           "button":true,
//           "slider":{"value":0.5, "min":0, "max":1}},
//          {"path":"Canvas/Panel", "name":"Panel", ..., "hidden":true}, ...],
//    "world":[{"path":"Cup", "name":"Cup", "camera":1, "kind":"box", "points":[[x,y] | null, ...8 corners],
//              "hidden":true},
//             {"path":"Knife", ..., "kind":"sprite", "points":[centre, right edge, top edge],
//              "src":"/game/pictures/knife.svg"},
//             {"path":"Trace", ..., "kind":"line", "points":[[x,y], ...]},
//             {"path":"Detective", ..., "kind":"route", "points":[[x,y], ...waypoints still to reach],
//              "hidden":true},
//             {"path":"Detective", ..., "kind":"marker", "points":[[x,y]]}],
//    "runners":[{"path":"Runner", "scenario":"main", "entry":"walk", "step":"Detective#MoveManager",
//                "countdown":0.2, "counting":false}]}
//
// "cameras" are the enabled cameras on active objects in hierarchy order, the order the page draws them
// in; each world entry is an object seen through camera number "camera" (an object seen by two cameras
// has an entry for each), projected as Camera::worldToScreenPoint does (every camera covers the whole
// screen, as its pick rays do). A mesh renderer whose material names an `image` is a "sprite" facing the
// camera, as large as the object's box collider (else one world unit); without one it is a "marker".
// "hidden" marks what the game draws nothing for (colliders, the way still to walk, a UI node with a
// rectangle and nothing in it): the page shows those only as outlines, on request.
//
// A UI node sits on the screen with its world position measured from the screen's centre (a canvas at the
// origin covers the screen); its size is `UiRect.size` (its own, else its nearest ancestor's: a label in
// a button) times its world scale. Inactive objects and templates are left out; UI entries come in
// drawing order (parents before children, siblings in order). "backdrop" is the colour of the nearest
// picture at or above a text ("button" when a button without a picture comes first); "fit":false marks a
// text without a rectangle of its own. Copies sharing one place under a parent are laid out in rows (see
// layoutShifts in FrameState.cpp): the engine lays nothing out, and a press clicks them by path anyway.

#include "casework/engine/core/Reflection.h"

#include <string>

namespace casework {

class SceneObject;
class World;

struct FrameStateRequest {
    /// Also add "tree": every object of the scene (inactive ones too) as
    /// {"path","name","depth","active","types":[...]} in hierarchy order.
    bool tree = false;
    /// Also add "selected": the state dump record of the object at this address (null when gone).
    std::string selected;
};

/// The state of the frame that `world` ran last.
Json frameState(const World& world, const FrameStateRequest& request);

/// The object's address as the timeline's `click` and `dump` accept it: names from the root joined by
/// '/', with "[k]" after a name that several siblings share ("DialogCanvas/AnswerPanel/AnswerButton[1]").
std::string addressOf(const SceneObject& object);

} // namespace casework
