#pragma once
// The packages the game drives: the drive input record, vehicles, the follow
// camera, the minimap and the screen fade.
#include "platform/physics.h"

namespace eng {

// The bicycle physics kit's input record; the driving controls write it.
class DriveInput : public Component {
 public:
  float Vertical = 0;    // throttle 0..1
  float Horizontal = 0;  // steering -1..1
  bool rearBrakeOn = false;
  bool restartBike = false;
  bool fullRestartBike = false;
  bool reverse = false;
  static void describe(TypeBuilder<DriveInput>& b);
};

enum class DriveKind { Tracked, Wheeled };

// A vehicle. The first active one (in scene order) is the driven vehicle; it reads
// the DriveInput on "gameScenario" every fixed step. The others hold still.
// Arcade model: every fixed step it sets the velocity of the dynamic body on its
// object (kept upright, frictionless against the ground: grip and braking are ours).
class VehicleController : public Component {
 public:
  DriveKind kind = DriveKind::Tracked;
  float topSpeed = 8;         // m/s forward at full throttle
  float reverseSpeed = 4;     // m/s backwards at full throttle
  float acceleration = 6;     // m/s^2 towards the throttle's speed
  float turnRate = 70;        // degrees per second at full steer (wheeled: at turnFullSpeed and above)
  float brakeDeceleration = 12;  // m/s^2 with the brake on, or against the direction of travel
  float coastDeceleration = 3;   // m/s^2 with no throttle
  float fullThrottle = 0.37167448f;  // the Vertical value meaning full speed (the driving buttons' value)
  float grip = 12;            // 1/s: how fast sideways sliding dies out
  float turnFullSpeed = 3;    // wheeled: m/s from which steering turns at the full rate
  float turnAcceleration = 0;  // degrees/s^2 towards the wanted turn rate; 0 turns at once
  float turnStopTime = 0.05f;  // with turnAcceleration: seconds a full turn takes to stop once the steer is let go
  ObjectRef spawnPoint;       // for the full restart; the level director may set it
  // Weight you can see: the visual root leans with the ground under the vehicle (probed
  // at tiltProbe: half its track width and half its length) and pitches with the
  // acceleration. The body itself stays upright.
  ObjectRef tiltNode;
  Vec2 tiltProbe{1.0f, 2.0f};
  float pitchPerAcceleration = 0;  // degrees of nose-up per m/s^2 of acceleration
  float tiltSmoothing = 6;         // 1/s
  float maxTilt = 12;              // degrees, either way
  // What the controller did in its last step, for sounds and animation.
  float throttle() const { return throttle_; }   // 0..1
  float speed() const { return speed_; }         // m/s along the heading, negative backing up
  float yawRate() const { return yawRate_; }     // degrees per second, positive turning right
  float currentAcceleration() const { return accel_; }  // m/s^2 along the heading, smoothed
  bool reversing() const { return reversing_; }
  void setReverse(bool on);   // the gear change; tells the game state hook
  // The throttle held now moves nothing until it has been let go: a stop on a mark holds
  // against a key kept down a moment too long. Pressed again, it drives on.
  void holdThrottleUntilReleased() { throttleHeldBack_ = true; }
  bool throttleHeldBack() const { return throttleHeldBack_; }
  bool isDriven() const;
  // Set by the game: told when the gear changes (the track scroll direction follows it).
  static void (*onReverseChanged)(bool reversing);
  // Upright where it stands (a flipped or stuck vehicle); back at the spawn point.
  void restart();
  void fullRestart();
  Rigidbody* body() const;
  void awake() override;
  void fixedUpdate() override;
  static void describe(TypeBuilder<VehicleController>& b);
  bool reversing_ = false;

