#include "casework/engine/math/Curve.h"

#include <cmath>
#include <cstddef>

namespace casework {

int Curve::keyCount() const {
    return static_cast<int>(keys.size());
}

float Curve::keyTime(int i) const {
    if (i < 0 || i >= keyCount()) return 0.0f;
    return keys[static_cast<std::size_t>(i)].time;
}

float Curve::keyValue(int i) const {
    if (i < 0 || i >= keyCount()) return 0.0f;
    return keys[static_cast<std::size_t>(i)].value;
}

float Curve::evaluate(float t) const {
    if (keys.empty()) return 0.0f;
    if (!(t > keys.front().time)) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;

    // The first key after t closes the segment. Its predecessor starts at or before t, so the segment has
    // a positive duration even for unsorted keys; the bound only matters for a NaN key time.
    std::size_t next = 1;
    while (next + 1 < keys.size() && !(t < keys[next].time))
        ++next;
    const CurveKey& k0 = keys[next - 1];
    const CurveKey& k1 = keys[next];
    if (!std::isfinite(k0.outTangent) || !std::isfinite(k1.inTangent)) return k0.value;

    const float dt = k1.time - k0.time;
    const float s = (t - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

} // namespace casework
