#include "platform/packages.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics_world.h"

namespace eng {

// ---- physics components ---------------------------------------------------------------
// Before the world has built a body (first step after a spawn) the values wait in the component.

namespace {
btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 toGl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btRigidBody* rbOf(void* p) { return static_cast<btRigidBody*>(p); }

// Writing a motion wakes a sleeping body; writing rest (or the last mm/s of settling
// that a held-still vehicle writes back every step) does not.
void wake(void* body, const Vec3& v) {
  if (body && glm::dot(v, v) > 1e-4f) rbOf(body)->activate();
}
}  // namespace

Vec3 Rigidbody::velocity() const { return body_ ? toGl(rbOf(body_)->getLinearVelocity()) : velocity_; }
void Rigidbody::setVelocity(const Vec3& v) {
  velocity_ = v;
  if (!body_) return;
  rbOf(body_)->setLinearVelocity(toBt(v));
  wake(body_, v);
}
Vec3 Rigidbody::angularVelocity() const { return body_ ? toGl(rbOf(body_)->getAngularVelocity()) : angular_; }
void Rigidbody::setAngularVelocity(const Vec3& v) {
  angular_ = v;
  if (!body_) return;
  rbOf(body_)->setAngularVelocity(toBt(v));
  wake(body_, v);
}
void Rigidbody::addForce(const Vec3& f) {
  if (!body_) return;
  rbOf(body_)->applyCentralForce(toBt(f));
  wake(body_, f);
}
void Rigidbody::addTorque(const Vec3& t) {
  if (!body_) return;
  rbOf(body_)->applyTorque(toBt(t));
  wake(body_, t);
}
void Rigidbody::teleport(const Vec3& p, const Quat& r) {
  // The world sees the transform change and moves the body before the next step.
  gameObject().setPosition(p);
  gameObject().setRotation(r);
  setVelocity(Vec3(0.0f));
  setAngularVelocity(Vec3(0.0f));
}
void Rigidbody::describe(TypeBuilder<Rigidbody>& b) {
  b.field("mass", &Rigidbody::mass)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("linearDamping", &Rigidbody::linearDamping)
      .field("angularDamping", &Rigidbody::angularDamping)
      .field("centerOfMass", &Rigidbody::centerOfMass)
      .field("freezeRotationXZ", &Rigidbody::freezeRotationXZ)
      .field("friction", &Rigidbody::friction);
}
EXC_COMPONENT(Rigidbody)

void Collider::describe(TypeBuilder<Collider>& b) {
  b.field("shape", &Collider::shape)
      .field("size", &Collider::size)
      .field("center", &Collider::center)
      .field("isTrigger", &Collider::isTrigger)
      .field("layer", &Collider::layer)
      .field("mask", &Collider::mask)
      .field("friction", &Collider::friction);
}
EXC_COMPONENT(Collider)
static const bool kShapeNames = [] {
  registerEnumNames(typeid(ColliderShape), {{"Box", 0}, {"Sphere", 1}, {"Capsule", 2}, {"Cylinder", 3}, {"Plane", 4}});
  registerEnumNames(typeid(DriveKind), {{"Tracked", 0}, {"Wheeled", 1}});
  return true;
}();

// ---- drive input and vehicles ---------------------------------------------------------

void DriveInput::describe(TypeBuilder<DriveInput>& b) {
  b.field("Vertical", &DriveInput::Vertical)
      .field("Horizontal", &DriveInput::Horizontal)
      .field("rearBrakeOn", &DriveInput::rearBrakeOn)
      .field("restartBike", &DriveInput::restartBike)
      .field("fullRestartBike", &DriveInput::fullRestartBike)
      .field("reverse", &DriveInput::reverse);
}
EXC_COMPONENT(DriveInput)

void (*VehicleController::onReverseChanged)(bool) = nullptr;

void VehicleController::setReverse(bool on) {
  if (reversing_ == on) return;
  reversing_ = on;
  if (onReverseChanged) onReverseChanged(on);
}
bool VehicleController::isDriven() const { return engine().findObjectOfType<VehicleController>() == this; }

Rigidbody* VehicleController::body() const { return body_.get(); }

Rigidbody* VehicleController::ensureBody(bool quiet) {
  if (Rigidbody* rb = body_.get()) return rb;
  Rigidbody* rb = gameObject().getComponent<Rigidbody>();
  if (!rb) {
    if (!quiet && !missingLogged_) engine().log.error("VehicleController on " + gameObject().path() + " has no Rigidbody on its object");
    missingLogged_ = missingLogged_ || !quiet;
    return nullptr;
  }
  // Upright always; the ground does not brake it: grip and brakes are the controller's.
  rb->freezeRotationXZ = true;
  rb->friction = 0;
  body_ = rb;
  return rb;
}

void VehicleController::awake() { ensureBody(true); }  // its Rigidbody may come later

DriveInput* VehicleController::input() {
  DriveInput* in = input_.get();
  if (in && in->gameObject().activeInHierarchy()) return in;
  GameObject* g = engine().find("gameScenario");
  in = g ? g->getComponent<DriveInput>() : nullptr;
  input_ = in;
  return in;
}

void VehicleController::restart() {
  Rigidbody* rb = ensureBody();
  if (!rb) return;
  // Keep the heading, drop pitch and roll, lift a little so it does not start inside the ground.
  Vec3 f = gameObject().forward();
  f.y = 0;
  const float yaw = glm::dot(f, f) > 1e-6f ? std::atan2(f.x, f.z) : 0.0f;
  rb->teleport(gameObject().position() + Vec3(0, 0.5f, 0), glm::angleAxis(yaw, Vec3(0, 1, 0)));
}

void VehicleController::fullRestart() {
  Rigidbody* rb = ensureBody();
  GameObject* sp = spawnPoint.get();
  if (!rb || !sp) return;
  rb->teleport(sp->position(), sp->rotation());
  setReverse(false);
}

namespace {
float approach(float v, float target, float step) {
  return v < target ? std::min(v + step, target) : std::max(v - step, target);
}
}  // namespace

void VehicleController::fixedUpdate() {
  Rigidbody* rb = ensureBody();
  if (!rb) return;
  const float dt = engine().time.fixedDeltaTime;
  if (!isDriven()) {
    drive(*rb, 0, 0, true, dt);
    return lean(dt);
  }
  DriveInput* in = input();
  if (!in) {
    drive(*rb, 0, 0, true, dt);
    return lean(dt);
  }
  // The restart keys act once per press.
  if (in->restartBike && !restartHeld_) restart();
  if (in->fullRestartBike && !fullRestartHeld_) fullRestart();
  restartHeld_ = in->restartBike;
  fullRestartHeld_ = in->fullRestartBike;
  const float full = fullThrottle > 0 ? fullThrottle : 1.0f;
  float throttle = std::clamp(in->Vertical / full, 0.0f, 1.0f);
  if (throttleHeldBack_) throttleHeldBack_ = throttle > 0, throttle = 0;
  drive(*rb, throttle, std::clamp(in->Horizontal, -1.0f, 1.0f), in->rearBrakeOn, dt);
  lean(dt);
}

const VehicleController::Heading& VehicleController::heading(const Quat& rotation) {
  if (std::memcmp(&rotation, &heading_.of, sizeof rotation) == 0) return heading_;
  Vec3 fwd = forwardOf(rotation);
  fwd.y = 0;
  fwd = glm::dot(fwd, fwd) > 1e-6f ? glm::normalize(fwd) : Vec3(0, 0, 1);
  heading_ = {rotation, fwd, std::atan2(fwd.x, fwd.z)};
  return heading_;
}

float VehicleController::Decay::of(float x) {
  if (std::memcmp(&x, &k, sizeof x) != 0) k = x, value = std::exp(x);
  return value;
}

void VehicleController::drive(Rigidbody& rb, float throttle, float steer, bool brake, float dt) {
  const Vec3 fwd = heading(gameObject().rotation()).forward;
  const Vec3 side(fwd.z, 0, -fwd.x);  // right of forward in the ground plane
  const Vec3 v = rb.velocity();
  float speed = glm::dot(v, fwd);
  float lateral = glm::dot(v, side);

  const float target = reversing_ ? -throttle * reverseSpeed : throttle * topSpeed;
  if (brake) {
    speed = approach(speed, 0, brakeDeceleration * dt);
  } else if (throttle > 0) {
    // Against the direction of travel the brakes help.
    const bool against = speed * target < 0;
    speed = approach(speed, target, (against ? brakeDeceleration : acceleration) * dt);
  } else {
    speed = approach(speed, 0, coastDeceleration * dt);
  }
  lateral *= gripDecay_.of(-grip * dt);

  float yawRate = 0;  // degrees per second, positive turns right
  if (kind == DriveKind::Tracked) {
    yawRate = steer * turnRate;  // skid steer: turns on the spot
  } else {
    const float k = turnFullSpeed > 0 ? std::clamp(speed / turnFullSpeed, -1.0f, 1.0f) : (speed >= 0 ? 1.0f : -1.0f);
    yawRate = steer * turnRate * k;  // steered front wheels: backing up swings the other way
  }
  // A heavy machine takes a moment to wind a turn on, but stops it as soon as the steer is let
  // go or reversed: a turn running on after release carries it off its line. What the body
  // really turns at is the start: a collision may have stopped it.
  if (turnAcceleration > 0) {
    const float now = glm::degrees(rb.angularVelocity().y);
    const float toward = now * yawRate < 0 ? 0.0f : yawRate;  // reversed: stop first
    if (std::abs(toward) < std::abs(now)) {
      const float stop = turnStopTime > 0 ? std::max(turnAcceleration, std::abs(turnRate) / turnStopTime) : 1e9f;
      yawRate = approach(now, toward, stop * dt);
    } else {
      yawRate = approach(now, yawRate, turnAcceleration * dt);
    }
  }
  const float was = speed_;
  throttle_ = throttle;
  speed_ = speed;
  yawRate_ = yawRate;
  // Smoothed, and limited: a dig zone stopping the vehicle dead is not a real deceleration.
  const float a = std::clamp((speed - was) / dt, -8.0f, 8.0f);
  accel_ += (a - accel_) * (1.0f - accelDecay_.of(-10.0f * dt));
  rb.setVelocity(fwd * speed + side * lateral + Vec3(0, v.y, 0));
  rb.setAngularVelocity(Vec3(0, glm::radians(yawRate), 0));
}

void VehicleController::lean(float dt) {
  GameObject* node = tiltNode.get();
  if (!node) return;
  GameObject& me = gameObject();
  const Vec3 p = me.position();
  const Heading& h = heading(me.rotation());
  const Vec3 fwd = h.forward;
  const Vec3 side(fwd.z, 0, -fwd.x);
  const float yaw = h.yaw;
  // The ground is probed again only once the vehicle has moved or turned a little.
  const Vec3 moved = p - probedAt_;
  if (glm::dot(moved, moved) > 0.04f || std::abs(yaw - probedYaw_) > 0.03f) {
    probedAt_ = p;
    probedYaw_ = yaw;
    auto* world = PhysicsWorld::of(engine());
    auto height = [&](const Vec3& at) {
      Vec3 hit;
      // A hit far from the tracks (a fence top, a pit) is not ground to lean on.
      if (world && world->raycast(at + Vec3(0, 2, 0), at - Vec3(0, 2, 0), hit, true) && std::abs(hit.y - p.y) < 1.2f)
        return hit.y;
      return p.y;
    };
    const float l = std::max(tiltProbe.y, 0.1f), w = std::max(tiltProbe.x, 0.1f);
    const float front = height(p + fwd * l), back = height(p - fwd * l);
    const float right = height(p + side * w), left = height(p - side * w);
    groundPitch_ = -glm::degrees(std::atan2(front - back, 2 * l));  // nose up is a negative pitch
    groundRoll_ = glm::degrees(std::atan2(right - left, 2 * w));   // right side up is a positive roll
  }
  const float wantPitch = std::clamp(groundPitch_ - pitchPerAcceleration * accel_, -maxTilt, maxTilt);
  const float wantRoll = std::clamp(groundRoll_, -maxTilt, maxTilt);
  // Settled: no write, so nothing downstream (physics, the arm's triggers) sees a move.
  if (std::abs(wantPitch - pitch_) < 1e-3f && std::abs(wantRoll - roll_) < 1e-3f) return;
  const float k = 1.0f - std::exp(-tiltSmoothing * dt);
  pitch_ += (wantPitch - pitch_) * k;
  roll_ += (wantRoll - roll_) * k;
  node->setLocalEulerAngles({pitch_, 0, roll_});
}

void VehicleController::describe(TypeBuilder<VehicleController>& b) {
  b.field("kind", &VehicleController::kind)
      .field("topSpeed", &VehicleController::topSpeed)
      .field("reverseSpeed", &VehicleController::reverseSpeed)
      .field("acceleration", &VehicleController::acceleration)
      .field("turnRate", &VehicleController::turnRate)
      .field("brakeDeceleration", &VehicleController::brakeDeceleration)
      .field("coastDeceleration", &VehicleController::coastDeceleration)
      .field("fullThrottle", &VehicleController::fullThrottle)
      .field("grip", &VehicleController::grip)
      .field("turnFullSpeed", &VehicleController::turnFullSpeed)
      .field("turnAcceleration", &VehicleController::turnAcceleration)
      .field("turnStopTime", &VehicleController::turnStopTime)
      .field("spawnPoint", &VehicleController::spawnPoint)
      .field("tiltNode", &VehicleController::tiltNode)
      .field("tiltProbe", &VehicleController::tiltProbe)
      .field("pitchPerAcceleration", &VehicleController::pitchPerAcceleration)
      .field("tiltSmoothing", &VehicleController::tiltSmoothing)
      .field("maxTilt", &VehicleController::maxTilt)
      .command("restartBike", &VehicleController::restart)
      .command("fullRestartBike", &VehicleController::fullRestart);
}
EXC_COMPONENT(VehicleController)

void BrakeRelay::brakeEnable() {
  if (auto* v = engine().findObjectOfType<VehicleController>()) v->setReverse(true);
}
void BrakeRelay::brakeDisable() {
  if (auto* v = engine().findObjectOfType<VehicleController>()) v->setReverse(false);
}
void BrakeRelay::describe(TypeBuilder<BrakeRelay>& b) {
  b.command("brakeEnable", &BrakeRelay::brakeEnable).command("brakeDisable", &BrakeRelay::brakeDisable);
}
EXC_COMPONENT(BrakeRelay)

bool CameraKeepOut::contains(const Vec3& world, float margin) const {
  const GameObject& o = gameObject();
  const Vec3 away = world - o.position();
  // Beyond the sphere around the box (with room for rounding) it cannot be inside:
  // that spares the world rotation of a box deep in a machine on most frames.
  const float reach = 1.01f * (glm::length(center) + glm::length(size * 0.5f + Vec3(margin))) + 1e-3f;
  if (glm::dot(away, away) > reach * reach) return false;
  const Vec3 local = glm::inverse(o.rotation()) * away - center;
  const Vec3 h = size * 0.5f + Vec3(margin);
  return std::abs(local.x) < h.x && std::abs(local.y) < h.y && std::abs(local.z) < h.z;
}

Vec3 CameraKeepOut::clear(Engine& e, Vec3 p, float margin) {
  static std::vector<CameraKeepOut*> boxes;  // kept between calls: no allocation per frame
  e.findObjectsOfType(boxes);
  for (CameraKeepOut* k : boxes) {
    if (!k->enabled() || !k->contains(p, margin)) continue;
    const GameObject& o = k->gameObject();
    const Quat r = o.rotation();
    Vec3 local = glm::inverse(r) * (p - o.position()) - k->center;
    local.y = k->size.y * 0.5f + margin;
    p = o.position() + r * (local + k->center);
  }
  return p;
}

void CameraKeepOut::describe(TypeBuilder<CameraKeepOut>& b) {
  b.field("size", &CameraKeepOut::size).field("center", &CameraKeepOut::center);
}
EXC_COMPONENT(CameraKeepOut)

GameObject* FollowCamera::followed() const {
  if (GameObject* t = target.get(); t && t->activeInHierarchy()) return t;
  auto* v = engine().findObjectOfType<VehicleController>();
  return v ? &v->gameObject() : nullptr;
}

// `pos` moved along its line to `look` in front of the nearest solid that blocks it; the
// followed vehicle's own body never does.
Vec3 FollowCamera::inSight(const GameObject* t, const Vec3& look, const Vec3& pos) {
  auto* w = PhysicsWorld::of(engine());
  if (!w) return pos;
  const GameObject* body = t;
  while (body && !body->getComponent<Rigidbody>()) body = body->parent();
  Vec3 hit;
  if (!w->raycast(look, pos, hit, false, body)) return pos;
  const Vec3 line = pos - look;
  const float length = glm::length(line), blocked = glm::length(hit - look);
  constexpr float kMargin = 0.4f, kNearest = 1.5f;
  return look + line * (std::max(kNearest, blocked - kMargin) / std::max(length, 1e-3f));
}

void FollowCamera::lateUpdate() {
  GameObject* t = followed();
  if (!t) return;
  GameObject& me = gameObject();
  const Vec3 tp = t->position();
  Vec3 back = forwardOf(t->rotation());
  back.y = 0;
  back = glm::dot(back, back) > 1e-6f ? glm::normalize(back) : Vec3(0, 0, 1);
  // From above with north up, the view never turns with the target: it sits over it.
  Vec3 want = northUp ? tp + Vec3(0, height, 0) : tp - back * distance + Vec3(0, height, 0);
  // A new target, or one that was teleported (a restart), is joined at once instead of chased.
  const float far = 3 * (distance + height);
  const bool jump = !(last_ == t->id()) || glm::dot(want - me.position(), want - me.position()) > far * far;
  last_ = t->id();
  Vec3 pos = want;
  if (!jump) {
    const float k = 1.0f - std::exp(-smoothing * engine().time.deltaTime());
    pos = me.position() + (want - me.position()) * k;
  }
  // Never below the ground: not under the target's feet, nor under static ground below us.
  // The ground under the camera is probed again once it has moved half a metre, or every
  // half second of frames (static ground rarely changes).
  const Vec2 at(pos.x, pos.z);
  if (jump || ++probeAge_ > 30 || glm::dot(at - probeAt_, at - probeAt_) > 0.25f) {
    probeAge_ = 0;
    probeAt_ = at;
    groundY_ = -1e30f;
    Vec3 hit;
    if (auto* w = PhysicsWorld::of(engine()); w && w->raycast(pos + Vec3(0, 50, 0), pos - Vec3(0, 50, 0), hit, true))
      groundY_ = hit.y;
  }
  pos.y = std::max(pos.y, std::max(tp.y, groundY_) + groundClearance);
  if (keepInSight && !northUp) pos = inSight(t, tp + Vec3(0, lookHeight, 0), pos);
  pos = CameraKeepOut::clear(engine(), pos);
  me.setPosition(pos);
  if (northUp) {
    me.setRotation(glm::quatLookAtLH(Vec3(0, -1, 0), Vec3(0, 0, 1)));
    return;
  }
  const Vec3 look = tp + Vec3(0, lookHeight, 0) - pos;
  if (glm::dot(look, look) > 1e-6f) me.setRotation(glm::quatLookAtLH(glm::normalize(look), Vec3(0, 1, 0)));
}

void FollowCamera::describe(TypeBuilder<FollowCamera>& b) {
  b.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("smoothing", &FollowCamera::smoothing)
      .field("groundClearance", &FollowCamera::groundClearance)
      .field("northUp", &FollowCamera::northUp)
      .field("keepInSight", &FollowCamera::keepInSight);
}
EXC_COMPONENT(FollowCamera)

void MiniMap::markers(std::vector<MinimapMarker*>& out) const {
  engine().findObjectsOfType(out);
  out.erase(std::remove_if(out.begin(), out.end(), [](MinimapMarker* m) { return !m->shown(); }), out.end());
}
void MiniMap::describe(TypeBuilder<MiniMap>& b) { b.field("target", &MiniMap::target).field("range", &MiniMap::range); }
EXC_COMPONENT(MiniMap)

void MinimapMarker::describe(TypeBuilder<MinimapMarker>& b) { b.field("color", &MinimapMarker::color).field("icon", &MinimapMarker::icon); }
EXC_COMPONENT(MinimapMarker)

// ---- screen fade ------------------------------------------------------------------------

void ScreenFade::fadeIn(float s) { queue_.push_back({1, s}); }
void ScreenFade::fadeOut(float s) { queue_.push_back({0, s}); }
void ScreenFade::clear() {
  queue_.clear();
  opacity_ = 0;
  started_ = false;
}
ScreenFade* ScreenFade::instance(Engine& e) { return e.findObjectOfType<ScreenFade>(); }

void ScreenFade::update() { advance(engine().time.deltaTime()); }

void ScreenFade::advance(float dt) {
  // A request starts from whatever opacity the previous one left; time left over when
  // one ends goes on to the next, so a queue takes exactly the sum of its durations.
  while (!queue_.empty()) {
    const Request r = queue_.front();
    if (!started_) {
      started_ = true;
      from_ = opacity_;
      elapsed_ = 0;
    }
    elapsed_ += dt;
    dt = 0;
    if (r.seconds > 0 && elapsed_ < r.seconds) {
      opacity_ = from_ + (r.target - from_) * (elapsed_ / r.seconds);
      return;
    }
    dt = r.seconds > 0 ? elapsed_ - r.seconds : elapsed_;
    opacity_ = r.target;
    started_ = false;
    queue_.erase(queue_.begin());
  }
}
void ScreenFade::describe(TypeBuilder<ScreenFade>& b) { b.field("color", &ScreenFade::color); }
EXC_COMPONENT(ScreenFade)

}  // namespace eng
