#include "tool/view/FrameState.h"

#include "casework/engine/camera/Camera.h"
#include "casework/engine/camera/Collider.h"
#include "casework/engine/core/Asset.h"
#include "casework/engine/core/Component.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/World.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/media/LineStrip.h"
#include "casework/engine/ui/UiButton.h"
#include "casework/engine/ui/UiImage.h"
#include "casework/engine/ui/UiRect.h"
#include "casework/engine/ui/UiSlider.h"
#include "casework/engine/ui/UiText.h"
#include "casework/scenario/EventsSystem.h"
#include "casework/staging/MoveManager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace casework {
namespace {

// Two decimals are finer than a pixel of any screen the page scales to, and keep the payload small.
double rounded(double v) {
    // Rounds half away from zero: 12.3456 becomes 1234.56, then 1235, then 12.35. Angles and
    // countdowns pass through here as well as coordinates.
    return std::round(v * 100.0) / 100.0;
}

std::string hexColour(const Color& c) {
    // Clamping comes before scaling, because each channel must fit two hex digits: an unclamped
    // 2.0 would give 510 and print as 1fe. A channel of 0.5 becomes 127.5, is rounded to 128 and
    // prints as 80.
    auto byte = [](float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", byte(c.r), byte(c.g), byte(c.b), byte(c.a));
}

// Projects world points through one camera onto the screen, exactly as Camera::worldToScreenPoint does
// (every camera sees the whole screen; a ray from a screen point through the same camera comes back to
// it), except that a point behind the near plane is null.
class Projection {
public:
    explicit Projection(const Camera& camera)
        : screen_(camera.world().screenSize()), camera_(&camera), position_(camera.object().position()),
          rotation_(camera.object().rotation()), inverse_(glm::inverse(rotation_)),
          halfHeight_(std::tan(camera.fieldOfView * 0.5f * 0.017453292f)), aspect_(camera.aspect()) {}
    /// Null for a point behind the near plane.
    Json point(glm::vec3 world) const {
        const glm::vec3 p = inverse_ * (world - position_);
        if (p.z < camera_->nearClip) return nullptr;
        const double nx = p.x / p.z / (halfHeight_ * aspect_), ny = p.y / p.z / halfHeight_;
        return Json::array({rounded((nx + 1.0) * 0.5 * screen_.x), rounded((ny + 1.0) * 0.5 * screen_.y)});
    }
    /// The camera's right and up axes in the world: a picture facing the camera spans them.
    glm::vec3 right() const { return rotation_ * glm::vec3(1.0f, 0.0f, 0.0f); }
    glm::vec3 up() const { return rotation_ * glm::vec3(0.0f, 1.0f, 0.0f); }

private:
    glm::ivec2 screen_;
    const Camera* camera_;
    glm::vec3 position_;
    glm::quat rotation_, inverse_;
    float halfHeight_, aspect_;
};

// The cameras that see the world, in hierarchy order (the order the engine breaks ties between cameras
// in): the enabled ones on active objects.
std::vector<const Camera*> liveCameras(const World& world) {
    std::vector<const Camera*> cameras;
    for (const Component* c : world.liveComponents<Camera>())
        if (const auto* camera = static_cast<const Camera*>(c); camera->enabled) cameras.push_back(camera);
    std::sort(cameras.begin(), cameras.end(),
              [](const Camera* a, const Camera* b) { return a->object().precedes(b->object()); });
    return cameras;
}

// The rectangle a UI node fills: its own, else its nearest ancestor's (a label inside a button), else none.
const UiRect* rectOf(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (const auto* rect = p->get<UiRect>()) return rect;
    return nullptr;
}

std::optional<Json> uiEntry(const SceneObject& o, glm::ivec2 screen, glm::vec2 shift) {
    const UiRect* rect = rectOf(o);
    if (!rect) return std::nullopt;
    const auto* image = o.get<UiImage>();
    const auto* text = o.get<UiText>();
    const auto* button = o.get<UiButton>();
    const auto* slider = o.get<UiSlider>();
    const glm::vec3 p = o.position();
    const glm::vec3 s = o.lossyScale();
    Json e = {{"path", addressOf(o)},
              {"name", o.name()},
              {"x", rounded(screen.x * 0.5 + p.x + shift.x)},
              {"y", rounded(screen.y * 0.5 + p.y + shift.y)},
              {"w", rounded(rect->size.x * std::abs(s.x))},
              {"h", rounded(rect->size.y * std::abs(s.y))},
              {"angle", rounded(math::eulerAngles(o.rotation()).z)}};
    // A bare layout node shows nothing in the game; the page outlines its own rectangle on request.
    if (!image && !text && !button && !slider) {
        if (o.get<UiRect>() != rect) return std::nullopt;
        e["hidden"] = true;
        return e;
    }
    if (image) {
        Json img = {{"color", hexColour(image->color)}};
        if (image->sprite) {
            img["sprite"] = image->sprite->name;
            if (!image->sprite->image.empty()) img["src"] = "/game/" + image->sprite->image;
        }
        e["image"] = std::move(img);
    }
    if (text) {
        e["text"] = text->textUtf8();
        // A UiText has no colour of its own: the page writes dark on a light picture, light on a dark one,
        // and dark on a button that has no picture (the page draws those light).
        for (const SceneObject* up = &o; up; up = up->parent()) {
            if (const auto* under = up->get<UiImage>()) {
                e["backdrop"] = hexColour(under->color);
                break;
            }
            if (up->get<UiButton>()) {
                e["backdrop"] = "button";
                break;
            }
        }
        if (!o.get<UiRect>()) e["fit"] = false; // a label sized by its parent: one line centred on its place
    }
    if (button) e["button"] = button->interactable;
    if (slider)
        e["slider"] = {{"value", slider->value()}, {"min", slider->minValue()}, {"max", slider->maxValue()}};
    return e;
}

// Half the width and height of the picture a mesh renderer is drawn as: its box collider's, else half a
// world unit, times the object's scale.
glm::vec2 pictureHalfSize(const SceneObject& o) {
    const glm::vec3 s = o.lossyScale();
    const glm::vec3 size = o.get<BoxCollider>() ? o.get<BoxCollider>()->size : glm::vec3(1.0f);
    return {size.x * std::abs(s.x) * 0.5f, size.y * std::abs(s.y) * 0.5f};
}

// What the engine has no renderer for (colliders, the way still to walk) is marked "hidden": the page draws
// it as an outline only when asked to show hidden things.
void addWorldEntries(const SceneObject& o, const Projection& camera, int cameraIndex, Json& out) {
    const std::string path = addressOf(o);
    auto add = [&](const char* kind, Json points, bool hidden) {
        Json e = {{"path", path},
                  {"name", o.name()},
                  {"camera", cameraIndex},
                  {"kind", kind},
                  {"points", std::move(points)}};
        if (hidden) e["hidden"] = true;
        out.push_back(std::move(e));
        return &out.back();
    };
    if (const auto* box = o.get<BoxCollider>(); box && box->enabled) {
        Json points = Json::array();
        for (int i = 0; i < 8; ++i) {
            const glm::vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
            points.push_back(camera.point(o.transformPoint(box->center + corner * box->size)));
        }
        add("box", std::move(points), true);
    }
    if (const auto* sphere = o.get<SphereCollider>(); sphere && sphere->enabled) {
        const glm::vec3 s = o.lossyScale();
        const float r = sphere->radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        const glm::vec3 c = o.transformPoint(sphere->center);
        add("sphere",
            Json::array({camera.point(c), camera.point(c + glm::vec3(r, 0, 0)),
                         camera.point(c + glm::vec3(0, r, 0))}),
            true);
    }
    if (const auto* line = o.get<LineStrip>()) {
        Json points = Json::array();
        for (const glm::vec3& v : line->positions)
            points.push_back(camera.point(line->useWorldSpace ? v : o.transformPoint(v)));
        add("line", std::move(points), false);
    }
    if (const auto* mover = o.get<MoveManager>(); mover && mover->CurretPath) {
        // The way still to walk: from the character through the waypoints it has not reached yet.
        Json points = Json::array({camera.point(o.position())});
        const auto& waypoints = mover->CurretPath->Points;
        for (std::size_t i = static_cast<std::size_t>(std::max(0, mover->IndexPoint)); i < waypoints.size();
             ++i)
            if (waypoints[i].Transform) points.push_back(camera.point(waypoints[i].Transform->position()));
        add("route", std::move(points), true);
    }
    const auto* mesh = o.get<SkinnedMeshRenderer>();
    if (mesh && mesh->material && !mesh->material->image.empty()) {
        // A picture facing the camera: its centre, then the middles of its right and top edges.
        const glm::vec3 c = o.position();
        const glm::vec2 half = pictureHalfSize(o);
        Json* e = add("sprite",
                      Json::array({camera.point(c), camera.point(c + camera.right() * half.x),
                                   camera.point(c + camera.up() * half.y)}),
                      false);
        (*e)["src"] = "/game/" + mesh->material->image;
        return;
    }
    if (mesh || o.get<MoveManager>()) add("marker", Json::array({camera.point(o.position())}), false);
}

// "entry" and "step" stay null while the runner has no current event, and "step" alone stays null
// when the event has no target present.
Json runnerEntry(const EventsSystem& runner) {
    Json e = {{"path", addressOf(runner.object())},
              {"scenario", runner.ScenarioIndex},
              {"entry", nullptr},
              {"step", nullptr},
              {"countdown", rounded(runner.CurretDelay)},
              {"counting", !runner.EndTimer}};
    if (const EventsSystem::EventSettings* current = runner.CurretEvent) {
        e["entry"] = current->id;
        if (current->Event.present())
            e["step"] = addressOf(current->Event->object()) + "#" + current->Event->type().name;
    }
    return e;
}

// Copies that a game makes under one parent (a dialogue's answer buttons, an identikit's cells) keep their
// template's place (the engine lays nothing out), and drawn there they would hide one another. So active
// siblings with a UiRect of at least kMinSide on both sides that share one place, at least two of them
// with one name (copies of one template), are drawn as a layout would show them: in rows that fit the
// parent's width (the screen's when it has no UiRect), in sibling order, the grid centred on the parent.
// Authored siblings placed on one another (a judging line on its panel) and small copies meant to touch
// (the points of a pulse trace) stay where they are. Only the picture moves: a press still clicks the
// object by its path. Returns each child's shift.
std::vector<glm::vec2> layoutShifts(const SceneObject& parent) {
    constexpr float kGap = 20.0f, kMinSide = 32.0f;
    const auto& children = parent.children();
    std::vector<glm::vec2> shifts(children.size(), glm::vec2(0.0f));
    auto sizeOf = [&](std::size_t k) {
        const glm::vec3 s = children[k]->lossyScale();
        const glm::vec2 size = children[k]->get<UiRect>()->size;
        return glm::vec2(size.x * std::abs(s.x), size.y * std::abs(s.y));
    };
    std::vector<bool> done(children.size(), false);
    auto laidOut = [&](std::size_t i) {
        if (done[i] || !children[i]->activeInHierarchy() || !children[i]->get<UiRect>()) return false;
        const glm::vec2 size = sizeOf(i);
        return size.x >= kMinSide && size.y >= kMinSide;
    };
    const UiRect* frame = parent.get<UiRect>();
    const float width = frame ? frame->size.x * std::abs(parent.lossyScale().x)
                              : static_cast<float>(parent.world().screenSize().x);
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!laidOut(i)) continue;
        const glm::vec3 spot = children[i]->position();
        std::vector<std::size_t> group;
        for (std::size_t j = i; j < children.size(); ++j)
            if (laidOut(j) && glm::length(children[j]->position() - spot) < 0.5f) group.push_back(j);
        const bool copies = std::any_of(group.begin(), group.end(), [&](std::size_t a) {
            return std::count_if(group.begin(), group.end(), [&](std::size_t b) {
                       return children[b]->name() == children[a]->name();
                   }) > 1;
        });
        if (!copies) continue;
        // Cells as large as the group's largest, as many to a row as fit.
        glm::vec2 cell(0.0f);
        for (std::size_t k : group)
            cell = glm::max(cell, sizeOf(k));
        const std::size_t columns = std::clamp<std::size_t>(
            static_cast<std::size_t>((width + kGap) / (cell.x + kGap)), 1, group.size());
        const std::size_t rows = (group.size() + columns - 1) / columns;
        const glm::vec2 centre = frame ? glm::vec2(parent.position()) : glm::vec2(spot);
        for (std::size_t n = 0; n < group.size(); ++n) {
            const std::size_t row = n / columns, column = n % columns;
            const std::size_t inRow = std::min(columns, group.size() - row * columns);
            const float x =
                (static_cast<float>(column) - (static_cast<float>(inRow) - 1.0f) * 0.5f) * (cell.x + kGap);
            const float y =
                ((static_cast<float>(rows) - 1.0f) * 0.5f - static_cast<float>(row)) * (cell.y + kGap);
            shifts[group[n]] = centre + glm::vec2(x, y) - glm::vec2(spot);
            done[group[n]] = true;
        }
    }
    return shifts;
}

