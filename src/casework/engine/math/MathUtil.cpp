#include "casework/engine/math/MathUtil.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace casework::math {

namespace {

const glm::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);

// Below this length a direction is treated as zero: normalising it would amplify noise into NaN or garbage.
constexpr float kTinyLength = 1e-6f;

// Sine of the angle below which two unit directions count as parallel (about 0.0006 degrees).
constexpr float kParallelSine = 1e-5f;

// Wraps degrees into [0, 360). Rounding can turn a tiny negative angle into exactly 360 after the shift,
// and fmod keeps the sign of -0; both are folded to +0 so that callers see one spelling of "no turn".
float wrapDegrees(float degrees) {
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped < 0.0f) wrapped += 360.0f;
    if (wrapped >= 360.0f || wrapped == 0.0f) return 0.0f;
    return wrapped;
}

// Shortest-arc rotation from world forward to the unit direction `z`.
glm::quat fromForward(glm::vec3 z) {
    const glm::vec3 axis(-z.y, z.x, 0.0f); // cross((0, 0, 1), z)
    const float axisLength = glm::length(axis);
    if (axisLength < kParallelSine) return z.z > 0.0f ? kIdentity : glm::quat(0.0f, 0.0f, 1.0f, 0.0f);
    const float radians = std::atan2(axisLength, z.z);
    return glm::angleAxis(radians, axis / axisLength);
}

} // namespace

float distance(glm::vec3 a, glm::vec3 b) {
    return glm::distance(a, b);
}

glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta) {
    const glm::vec3 delta = target - current;
    const float length = glm::length(delta);
    if (length == 0.0f || length <= maxDelta) return target;
    return current + delta / length * maxDelta;
}

float angle(glm::quat a, glm::quat b) {
    const float d = std::min(std::fabs(glm::dot(a, b)), 1.0f);
    return d > 1.0f - 1e-6f ? 0.0f : std::acos(d) * 2.0f * Rad2Deg;
}

bool rotationsEqual(glm::quat a, glm::quat b) {
    return glm::dot(a, b) > 0.999999f;
}

glm::quat slerpUnclamped(glm::quat a, glm::quat b, float t) {
    float cosine = glm::dot(a, b);
    // q and -q are the same rotation; flipping b keeps the interpolation on the shorter arc.
    if (cosine < 0.0f) {
        b = -b;
        cosine = -cosine;
    }
    if (cosine > 1.0f - 1e-6f) return glm::normalize(a + (b - a) * t);
    const float theta = std::acos(std::min(cosine, 1.0f));
    const float sine = std::sin(theta);
    const glm::quat result = a * (std::sin((1.0f - t) * theta) / sine) + b * (std::sin(t * theta) / sine);
    return glm::normalize(result);
}

glm::quat rotateTowards(glm::quat from, glm::quat to, float maxDegrees) {
    const float remaining = angle(from, to);
    if (remaining == 0.0f) return to;
    const float t = std::min(1.0f, maxDegrees / remaining);
    // Arriving yields `to` itself rather than the slerp end point, which may be -to or off by rounding.
    if (t >= 1.0f) return to;
    return slerpUnclamped(from, to, t);
}

glm::quat lookRotation(glm::vec3 forward, glm::vec3 up) {
    const float forwardLength = glm::length(forward);
    if (!(forwardLength >= kTinyLength)) return kIdentity;
    const glm::vec3 z = forward / forwardLength;

    const float upLength = glm::length(up);
    if (!(upLength >= kTinyLength)) return fromForward(z);
    const glm::vec3 side = glm::cross(up / upLength, z);
    const float sideLength = glm::length(side);
    if (sideLength < kParallelSine) return fromForward(z);

    const glm::vec3 x = side / sideLength;
    const glm::vec3 y = glm::cross(z, x);
    return glm::normalize(glm::quat_cast(glm::mat3(x, y, z)));
}

glm::quat angleAxis(float degrees, glm::vec3 axis) {
    const float length = glm::length(axis);
    if (!(length >= kTinyLength)) return kIdentity;
    return glm::angleAxis(degrees * Deg2Rad, axis / length);
}

glm::quat euler(glm::vec3 degrees) {
    const glm::quat rx = angleAxis(degrees.x, glm::vec3(1.0f, 0.0f, 0.0f));
    const glm::quat ry = angleAxis(degrees.y, glm::vec3(0.0f, 1.0f, 0.0f));
    const glm::quat rz = angleAxis(degrees.z, glm::vec3(0.0f, 0.0f, 1.0f));
    return ry * rx * rz;
}

glm::vec3 eulerAngles(glm::quat q) {
    // Entries of the rotation matrix M = Ry(y) Rx(x) Rz(z) that determine the angles:
    //   m12 = -sin x, m02 = sin y cos x, m22 = cos y cos x, m10 = cos x sin z, m11 = cos x cos z.
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);

    const float sinX = std::clamp(-m12, -1.0f, 1.0f);
    // Near +-90 degrees about x, cos x is lost in rounding noise and z can no longer be told apart from y.
    if (std::fabs(sinX) > 0.99999f) {
        const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
        const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
        const float x = sinX > 0.0f ? 90.0f : -90.0f;
        const float y = std::atan2(-m20, m00) * Rad2Deg;
        return {wrapDegrees(x), wrapDegrees(y), 0.0f};
    }
    const float cosX = std::sqrt(m10 * m10 + m11 * m11);
    const float x = std::atan2(sinX, cosX) * Rad2Deg;
    const float y = std::atan2(m02, m22) * Rad2Deg;
    const float z = std::atan2(m10, m11) * Rad2Deg;
    return {wrapDegrees(x), wrapDegrees(y), wrapDegrees(z)};
}

glm::vec3 slerpVectors(glm::vec3 a, glm::vec3 b, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    const glm::vec3 linear = a + (b - a) * t;
    const float lengthA = glm::length(a);
    const float lengthB = glm::length(b);
    if (!(lengthA >= kTinyLength) || !(lengthB >= kTinyLength)) return linear;

    const glm::vec3 dirA = a / lengthA;
    const glm::vec3 dirB = b / lengthB;
    // The part of b's direction perpendicular to a's spans the plane of the turn; its length is sin(angle).
    const float cosine = std::clamp(glm::dot(dirA, dirB), -1.0f, 1.0f);
    const glm::vec3 perpendicular = dirB - dirA * cosine;
    const float sine = glm::length(perpendicular);
    if (sine < kParallelSine) return linear;

    const float theta = std::atan2(sine, cosine) * t;
    const glm::vec3 direction = dirA * std::cos(theta) + perpendicular / sine * std::sin(theta);
    return glm::normalize(direction) * (lengthA + (lengthB - lengthA) * t);
}

} // namespace casework::math
