#include "device/motion.h"

namespace dev {

Acceleration accelerationFromMotion(double ax, double ay, double az, int screenAngle) {
  constexpr double kGravity = 9.80665;
  // The sensor reports the push that holds the device up; the engine reports gravity's pull.
  const double gx = -ax / kGravity, gy = -ay / kGravity, gz = -az / kGravity;
  int quarter = ((screenAngle % 360) + 360 + 45) % 360 / 90;
  Acceleration a;
  a.z = static_cast<float>(gz);
  switch (quarter) {
    // 90: the device turned left (its top at the screen's left, its right side up).
    case 1: a.x = static_cast<float>(-gy), a.y = static_cast<float>(gx); break;
    case 2: a.x = static_cast<float>(-gx), a.y = static_cast<float>(-gy); break;
    case 3: a.x = static_cast<float>(gy), a.y = static_cast<float>(-gx); break;
    default: a.x = static_cast<float>(gx), a.y = static_cast<float>(gy); break;
  }
  return a;
}

}  // namespace dev
