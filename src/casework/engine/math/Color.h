#pragma once

namespace casework {

/// A linear RGBA colour, each channel nominally in [0, 1] (values outside are kept, not clamped).
/// Default-constructed it is opaque white.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    /// Exact, channel by channel comparison.
    friend bool operator==(const Color&, const Color&) = default;

    /// Opaque white (1, 1, 1, 1).
    static constexpr Color white() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    /// Opaque black (0, 0, 0, 1).
    static constexpr Color black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    /// Fully transparent black (0, 0, 0, 0).
    static constexpr Color clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }
};

} // namespace casework
