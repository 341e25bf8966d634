/*
 * Turns scene objects into JSON records: identity, activity and transform first, then the type
 * name and registered fields of each component. dumpObject builds one record, and dumpObjects
 * repeats it down the tree. Numbers of the transform go through codec::number, and PathWriter
 * supplies the form of references while fields are written.
 */
#include "casework/loader/StateDump.h"

#include "casework/engine/core/Component.h"
#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/StaticInspector.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/media/AudioPlayer.h"

namespace casework {
namespace {

Json vec(glm::vec3 v) {
    return Json::array({codec::number(v.x), codec::number(v.y), codec::number(v.z)});
}

class PathWriter : public WriteContext {
public:
    Json reference(const RefBase& ref) override { return StaticInspector::reference(ref); }
};

// An audio player notices that its clip is over when asked; asking first brings its "playing" field up to
// date before the field is written.
void settle(const Component& c) {
    // The answer is dropped, as the call is made for its effect on the player. The is test makes
    // the static_cast valid.
    if (c.is<AudioPlayer>()) static_cast<const AudioPlayer&>(c).isPlaying();
}

} // namespace

Json dumpObject(const SceneObject& o) {
    PathWriter writer;
    // One local rotation gives both "rotation" (x, y, z, w) and "euler". Like "scale", they are
    // local values although their names do not say so.
    const glm::quat q = o.localRotation();
    Json record = {{"path", StaticInspector::pathOf(o)},
                   {"name", o.name()},
                   {"activeSelf", o.activeSelf()},
                   {"activeInHierarchy", o.activeInHierarchy()},
                   {"destroyed", o.destroyed()},
                   {"layer", o.layer()},
                   {"tag", o.tag()},
                   {"siblingIndex", o.siblingIndex()},
                   {"localPosition", vec(o.localPosition())},
                   {"position", vec(o.position())},
                   {"rotation", Json::array({codec::number(q.x), codec::number(q.y), codec::number(q.z),
                                             codec::number(q.w)})},
                   {"euler", vec(math::eulerAngles(q))},
                   {"scale", vec(o.localScale())}};
    Json components = Json::array();
    for (const auto& c : o.components()) {
        settle(*c);
        // Starts as an object so that a component without registered fields shows {} and not null.
        Json fields = Json::object();
        c->type().forEachField([&](const FieldInfo& f) { fields[f.name] = f.write(c.get(), writer); });
        components.push_back({{"type", c->type().name}, {"fields", fields}});
    }
    record["components"] = std::move(components);
    return record;
}

// A parent comes before its children: for A with children B and D, and C below B, the result is A,
// B, C, D.
std::vector<Json> dumpObjects(const SceneObject& object, bool subtree) {
    std::vector<Json> out{dumpObject(object)};
    if (!subtree) return out;
    for (const auto& child : object.children()) {
        std::vector<Json> below = dumpObjects(*child, true);
        // Records are moved, since each level hands its whole subtree up and would otherwise copy
        // it again.
        out.insert(out.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    }
    return out;
}

} // namespace casework
