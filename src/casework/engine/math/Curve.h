#pragma once

#include <vector>

namespace casework {

/// One key of a Curve: a value at a time, with the slopes (value units per time unit) by which the curve
/// arrives at the key (`inTangent`) and leaves it (`outTangent`).
struct CurveKey {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

/// An authored float curve: a cubic Hermite spline through its keys.
class Curve {
public:
    /// Authored keys, filled by the loader and expected in ascending order of time (the logic does not sort
    /// them; unsorted keys give some value from the keys without failing).
    std::vector<CurveKey> keys;

    /// Number of keys.
    int keyCount() const;

    /// Time of key `i`; 0 when `i` is not a key index.
    float keyTime(int i) const;

    /// Value of key `i`; 0 when `i` is not a key index.
    float keyValue(int i) const;

    /// Value of the curve at time `t`:
    /// - no keys: 0; one key: its value at every time;
    /// - at or before the first key's time (and for a NaN `t`): the first value; at or after the last key's
    ///   time: the last value;
    /// - between keys k0 and k1, with s = (t - t0) / (t1 - t0) and dt = t1 - t0, the cubic Hermite
    ///   h00(s) v0 + h10(s) dt out0 + h01(s) v1 + h11(s) dt in1, so tangents are slopes per unit of time;
    /// - a segment with an infinite or NaN tangent at either end holds v0 until k1 (a stepped segment).
    float evaluate(float t) const;
};

} // namespace casework
