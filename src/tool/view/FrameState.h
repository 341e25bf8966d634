#pragma once
// FrameState: what the viewer's page draws for the current frame, computed from the world after the frame
// ran. Coordinates are screen pixels with the origin at the bottom left, as touches use them.
//
//   {"frame":12, "time":0.24, "real":0.24, "scene":"Level1", "screen":[1080,1920],
//    "ui":[{"path":"Canvas/HintButton", "x":540, "y":960, "w":300, "h":80, "angle":0,
//           "image":{"color":"#ffffffff", "sprite":"badge", "src":"/game/pictures/badge.svg"},
//           "text":"Listen<color=#00000000> to the witness.</color>", "backdrop":"#ffffffff", "fit":false,
//           "button":true,
//           "slider":{"value":0.5, "min":0, "max":1}}, ...],
//    "world":[{"path":"Cup", "kind":"box", "points":[[x,y] | null, ...8 corners]},
//             {"path":"Trace", "kind":"line", "points":[[x,y], ...]},
//             {"path":"Detective", "kind":"route", "points":[[x,y], ...waypoints still to reach]},
//             {"path":"Detective", "kind":"marker", "points":[[x,y]]}],
//    "runners":[{"path":"Runner", "scenario":"main", "entry":"walk", "step":"Detective#MoveManager",
//                "countdown":0.2, "counting":false}]}
//
// A UI node sits on the screen with its world position measured from the screen's centre (a canvas at the
// origin covers the screen); its size is `UiRect.size` (its own, else its nearest ancestor's: a label in
// a button) times its world scale. Inactive objects and templates are left out; UI entries come in
// drawing order (parents before children, siblings in order). "backdrop" is the colour of the nearest
// picture at or above a text ("button" when a button without a picture comes first); "fit":false marks a
// text without a rectangle of its own.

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
