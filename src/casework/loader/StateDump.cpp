#include "casework/loader/StateDump.h"

#include "casework/engine/core/Component.h"
#include "casework/engine/core/FieldCodec.h"
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/StaticInspector.h"
#include "casework/engine/math/MathUtil.h"
#include "casework/engine/media/Animator.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/engine/ui/UiButton.h"

namespace casework {
namespace {

Json vec(glm::vec3 v) {
    return Json::array({codec::number(v.x), codec::number(v.y), codec::number(v.z)});
}

class PathWriter : public WriteContext {
public:
    Json reference(const RefBase& ref) override { return StaticInspector::reference(ref); }
};

// Engine state that is not a registered field.
void addEngineState(const Component& c, Json& out) {
    if (c.is<UiButton>()) {
        const auto* b = static_cast<const UiButton*>(&c);
        out["authoredListeners"] = b->onClick.size();
        out["addedListeners"] = b->listenerCount();
    } else if (c.is<AudioPlayer>()) {
        out["isPlaying"] = static_cast<const AudioPlayer*>(&c)->isPlaying();
    } else if (c.is<Animator>()) {
        const auto* an = static_cast<const Animator*>(&c);
        Json params = Json::object();
        for (const auto& [name, value] : an->parameters())
            params[name] = std::visit(
                [](auto v) -> Json {
                    if constexpr (std::is_same_v<decltype(v), float>)
                        return codec::number(v);
                    else
                        return v;
                },
                value);
        Json triggers = Json::array();
        for (const auto& [name, set] : an->triggers())
            if (set) triggers.push_back(name);
        out["parameters"] = params;
        out["triggers"] = triggers;
    }
}

} // namespace

Json dumpObject(const SceneObject& o) {
    PathWriter writer;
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
        Json fields = Json::object();
        c->type().forEachField([&](const FieldInfo& f) { fields[f.name] = f.write(c.get(), writer); });
        Json entry = {{"type", c->type().name}, {"fields", fields}};
        addEngineState(*c, entry);
        components.push_back(std::move(entry));
    }
    record["components"] = std::move(components);
    return record;
}

std::vector<Json> dumpObjects(const SceneObject& object, bool subtree) {
    std::vector<Json> out{dumpObject(object)};
    if (!subtree) return out;
    for (const auto& child : object.children()) {
        std::vector<Json> below = dumpObjects(*child, true);
        out.insert(out.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    }
    return out;
}

} // namespace casework
