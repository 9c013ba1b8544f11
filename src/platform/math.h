#pragma once
// Vector maths for the whole engine. The world is left-handed like most game
// editors: +X right, +Y up, +Z forward; angles are degrees at the API.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  bool operator==(const Color&) const = default;
};

// Euler angles in degrees, applied Z first, then X, then Y (each about the parent's axes).
Quat eulerToQuat(const Vec3& degrees);
// Inverse of eulerToQuat; angles in [0, 360).
Vec3 quatToEuler(const Quat& q);

inline Vec3 forwardOf(const Quat& q) { return q * Vec3(0, 0, 1); }
inline Vec3 rightOf(const Quat& q) { return q * Vec3(1, 0, 0); }
inline Vec3 upOf(const Quat& q) { return q * Vec3(0, 1, 0); }

}  // namespace eng
