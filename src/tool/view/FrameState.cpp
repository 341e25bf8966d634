/*
 * Describes one moment of a World as a JSON document from which a page can draw it, without
 * changing the world. A single depth-first walk from the roots collects interface elements,
 * outlines of things in the scene, scenario runners and, on request, the whole object tree.
 * Interface positions are measured from the middle of the screen, while scene points go through
 * the main camera, whose pose is read once before the walk. Entries name their object by the path
 * from addressOf(), so a reader can refer back to it. Shifts for buttons that overlap are worked
 * out at each parent and handed down to everything below.
 */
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

// Projects world points through the main camera onto the screen (the inverse of its screenPointToRay).
class Projection {
public:
    // Copies the camera's pose, so an instance is good for one frame only. Without a main camera
    // the other members keep their defaults, and point() must not be called, since it reads the
    // camera; callers ask available() first.
    explicit Projection(const World& world) : screen_(world.screenSize()), camera_(world.mainCamera()) {
        if (!camera_) return;
        position_ = camera_->object().position();
        inverse_ = glm::inverse(camera_->object().rotation());
        // The tangent of half the vertical field of view is how far the view reaches up from its
        // axis at depth 1. A fieldOfView of 90 gives tan(0.785), about 1.
        halfHeight_ = std::tan(camera_->fieldOfView * 0.5f * 0.017453292f);
        aspect_ = camera_->aspect();
    }
    bool available() const { return camera_ != nullptr; }
    /// Null for a point behind the near plane.
    Json point(glm::vec3 world) const {
        // Moves the point into the camera's own axes: first relative to its position, then turned
        // back by its rotation, so that z is the depth along the view.
        const glm::vec3 p = inverse_ * (world - position_);
        if (p.z < camera_->nearClip) return nullptr;
        // Dividing by depth gives perspective; both values run from -1 to 1 across the visible
        // area. Points beyond the sides are not clipped and get coordinates outside the screen. On
        // a screen 1920 wide, nx = 0.5 lands at 1.5 * 0.5 * 1920 = 1440.
        const double nx = p.x / p.z / (halfHeight_ * aspect_), ny = p.y / p.z / halfHeight_;
        return Json::array({rounded((nx + 1.0) * 0.5 * screen_.x), rounded((ny + 1.0) * 0.5 * screen_.y)});
    }

private:
    glm::ivec2 screen_;
    const Camera* camera_;
    glm::vec3 position_{0.0f};
    glm::quat inverse_{1.0f, 0.0f, 0.0f, 0.0f};
    float halfHeight_ = 1.0f, aspect_ = 1.0f;
};

// The rectangle a UI node fills: its own, else its nearest ancestor's (a label inside a button), else none.
const UiRect* rectOf(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent())
        if (const auto* rect = p->get<UiRect>()) return rect;
    return nullptr;
}

