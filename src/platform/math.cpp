/*
 * Converts between Euler degrees and quaternions; both directions must keep the same Y * X * Z
 * order to stay inverses.
 */
#include "platform/math.h"

#include <algorithm>
#include <cmath>

namespace eng {

Quat eulerToQuat(const Vec3& d) {
  const Vec3 r = glm::radians(d);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  // Adding 360 to a tiny negative such as -1e-8 rounds to exactly 360, which must become 0.
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 quatToEuler(const Quat& qIn) {
  const glm::mat3 m = glm::mat3_cast(glm::normalize(qIn));
  // m = Ry * Rx * Rz; element m[col][row].
  const float sx = -m[2][1];
  float x, y, z;
  if (std::abs(sx) < 0.99999f) {
    x = std::asin(std::clamp(sx, -1.0f, 1.0f));
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  } else {  // gimbal lock: fold the roll into the yaw
    // Near 90 degrees of pitch, yaw and roll turn about the same axis, so only their combination
    // can be recovered.
    x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  }
  return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

}  // namespace eng
