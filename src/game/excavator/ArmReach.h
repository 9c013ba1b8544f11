#pragma once
// Where the excavator's bucket can go, worked out from the arm's own build: the boom foot,
// the boom and stick lengths and angles and the bucket on its pin, posed the way the three
// sliders pose the joints. Pure arithmetic, no scene: the level layout, its checks and the
// on-screen guidance ask it which stops let the arm do the work.
//
// Body frame: x to the right, y up, z forward, the origin on the ground under the swing
// centre. Angles in degrees; a swing or bearing is positive to the right.
namespace game::reach {

struct ArmGeometry {
  float swingHeight = 0.95f;                         // the swing centre above the ground
  float footSide = 0.55f, footUp = 0.95f, footForward = 1.2f;  // boom foot from the swing centre
  float boomLength = 4.8f, boomElevation = 18.0f;    // foot to tip; its rise with the boom slider at 0
  float stickLength = 2.6f, stickBend = 115.0f;      // pin to pin; how far it hangs below the boom
  float bucketForward = 0.25f, bucketUp = -0.55f;    // the bucket's centre from the stick tip at rest
  float bucketHalfReach = 0.65f, bucketHalfHeight = 0.55f;  // its trigger's half extents
  float swingMin = -90, swingMax = 90;               // the swing slider's travel
  float boomMin = 0, boomMax = 50;                   // the boom joint's travel
  float bucketMin = -10, bucketMax = 90;             // the bucket joint's travel
  float scoopBelow = 20, tipAbove = 60;              // the bucket rules' marks
};

struct Point {
  float x = 0, y = 0, z = 0;
};

// The bucket trigger's centre in the body frame for slider values (clamped as the joints are).
Point bucketCentre(const ArmGeometry& g, float swing, float boom, float bucket);

enum class Work { Scoop, Tip };

// A target standing on the ground, taken as round: a pile's collider, or the circle inside a
// drop area's or a truck bed's box. Heights are of its trigger or collider.
struct Target {
  float radius = 1;
  float bottom = 0, top = 1;
};

// The distances from the swing centre to a target's centre at which some pose of the boom
// and bucket (scooping below the scoop mark, or tipping past the tip mark clear of the
// ground) puts the bucket at least `overlap` metres into it, with the swing turned to it.
struct Band {
  float nearest = 0, farthest = -1;
  bool empty() const { return farthest < nearest; }
  bool holds(float d) const { return d >= nearest && d <= farthest; }
};
Band reachBand(const ArmGeometry& g, const Target& t, Work w, float overlap);

// The swing that turns the bucket onto a bearing from the body's heading, or false when the
// swing's travel does not get there.
bool swingFor(const ArmGeometry& g, float bearing, float& swing);

// The bearing of `to` from `from` seen from a body heading `heading` (0 is +z, positive to
// the right), in -180..180.
float bearingTo(float fromX, float fromZ, float heading, float toX, float toZ);

// What a machine standing at (x, z) with `heading` must do before its arm can work a target
// at (tx, tz) whose reach band is `band`.
struct Guidance {
  enum Kind { There, Forward, Back, TurnLeft, TurnRight } kind = There;
  int metres = 0;  // for Forward and Back: whole metres, at least 1
};
Guidance guide(const ArmGeometry& g, const Band& band, float x, float z, float heading, float tx, float tz);

}  // namespace game::reach
