#include "platform/packages.h"

#include <algorithm>

namespace eng {

// ---- physics components (state only until the world simulates them) ----------------

Vec3 Rigidbody::velocity() const { return velocity_; }
void Rigidbody::setVelocity(const Vec3& v) { velocity_ = v; }
Vec3 Rigidbody::angularVelocity() const { return angular_; }
void Rigidbody::setAngularVelocity(const Vec3& v) { angular_ = v; }
void Rigidbody::addForce(const Vec3&) {}
void Rigidbody::addTorque(const Vec3&) {}
void Rigidbody::teleport(const Vec3& p, const Quat& r) {
  gameObject().setPosition(p);
  gameObject().setRotation(r);
  velocity_ = angular_ = Vec3(0.0f);
}
void Rigidbody::describe(TypeBuilder<Rigidbody>& b) {
  b.field("mass", &Rigidbody::mass)
      .field("isKinematic", &Rigidbody::isKinematic)
      .field("linearDamping", &Rigidbody::linearDamping)
      .field("angularDamping", &Rigidbody::angularDamping)
      .field("centerOfMass", &Rigidbody::centerOfMass)
      .field("freezeRotationXZ", &Rigidbody::freezeRotationXZ);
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
void VehicleController::describe(TypeBuilder<VehicleController>& b) {
  b.field("kind", &VehicleController::kind)
      .field("topSpeed", &VehicleController::topSpeed)
      .field("reverseSpeed", &VehicleController::reverseSpeed)
      .field("acceleration", &VehicleController::acceleration)
      .field("turnRate", &VehicleController::turnRate)
      .field("brakeDeceleration", &VehicleController::brakeDeceleration)
      .field("spawnPoint", &VehicleController::spawnPoint);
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

void FollowCamera::describe(TypeBuilder<FollowCamera>& b) {
  b.field("target", &FollowCamera::target)
      .field("distance", &FollowCamera::distance)
      .field("height", &FollowCamera::height)
      .field("lookHeight", &FollowCamera::lookHeight)
      .field("smoothing", &FollowCamera::smoothing);
}
EXC_COMPONENT(FollowCamera)

void MiniMap::describe(TypeBuilder<MiniMap>& b) { b.field("target", &MiniMap::target).field("range", &MiniMap::range); }
EXC_COMPONENT(MiniMap)

void MinimapMarker::describe(TypeBuilder<MinimapMarker>& b) { b.field("color", &MinimapMarker::color); }
EXC_COMPONENT(MinimapMarker)

// ---- screen fade ------------------------------------------------------------------------

void ScreenFade::fadeIn(float s) { queue_.push_back({1, s}); }
void ScreenFade::fadeOut(float s) { queue_.push_back({0, s}); }
ScreenFade* ScreenFade::instance(Engine& e) { return e.findObjectOfType<ScreenFade>(); }

void ScreenFade::update() {
  if (queue_.empty()) return;
  const Request r = queue_.front();
  if (elapsed_ == 0) from_ = opacity_;
  elapsed_ += engine().time.deltaTime();
  const float t = r.seconds <= 0 ? 1.0f : std::min(1.0f, elapsed_ / r.seconds);
  opacity_ = from_ + (r.target - from_) * t;
  if (t >= 1.0f) {
    opacity_ = r.target;
    queue_.erase(queue_.begin());
    elapsed_ = 0;
  }
}
void ScreenFade::describe(TypeBuilder<ScreenFade>& b) { b.field("color", &ScreenFade::color); }
EXC_COMPONENT(ScreenFade)

}  // namespace eng
