#pragma once

#include "casework/engine/math/Color.h"

#include <vector>

namespace casework {

/// A colour key of a ColorGradient: only the rgb channels of `color` are used.
struct GradientColorKey {
    Color color;
    float time = 0.0f;
};

/// An alpha key of a ColorGradient.
struct GradientAlphaKey {
    float alpha = 1.0f;
    float time = 0.0f;
};

/// An authored colour over a normalised range (usually 0 ... 1), with rgb and alpha keyed separately.
class ColorGradient {
public:
    /// Authored rgb keys, expected in ascending order of time (not sorted by the logic).
    std::vector<GradientColorKey> colorKeys;
    /// Authored alpha keys, expected in ascending order of time (not sorted by the logic).
    std::vector<GradientAlphaKey> alphaKeys;

    /// Colour at `t`. The rgb channels come from `colorKeys` and alpha from `alphaKeys`, each interpolated
    /// linearly between the two keys around `t` and held at the first / last key's value before / after
    /// the key range (and for a NaN `t`, at the first key). Without colour keys rgb is white (1, 1, 1);
    /// without alpha keys alpha is 1. Two keys at the same time make a hard step there.
    Color evaluate(float t) const;
};

} // namespace casework