struct Walk {
    const World& world;
    const FrameStateRequest& request;
    std::vector<Projection> cameras;
    Json ui = Json::array(), worldItems = Json::array(), runners = Json::array(), tree = Json::array();

    void visit(const SceneObject& o, int depth, glm::vec2 shift) {
        if (o.isTemplate()) return;
        if (request.tree) {
            Json types = Json::array();
            for (const auto& c : o.components())
                types.push_back(c->type().name);
            tree.push_back({{"path", addressOf(o)},
                            {"name", o.name()},
                            {"depth", depth},
                            {"active", o.activeInHierarchy()},
                            {"types", std::move(types)}});
        }
        if (o.activeInHierarchy()) {
            if (std::optional<Json> e = uiEntry(o, world.screenSize(), shift)) ui.push_back(std::move(*e));
            for (std::size_t i = 0; i < cameras.size(); ++i)
                addWorldEntries(o, cameras[i], static_cast<int>(i), worldItems);
            for (const EventsSystem* r : o.getAll<EventsSystem>())
                runners.push_back(runnerEntry(*r));
        } else if (!request.tree) {
            return; // nothing below an inactive object is drawn
        }
        const std::vector<glm::vec2> shifts = layoutShifts(o);
        for (std::size_t i = 0; i < o.children().size(); ++i)
            visit(*o.children()[i], depth + 1, shift + shifts[i]);
    }
};

} // namespace

