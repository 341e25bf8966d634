#pragma once
// Paint: the trace drawing game. The player traces an example drawing (`ExamplePainting`) with a finger on
// a sheet in the 3D scene; rays from the main camera find the point under the finger, brush points are laid
// there at a minimum spacing and joined by flat segments under `PaintPanel`. At each touch end every example
// position within `Displacement` of a brush point is struck off; when none is left the step ends.
//
// Contract
// - Spacing (`CreationInterval`) is measured in world units from the last brush point, which sits
//   `IndentSheet` above its own hit point, to the new hit point; a finger at rest therefore lays one point.
// - Coverage is measured in PaintPanel's local frame, strictly closer than `Displacement`.
// - Each touch start begins a stroke: the brush point is laid at the point under the finger (the same ray
//   as a held touch). When that ray hits nothing, no point is laid and the stroke's first point is laid by
//   the first held frame that hits; no segment ever joins one stroke to the one before.
// - `Clear` destroys the drawing but keeps struck-off positions struck off.
// - A missing InputManager, ExamplePainting, PaintPanel, BrushSprite or LineSprite is logged once when
//   the game starts and the game then does nothing. Without a main camera nothing is laid.

#include "casework/engine/core/Ref.h"
#include "casework/engine/media/LineStrip.h"
#include "casework/scenario/Event.h"
#include "casework/scenario/InputManager.h"

#include <glm/glm.hpp>

#include <optional>
#include <vector>

namespace casework {

class Camera;

class Paint : public Event {
    CASEWORK_TYPE(Paint, Event)

public:
    // Authored ----------------------------------------------------------------------------------------------
    Ref<casework::InputManager> InputManager; ///< source of the three touch signals
    Ref<casework::Camera> Camera;             ///< not read: rays come from the scene's main camera
    Ref<LineStrip> ExamplePainting;           ///< its positions (PaintPanel's frame) are the spots to cover
    float CreationInterval = 0.0f;            ///< minimum spacing of brush points, world units
    Ref<SceneObject> PaintPanel;              ///< parent of brush points and segments
    Ref<SceneObject> BrushSprite;             ///< template of a brush point
    Ref<SceneObject> LineSprite;              ///< template of a segment (one unit long along local y)
    float Displacement = 0.0f;                ///< coverage radius, PaintPanel's local units
    float IndentSheet = 0.0f;                 ///< lift of brush points above the hit point, world y
    float BrushSize = 0.1f;                   ///< scale of brush points; width and depth of segments

    // Runtime -----------------------------------------------------------------------------------------------
    std::vector<Ref<SceneObject>> _paintPoints; ///< brush points in the order laid
    std::vector<Ref<SceneObject>> _paintLines;  ///< segments in the order laid
    std::vector<glm::vec3> NotComplitePoint;    ///< example positions not yet covered

    /// Touch-held handler: lays a brush point (and a segment) under the finger when far enough from the
    /// last brush point.
    void Draw(glm::vec3 position);
    /// Destroys every brush point and segment and empties both lists; struck-off positions stay so.
    void Clear();

    static void describe(TypeBuilder<Paint>& t);

protected:
    void onEnable() override;
    void onDisable() override;
    void onStart() override;

private:
    void StartStroke(glm::vec3 position);
    void DrawPoint(glm::vec3 p);
    void DrawLine(const SceneObject& a, const SceneObject& b);
    void CheckComplite(glm::vec3 position);
    std::optional<glm::vec3> pointUnderFinger(glm::vec3 screen) const;
    SceneObject& attachCopy(const SceneObject& templ);

    bool ready_ = false;
    std::size_t strokeStart_ = 0; // index in _paintPoints of the current stroke's first point
};

} // namespace casework
