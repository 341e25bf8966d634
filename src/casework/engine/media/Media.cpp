// Audio players, animators, line strips and mesh renderers.
#include "casework/engine/core/SceneObject.h"
#include "casework/engine/core/TypeBuilder.h"
#include "casework/engine/core/World.h"
#include "casework/engine/media/Animator.h"
#include "casework/engine/media/AudioPlayer.h"
#include "casework/engine/media/LineStrip.h"

namespace casework {

// Animator parameters and triggers are shown by the inspector by name; they are set by the logic only.
template <>
struct Codec<std::map<std::string, Animator::Value>> {
    // Reports an error and leaves the map untouched, so authored data cannot preset a parameter.
    static void read(const Json&, std::map<std::string, Animator::Value>&, ReadContext& cx) {
        cx.error("animator parameters are runtime state and cannot be authored");
    }
    static Json write(const std::map<std::string, Animator::Value>& v, WriteContext&) {
        Json out = Json::object();
        for (const auto& [name, value] : v)
            out[name] = std::visit(
                [](auto x) -> Json {
                    // The variant's type decides the JSON type: floats go through codec::number,
                    // bools and ints convert directly. The lambda names Json as its return type
                    // because std::visit needs the same type from every alternative.
                    if constexpr (std::is_same_v<decltype(x), float>)
                        return codec::number(x);
                    else
                        return x;
                },
                value);
        return out;
    }
    static Json schema(SchemaContext&) { return {{"type", "object"}}; }
};
// Triggers are written as an array of names, since a trigger has no value beyond being set. Like
// any explicit specialisation, this one must stand before the first code that instantiates Codec
// for the map type.
template <>
struct Codec<std::map<std::string, bool>> {
    static void read(const Json&, std::map<std::string, bool>&, ReadContext& cx) {
        cx.error("animator triggers are runtime state and cannot be authored");
    }
    static Json write(const std::map<std::string, bool>& v, WriteContext&) {
        Json out = Json::array();
        for (const auto& [name, set] : v)
            if (set) out.push_back(name);
        return out;
    }
    static Json schema(SchemaContext&) { return {{"type", "array"}}; }
};

CASEWORK_REGISTER(AudioPlayer)
CASEWORK_REGISTER(Animator)
CASEWORK_REGISTER(LineStrip)
CASEWORK_REGISTER(SkinnedMeshRenderer)

void AudioPlayer::describe(TypeBuilder<AudioPlayer>& t) {
    t.summary("Plays one audio clip at a time, on real time.");
    t.authored("clip", &AudioPlayer::clip, "the clip this player plays")
        .authored("loop", &AudioPlayer::loop, "true: the clip starts again when it ends");
    t.runtime("playing", &AudioPlayer::playing_);
}

// Calling this during playback restarts the clip, as the start time is overwritten. Without a
// playable clip it also ends what was playing; the start time is still stored then, but elapsed()
// ignores it while playing_ is false.
void AudioPlayer::play() {
    playing_ = clip && clip->length > 0.0f;
    startedAt_ = world().realTime();
}

// The end of a clip is noticed on demand, not by an update: a clip of 2.5 s started at real time
// 10 reads as over from 12.5 on. A looping clip ends only through stop(), pause() or another
// play(). `clip` is read without a null test because play() sets playing_ only with a clip, so it
// must stay set during playback.
bool AudioPlayer::isPlaying() const {
    if (playing_ && !loop && elapsed() >= clip->length) playing_ = false; // the inspector shows it too
    return playing_;
}

// Does not test for the end itself: the value can pass the clip's length until isPlaying() clears
// the flag, and for a looping clip it counts on across repeats. After pause() it is 0, as no
// position is kept.
double AudioPlayer::elapsed() const {
    return playing_ ? world().realTime() - startedAt_ : 0.0;
}

void Animator::describe(TypeBuilder<Animator>& t) {
    t.summary("Animation parameters by name.");
    t.runtime("parameters", &Animator::params_).runtime("triggers", &Animator::triggers_);
}

// Replaces the type along with the value: after setInteger("speed", 3) the entry holds an int, and
// getFloat("speed") returns 0 even if a float was stored before.
void Animator::set(const std::string& name, Value value) {
    params_[name] = value;
}

// A missing name and a parameter of another type both read as false. The type test must come
// before std::get, which throws on a mismatch; find() keeps a query from adding an entry.
bool Animator::getBool(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

// No conversion from int or bool takes place; anything but a stored float gives 0.
float Animator::getFloat(const std::string& name) const {
    auto it = params_.find(name);
    return it != params_.end() && std::holds_alternative<float>(it->second) ? std::get<float>(it->second)
                                                                            : 0.0f;
}

void LineStrip::describe(TypeBuilder<LineStrip>& t) {
    t.summary("An authored line through a list of positions.");
    // The points are kept as authored, so code that uses them must check useWorldSpace itself
    // before treating them as world positions.
    t.authored("positions", &LineStrip::positions,
               "the line's points, in the object's local space unless useWorldSpace")
        .authored("useWorldSpace", &LineStrip::useWorldSpace, "true: positions are world coordinates");
}

void SkinnedMeshRenderer::describe(TypeBuilder<SkinnedMeshRenderer>& t) {
    t.summary("The renderer of a skinned character mesh.");
    // Null by default, so readers must allow for a renderer without a material.
    t.authored("material", &SkinnedMeshRenderer::material,
               "the material the mesh is drawn with (skins swap it)");
}

} // namespace casework
