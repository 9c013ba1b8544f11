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
  ObjectRef spawnPoint;       // for the full restart; the level director may set it
  bool reversing() const { return reversing_; }
  void setReverse(bool on);   // the gear change; tells the game state hook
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
  Ref<Rigidbody> body_;
  Ref<DriveInput> input_;
  bool restartHeld_ = false, fullRestartHeld_ = false, missingLogged_ = false;
};

// "rigid_bike": relays the brake commands of the driving controls to the driven vehicle.
class BrakeRelay : public Component {
 public:
  void brakeEnable();   // engage reverse
  void brakeDisable();  // leave reverse
  static void describe(TypeBuilder<BrakeRelay>& b);
};

class FollowCamera : public Component {
 public:
  ObjectRef target;        // empty: the driven vehicle
  float distance = 11, height = 6, lookHeight = 1.5f;
  float smoothing = 4;     // 1/s
  float groundClearance = 0.5f;  // the camera never goes lower than this above the ground
  GameObject* followed() const;  // what it follows now
  void lateUpdate() override;
  static void describe(TypeBuilder<FollowCamera>& b);

 private:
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