// Builds the path from the root by recursion, one name per level. An index is added only where
// siblings share a name: a lone Button gives Panel/Button, two give Panel/Button[0] and
// Panel/Button[1]. Adding or removing a sibling of the same name can thus change an object's
// address.
std::string addressOf(const SceneObject& object) {
    const std::vector<Ref<SceneObject>>* siblings = nullptr;
    std::string prefix;
    if (const SceneObject* parent = object.parent()) {
        prefix = addressOf(*parent) + "/";
        siblings = &parent->children();
    }
    int same = 0, index = 0;
    // Counts the siblings of the same name, whether active or not, and notes how many came before
    // this object. The object itself is recognised by its memory address, as the names are equal.
    auto count = [&](const SceneObject& s) {
        if (s.name() != object.name()) return;
        if (&s == &object) index = same;
        ++same;
    };
    if (siblings)
        for (const auto& s : *siblings)
            count(*s);
    else
        for (const SceneObject* s : object.world().roots())
            count(*s);
    return same > 1 ? fmt::format("{}{}[{}]", prefix, object.name(), index) : prefix + object.name();
}

Json frameState(const World& world, const FrameStateRequest& request) {
    const std::vector<const Camera*> live = liveCameras(world);
    Walk walk{world, request, {}};
    Json cameras = Json::array();
    for (const Camera* camera : live) {
        walk.cameras.emplace_back(*camera);
        cameras.push_back({{"path", addressOf(camera->object())}, {"main", camera == world.mainCamera()}});
    }
    for (const SceneObject* root : world.roots())
        walk.visit(*root, 0, glm::vec2(0.0f));
    Json state = {{"frame", world.frameCount()},
                  {"time", world.time()},
                  {"real", world.realTime()},
                  {"scene", world.activeSceneName()},
                  {"screen", Json::array({world.screenSize().x, world.screenSize().y})},
                  {"cameras", std::move(cameras)},
                  {"ui", std::move(walk.ui)},
                  {"world", std::move(walk.worldItems)},
                  {"runners", std::move(walk.runners)}};
    if (request.tree) state["tree"] = std::move(walk.tree);
    return state;
}

} // namespace casework
