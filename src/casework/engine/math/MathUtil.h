#pragma once

#include <glm/ext/quaternion_float.hpp>
#include <glm/ext/vector_float3.hpp>

// Vector and rotation maths of the engine layer.
//
// Coordinates are left-handed: x points right, y up and z forward. Angles in this API are in degrees,
// all arithmetic is in 32-bit floats. Rotations are unit quaternions; rotating a vector v by q is q * v,
// and a product a * b applies b first. A positive angle about an axis turns the other two axes the way
// the standard quaternion formulas do, which in these coordinates gives: +90 degrees about up (y) turns
// forward (z) to right (x), +90 about right (x) turns forward to down (-y), +90 about forward (z) turns
// right to up.
namespace casework::math {

/// Degrees per radian and radians per degree, as 32-bit constants.
constexpr float Rad2Deg = 57.29578f;
constexpr float Deg2Rad = 0.017453292f;

/// Euclidean distance between two points.
float distance(glm::vec3 a, glm::vec3 b);

/// Moves `current` in a straight line towards `target` by at most `maxDelta` units. A step that would reach
/// or pass the target returns `target` exactly (also when the two already coincide), so repeated steps
/// settle on it bit for bit. A negative `maxDelta` moves away from the target.
glm::vec3 moveTowards(glm::vec3 current, glm::vec3 target, float maxDelta);

/// Angle in degrees, in [0, 180], of the rotation that takes `a` to `b`. Rotations whose quaternions have
/// |dot| > 1 - 1e-6 (closer than about 0.16 degrees) give exactly 0; q and -q are the same rotation.
float angle(glm::quat a, glm::quat b);

/// Rotation equality as the path mover tests it: dot(a, b) > 0.999999. Note that q and -q compare unequal
/// although they are the same rotation; rotateTowards() returns its target unchanged when it gets there,
/// so the test holds for its result.
bool rotationsEqual(glm::quat a, glm::quat b);

/// Spherical interpolation along the shorter arc from `a` (t = 0) to `b` (t = 1); t outside [0, 1]
/// extrapolates along the same great circle. Nearly equal rotations are interpolated linearly. The result
/// is normalised.
glm::quat slerpUnclamped(glm::quat a, glm::quat b, float t);

/// Turns `from` towards `to` along the shorter arc by at most `maxDegrees`. When the remaining angle is 0
/// (see angle()) or at most `maxDegrees`, returns `to` exactly, so a caller can test arrival with
/// rotationsEqual(). A negative `maxDegrees` turns away from `to`.
glm::quat rotateTowards(glm::quat from, glm::quat to, float maxDegrees);

/// Rotation whose local z axis points along `forward` and whose local y axis is as close to `up` as that
/// allows (basis z = normalize(forward), x = normalize(cross(up, z)), y = cross(z, x)).
/// - A zero `forward` (length below 1e-6) gives the identity.
/// - When `forward` is parallel to `up` (or `up` is zero) the up hint says nothing; the result is then the
///   shortest-arc rotation from world forward (0, 0, 1) to `forward`. Looking straight up along world up
///   is thus a pitch of -90 degrees about x, with the local x axis staying world right; looking along
///   world back is 180 degrees about y.
glm::quat lookRotation(glm::vec3 forward, glm::vec3 up = glm::vec3(0.0f, 1.0f, 0.0f));

/// Rotation of `degrees` about `axis` (need not be unit length). A zero axis gives the identity.
glm::quat angleAxis(float degrees, glm::vec3 axis);

/// Rotation from Euler angles in degrees: `degrees.z` about z is applied first, then `degrees.x` about x,
/// then `degrees.y` about y (q = Ry * Rx * Rz).
glm::quat euler(glm::vec3 degrees);

/// Euler angles in degrees of a unit rotation, the inverse of euler(); each angle is in [0, 360). The x
/// angle is taken in [-90, 90] (reported as [270, 360) or [0, 90]), so euler(eulerAngles(q)) is the rotation
/// q, and eulerAngles(euler(v)) gives back v itself when v.x lies in [-90, 90] (modulo 360). At gimbal lock
/// (x = +-90 degrees, where y and z turn about the same axis) z is reported as 0 and y carries the whole
/// turn.
glm::vec3 eulerAngles(glm::quat q);

/// Spherical interpolation of two vectors taken from the origin: the direction turns from a's to b's in
/// the plane they span, by the fraction t of the angle between them, and the length goes linearly from
/// |a| to |b|. t is clamped to [0, 1]. When either vector is zero, or the two are parallel or opposite (no
/// single plane to turn in), the result is the linear interpolation a + (b - a) * t.
glm::vec3 slerpVectors(glm::vec3 a, glm::vec3 b, float t);

} // namespace casework::math
