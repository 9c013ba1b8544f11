#include "game/excavator/ArmReach.h"

#include <algorithm>
#include <cmath>

namespace game::reach {

namespace {
constexpr float kDeg = 3.14159265358979f / 180.0f;

// Poses sampled along each joint: fine enough that a band is within a couple of centimetres.
constexpr float kBoomStep = 0.5f;
constexpr int kBucketSamples = 6;

struct Plane {
  float forward, up;  // the bucket's centre in the boom's plane, from the swing centre's foot
};

Plane inPlane(const ArmGeometry& g, float boom, float bucket) {
  const float e = (g.boomElevation + boom) * kDeg;
  const float s = e - g.stickBend * kDeg;
  const float b = boom * kDeg - bucket * kDeg;  // the pin turns with the boom; tipping turns the bucket down and in
  const float f = g.footForward + g.boomLength * std::cos(e) + g.stickLength * std::cos(s) +
                  g.bucketForward * std::cos(b) - g.bucketUp * std::sin(b);
  const float u = g.swingHeight + g.footUp + g.boomLength * std::sin(e) + g.stickLength * std::sin(s) +
                  g.bucketForward * std::sin(b) + g.bucketUp * std::cos(b);
  return {f, u};
}

float wrap(float a) {
  while (a > 180) a -= 360;
  while (a < -180) a += 360;
  return a;
}
}  // namespace

Point bucketCentre(const ArmGeometry& g, float swing, float boom, float bucket) {
  const Plane p = inPlane(g, std::clamp(boom, g.boomMin, g.boomMax), std::clamp(bucket, g.bucketMin, g.bucketMax));
  const float c = std::clamp(swing, -200.0f, 200.0f) * kDeg;
  return {g.footSide * std::cos(c) + p.forward * std::sin(c), p.up, -g.footSide * std::sin(c) + p.forward * std::cos(c)};
}

Band reachBand(const ArmGeometry& g, const Target& t, Work w, float overlap) {
  const float lo = w == Work::Scoop ? g.bucketMin : std::nextafter(g.tipAbove, g.bucketMax);
  const float hi = w == Work::Scoop ? std::nextafter(g.scoopBelow, g.bucketMin) : g.bucketMax;
  const float spread = t.radius + g.bucketHalfReach - overlap;
  Band band{1e9f, -1e9f};
  if (spread < 0) return Band{};
  for (float boom = g.boomMin; boom <= g.boomMax + 1e-3f; boom += kBoomStep)
    for (int k = 0; k < kBucketSamples; ++k) {
      const float bucket = lo + (hi - lo) * static_cast<float>(k) / (kBucketSamples - 1);
      const Plane p = inPlane(g, boom, bucket);
      const float below = p.up - g.bucketHalfHeight, above = p.up + g.bucketHalfHeight;
      // A scoop needs the bucket down into the heap; a tip needs it inside the target's
      // height and off the ground (a load tipped onto the ground is a wrong tip).
      const bool height = w == Work::Scoop ? below <= t.top - overlap && above >= t.bottom
                                           : below >= 0.05f && below <= t.top - overlap && above >= t.bottom + overlap;
      if (!height) continue;
      const float rho = std::hypot(g.footSide, p.forward);  // the bucket's distance from the swing axis
      band.nearest = std::min(band.nearest, std::max(0.0f, rho - spread));
      band.farthest = std::max(band.farthest, rho + spread);
    }
  return band.empty() ? Band{} : band;
}

bool swingFor(const ArmGeometry& g, float bearing, float& swing) {
  // The boom rides right of the swing centre, so the bucket points a little right of the swing.
  const Plane rest = inPlane(g, 0, 0);
  const float own = std::atan2(g.footSide, rest.forward) / kDeg;
  swing = wrap(bearing - own);
  return swing >= g.swingMin && swing <= g.swingMax;
}

float bearingTo(float fromX, float fromZ, float heading, float toX, float toZ) {
  return wrap(std::atan2(toX - fromX, toZ - fromZ) / kDeg - heading);
}

Guidance guide(const ArmGeometry& g, const Band& band, float x, float z, float heading, float tx, float tz) {
  const float d = std::hypot(tx - x, tz - z);
  const float bearing = bearingTo(x, z, heading, tx, tz);
  float swing = 0;
  const bool swings = swingFor(g, bearing, swing);
  const auto turn = [&] { return Guidance{bearing < 0 ? Guidance::TurnLeft : Guidance::TurnRight, 0}; };
  // Half a metre past the band's edge, so the stop lands inside it, not on it.
  const auto metres = [](float m) { return std::max(1, static_cast<int>(std::ceil(m + 0.5f - 1e-3f))); };
  if (band.holds(d)) return swings ? Guidance{} : turn();
  if (d > band.farthest) {
    // Driving forward closes the distance only while the target lies roughly ahead.
    if (std::abs(bearing) > 30) return turn();
    return {Guidance::Forward, metres((d - band.farthest) / std::cos(bearing * kDeg))};
  }
  // Too close: backing away opens the distance while the target lies roughly ahead.
  if (std::abs(bearing) > 60) return turn();
  return {Guidance::Back, metres((band.nearest - d) / std::cos(bearing * kDeg))};
}

}  // namespace game::reach
