#include "casework/engine/math/ColorGradient.h"

#include <cstddef>

namespace casework {

namespace {

struct Rgb {
    float r, g, b;
};

Rgb lerp(const Rgb& from, const Rgb& to, float s) {
    return {from.r + (to.r - from.r) * s, from.g + (to.g - from.g) * s, from.b + (to.b - from.b) * s};
}

float lerp(float from, float to, float s) {
    return from + (to - from) * s;
}

Rgb channelsOf(const GradientColorKey& key) {
    return {key.color.r, key.color.g, key.color.b};
}

float channelsOf(const GradientAlphaKey& key) {
    return key.alpha;
}

// Piecewise-linear value of keys (each with a `time`) at t, held constant outside the key range.
template <typename Key>
auto sample(const std::vector<Key>& keys, float t) {
    if (!(t > keys.front().time)) return channelsOf(keys.front());
    if (t >= keys.back().time) return channelsOf(keys.back());
    // As in Curve: the segment found always has t0 <= t < t1, hence a positive duration.
    std::size_t next = 1;
    while (next + 1 < keys.size() && !(t < keys[next].time))
        ++next;
    const Key& k0 = keys[next - 1];
    const Key& k1 = keys[next];
    const float s = (t - k0.time) / (k1.time - k0.time);
    return lerp(channelsOf(k0), channelsOf(k1), s);
}

} // namespace

Color ColorGradient::evaluate(float t) const {
    Color result = Color::white();
    if (!colorKeys.empty()) {
        const Rgb rgb = sample(colorKeys, t);
        result.r = rgb.r;
        result.g = rgb.g;
        result.b = rgb.b;
    }
    if (!alphaKeys.empty()) result.a = sample(alphaKeys, t);
    return result;
}

} // namespace casework
