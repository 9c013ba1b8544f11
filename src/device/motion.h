#pragma once
// A motion sensor's reading as the engine's device acceleration: in units of
// gravity, x to the right of the screen as the player holds it, y to its top,
// z out of the back; lying flat face up reads (0, 0, -1). These are the axes and
// units of the desktop's tilt stand-in, so one steering rule serves both.
namespace dev {

struct Acceleration {
  float x = 0, y = 0, z = -1;
};

// `ax, ay, az`: acceleration including gravity in m/s^2 along the device's
// natural (portrait) axes, as browsers and Android report it (flat face up reads
// z = +9.81). `screenAngle`: how far the screen content is turned from the
// natural orientation, in degrees (0, 90, 180, 270; other values are rounded to
// the nearest of these).
Acceleration accelerationFromMotion(double ax, double ay, double az, int screenAngle);

}  // namespace dev