// Describes one interface node, or gives nothing when it has no rectangle to fill or nothing to
// show. x and y are the centre of the rectangle, and shiftY is the sum of the stacking shifts of
// the node and its ancestors.
std::optional<Json> uiEntry(const SceneObject& o, glm::ivec2 screen, float shiftY) {
    const UiRect* rect = rectOf(o);
    if (!rect) return std::nullopt;
    const auto* image = o.get<UiImage>();
    const auto* text = o.get<UiText>();
    const auto* button = o.get<UiButton>();
    const auto* slider = o.get<UiSlider>();
    if (!image && !text && !button && !slider) return std::nullopt; // a bare layout node shows nothing
    const glm::vec3 p = o.position();
    const glm::vec3 s = o.lossyScale();
    // An object at 0, 0 lies in the middle of the screen: with a width of 1920, an x of -100
    // becomes 860. Sizes take the absolute scale, so a mirrored node 200 wide at scale -0.5 is 100
    // wide and not negative.
    Json e = {{"path", addressOf(o)},
              {"x", rounded(screen.x * 0.5 + p.x)},
              {"y", rounded(screen.y * 0.5 + p.y + shiftY)},
              {"w", rounded(rect->size.x * std::abs(s.x))},
              {"h", rounded(rect->size.y * std::abs(s.y))},
              {"angle", rounded(math::eulerAngles(o.rotation()).z)}};
    if (image) {
        Json img = {{"color", hexColour(image->color)}};
        // A sprite without an image file still gives its name but no "src", so a reader cannot
        // count on having a picture to load.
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
            // The search starts at the node itself and ends at the nearest match. A picture is
            // tested before a button, so a button with a picture reports the picture's colour.
            // With neither found the key is left out.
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
    // The presence of the key marks a button; its value tells whether it can be pressed, so false
    // still means a button.
    if (button) e["button"] = button->interactable;
    if (slider)
        e["slider"] = {{"value", slider->value()}, {"min", slider->minValue()}, {"max", slider->maxValue()}};
    return e;
}

// Adds zero or more entries for one object, as the kinds do not exclude each other. It needs a
// camera, which the caller checks. A point too close or behind the camera appears as null in its
// place, so the positions in each list keep their meaning.
void addWorldEntries(const SceneObject& o, const Projection& camera, Json& out) {
    const std::string path = addressOf(o);
    if (const auto* box = o.get<BoxCollider>(); box && box->enabled) {
        Json points = Json::array();
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the side on x, y and z: i = 5 has bits 0 and 2 set
            // and gives (+0.5, -0.5, +0.5). The order is therefore fixed, and two corners share an
            // edge when their indexes differ in one bit.
            const glm::vec3 corner{i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f};
            points.push_back(camera.point(o.transformPoint(box->center + corner * box->size)));
        }
        out.push_back({{"path", path}, {"kind", "box"}, {"points", std::move(points)}});
    }
    if (const auto* sphere = o.get<SphereCollider>(); sphere && sphere->enabled) {
        const glm::vec3 s = o.lossyScale();
        // The largest absolute scale sets the radius, so the shape stays a sphere under uneven
        // scaling: radius 0.5 at scale (1, -3, 2) gives 1.5.
        const float r = sphere->radius * std::max({std::abs(s.x), std::abs(s.y), std::abs(s.z)});
        const glm::vec3 c = o.transformPoint(sphere->center);
        // The centre and two points on the surface, along the world's x and y axes. Two are needed
        // because a camera looking along one of these axes sees that point almost on the centre.
        out.push_back({{"path", path},
                       {"kind", "sphere"},
                       {"points", Json::array({camera.point(c), camera.point(c + glm::vec3(r, 0, 0)),
                                               camera.point(c + glm::vec3(0, r, 0))})}});
    }
    if (const auto* line = o.get<LineStrip>()) {
        Json points = Json::array();
        for (const glm::vec3& v : line->positions)
            points.push_back(camera.point(line->useWorldSpace ? v : o.transformPoint(v)));
        out.push_back({{"path", path}, {"kind", "line"}, {"points", std::move(points)}});
    }
    if (const auto* mover = o.get<MoveManager>(); mover && mover->CurretPath) {
        // The way still to walk: from the character through the waypoints it has not reached yet.
        Json points = Json::array({camera.point(o.position())});
        const auto& waypoints = mover->CurretPath->Points;
        // A negative index is raised to 0 before the cast, which would otherwise turn it into a
        // huge number and skip the whole route. An index past the end leaves only the character's
        // own position.
        for (std::size_t i = static_cast<std::size_t>(std::max(0, mover->IndexPoint)); i < waypoints.size();
             ++i)
            if (waypoints[i].Transform) points.push_back(camera.point(waypoints[i].Transform->position()));
        out.push_back({{"path", path}, {"kind", "route"}, {"points", std::move(points)}});
    }
    // Comes in addition to a route, so an object with a MoveManager has a marker even while it
    // stands still.
    if (o.get<MoveManager>() || o.get<SkinnedMeshRenderer>())
        out.push_back(
            {{"path", path}, {"kind", "marker"}, {"points", Json::array({camera.point(o.position())})}});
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

// Answer buttons copied under a panel keep their template's place (the engine lays nothing out), and drawn
// there they would hide one another. So active siblings with a UiRect that share one place are drawn
// stacked, in sibling order, centred on their parent, as a vertical layout would place them. Only the
// picture moves: a press still clicks the object by its path. Returns each child's vertical shift.
std::vector<float> stackShifts(const SceneObject& parent) {
    constexpr float kGap = 20.0f;
    const auto& children = parent.children();
    std::vector<float> shifts(children.size(), 0.0f);
    std::vector<bool> done(children.size(), false);
    // Leaves out inactive children, those without a rectangle of their own, and those already
    // placed in an earlier group.
    auto stacked = [&](std::size_t i) {
        return !done[i] && children[i]->activeInHierarchy() && children[i]->get<UiRect>();
    };
    for (std::size_t i = 0; i < children.size(); ++i) {
        if (!stacked(i)) continue;
        const glm::vec3 spot = children[i]->position();
        std::vector<std::size_t> group;
        // Every candidate is compared with the first member's place, not with its neighbour's, so
        // a row of slightly offset children does not chain into one group. The first member always
        // matches itself.
        for (std::size_t j = i; j < children.size(); ++j)
            if (stacked(j) && glm::length(children[j]->position() - spot) < 0.5f) group.push_back(j);
        // A child that shares its place with no other keeps a shift of 0.
        if (group.size() < 2) continue;
        auto height = [&](std::size_t k) {
            return children[k]->get<UiRect>()->size.y * std::abs(children[k]->lossyScale().y);
        };
        float total = kGap * static_cast<float>(group.size() - 1);
        for (std::size_t k : group)
            total += height(k);
        // The upper edge of the stack. Two buttons 60 high at 0 under a parent at 0 need 60 + 60 +
        // 20 = 140, so it starts at 70; the shifts are 70 - 30 = 40 and, after moving down by 80,
        // -10 - 30 = -40.
        float top = (parent.get<UiRect>() ? parent.position().y : spot.y) + total * 0.5f;
        for (std::size_t k : group) {
            shifts[k] = top - height(k) * 0.5f - spot.y;
            top -= height(k) + kGap;
            done[k] = true;
        }
    }
    return shifts;
}

// Carries what the recursion shares: the inputs and the four lists it fills. The first three
// members are set by position in frameState(), so their order matters. The world and the request
// are held by reference and must outlive the walk.
struct Walk {
    const World& world;
    const FrameStateRequest& request;
    Projection camera;
    Json ui = Json::array(), worldItems = Json::array(), runners = Json::array(), tree = Json::array();

    void visit(const SceneObject& o, int depth, float shiftY) {
        // Ends the branch here: a template and everything below it appear in no list, not even in
        // the tree.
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
            if (std::optional<Json> e = uiEntry(o, world.screenSize(), shiftY)) ui.push_back(std::move(*e));
            // Without a main camera nothing can be projected, so the world list stays empty while
            // the interface is still reported.
            if (camera.available()) addWorldEntries(o, camera, worldItems);
            for (const EventsSystem* r : o.getAll<EventsSystem>())
                runners.push_back(runnerEntry(*r));
        } else if (!request.tree) {
            // When the tree is wanted the walk goes on instead, and the objects below add only
            // their tree rows, since they are inactive in the hierarchy too.
            return; // nothing below an inactive object is drawn
        }
        // Has one value for each child, at the same index. Adding it to the shift handed down
        // moves a whole branch: the label of a button raised by 40 is raised by 40 as well.
        const std::vector<float> shifts = stackShifts(o);
        for (std::size_t i = 0; i < o.children().size(); ++i)
            visit(*o.children()[i], depth + 1, shiftY + shifts[i]);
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

// The "ui", "world" and "runners" lists are present even when empty, whereas "tree" is there only
// when it was requested.
Json frameState(const World& world, const FrameStateRequest& request) {
    // The projection is made once here and serves every object of the walk.
    Walk walk{world, request, Projection(world)};
    for (const SceneObject* root : world.roots())
        walk.visit(*root, 0, 0.0f);
    // The lists are moved out of the walk, which must not visit anything afterwards.
    Json state = {{"frame", world.frameCount()},
                  {"time", world.time()},
                  {"real", world.realTime()},
                  {"scene", world.activeSceneName()},
                  {"screen", Json::array({world.screenSize().x, world.screenSize().y})},
                  {"ui", std::move(walk.ui)},
                  {"world", std::move(walk.worldItems)},
                  {"runners", std::move(walk.runners)}};
    if (request.tree) state["tree"] = std::move(walk.tree);
    return state;
}

} // namespace casework