 private:
  DriveInput* input();
  Rigidbody* ensureBody(bool quiet = false);
  void drive(Rigidbody& rb, float throttle, float steer, bool brake, float dt);
  void lean(float dt);
  Ref<Rigidbody> body_;
  float throttle_ = 0, speed_ = 0, yawRate_ = 0, accel_ = 0;
  float pitch_ = 0, roll_ = 0, groundPitch_ = 0, groundRoll_ = 0;
  Vec3 probedAt_{1e30f};
  float probedYaw_ = 0;
  // The heading in the ground plane and its yaw, for the rotation they were worked out
  // from; a vehicle standing still or going straight keeps them.
  struct Heading {
    Quat of{0, 0, 0, 0};
    Vec3 forward{0, 0, 1};
    float yaw = 0;
  };
  Heading heading_;
  const Heading& heading(const Quat& rotation);
  // exp(k) for the last k of each of the step's decays (their rates and the step rarely change).
  struct Decay {
    float k = 0, value = 1;
    float of(float x);
  };
  Decay gripDecay_, accelDecay_;
  Ref<DriveInput> input_;
  bool restartHeld_ = false, fullRestartHeld_ = false, missingLogged_ = false, throttleHeldBack_ = false;
};

// "rigid_bike": relays the brake commands of the driving controls to the driven vehicle.
class BrakeRelay : public Component {
 public:
  void brakeEnable();   // engage reverse
  void brakeDisable();  // leave reverse
  static void describe(TypeBuilder<BrakeRelay>& b);
};

// A box (in its object's frame) that no camera may enter: a vehicle's cab and body.
// A camera found inside is lifted out over the top, where a view of the machine
// still makes sense.
class CameraKeepOut : public Component {
 public:
  Vec3 size{1.0f}, center{0.0f};
  bool contains(const Vec3& world, float margin) const;
  // `p` moved out of every active keep-out box, with `margin` to spare.
  static Vec3 clear(Engine& e, Vec3 p, float margin = 0.3f);
  static void describe(TypeBuilder<CameraKeepOut>& b);
};

class FollowCamera : public Component {
 public:
  ObjectRef target;        // empty: the driven vehicle
  float distance = 11, height = 6, lookHeight = 1.5f;
  float smoothing = 4;     // 1/s
  float groundClearance = 0.5f;  // the camera never goes lower than this above the ground
  bool northUp = false;  // straight above the target looking down, north (+z) at the top of the view
  // Comes in front of whatever solid stands between it and the target (a container, a block,
  // the parked excavator), so the followed vehicle is never hidden.
  bool keepInSight = false;
  GameObject* followed() const;  // what it follows now
  void lateUpdate() override;
  static void describe(TypeBuilder<FollowCamera>& b);

 private:
  Vec3 inSight(const GameObject* t, const Vec3& look, const Vec3& pos);
  ObjectId last_;  // the target of the previous frame: a new one is joined at once
  Vec2 probeAt_{0.0f};
  float groundY_ = -1e30f;
  int probeAge_ = 0;
};

class MinimapMarker;

class MiniMap : public Component {
 public:
  ObjectRef target;
  float range = 60;  // world metres shown across the circle
  void setTarget(GameObject* t) { target = ObjectRef(t); }
  GameObject* followTarget() const { return target.get(); }
  // The markers to draw: active and not removed, in scene order (`out` is cleared first).
  void markers(std::vector<MinimapMarker*>& out) const;
  static void describe(TypeBuilder<MiniMap>& b);
};

// A dot on the minimap for a destination; remove() takes it off at once.
class MinimapMarker : public Component {
 public:
  Color color{1, 0.3f, 0.1f, 1};
  // A sprite drawn in the colour in place of the dot, so the kind reads without colour.
  std::string icon;
  bool removed = false;
  void remove() { removed = true; }
  bool shown() const { return !removed && isActiveAndEnabled(); }
  static void describe(TypeBuilder<MinimapMarker>& b);
};

// Full-screen fade. Requests run one after another: fadeIn raises the opacity to 1
// over its duration, fadeOut lowers it to 0.
class ScreenFade : public Component {
 public:
  Color color{0, 0, 0, 1};
  void fadeIn(float seconds);
  void fadeOut(float seconds);
  // Drops every request and lifts the overlay at once.
  void clear();
  float opacity() const { return opacity_; }
  bool busy() const { return !queue_.empty(); }
  static ScreenFade* instance(Engine& e);
  void update() override;
  // Runs the queue on `dt` seconds of game time (update() passes the frame's).
  void advance(float dt);
  static void describe(TypeBuilder<ScreenFade>& b);

 private:
  struct Request {
    float target, seconds;
  };
  std::vector<Request> queue_;
  float opacity_ = 0, from_ = 0, elapsed_ = 0;
  bool started_ = false;
};

}  // namespace eng
