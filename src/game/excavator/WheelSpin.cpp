/*
 * Rolls a wheel as far as its vehicle travels and eases a steered wheel's pivot towards the
 * driver's input. The vehicle and the input are looked up once in start(), and update() does
 * nothing without a vehicle.
 */
#include "game/excavator/WheelSpin.h"

#include <algorithm>
#include <cmath>

namespace game {

void WheelSpin::start() {
  vehicle_ = gameObject().getComponentInParent<eng::VehicleController>();
  if (eng::GameObject* g = engine().find("gameScenario")) input_ = g->getComponent<eng::DriveInput>();
}

void WheelSpin::update() {
  eng::VehicleController* v = vehicle_.get();
  if (!v) return;
  const float dt = engine().time.deltaTime();
  // Speed over radius is radians per second: 5 m/s on a 0.5 m wheel gives 10, about 573 degrees
  // per second. The 0.05 floor keeps a zero radius from dividing by zero.
  if (const float turn = glm::degrees(v->speed() / std::max(radius, 0.05f)) * dt; turn != 0) {
    angle_ = std::fmod(angle_ + turn, 360.0f);
    gameObject().setLocalEulerAngles({angle_, 0, 0});
  }
  if (!steers) return;
  eng::DriveInput* in = input_.get();
  // With no input or no driver the target is 0, so the wheels ease back to straight.
  const float want = in && v->isDriven() ? std::clamp(in->Horizontal, -1.0f, 1.0f) * maxSteer : 0.0f;
  if (std::abs(want - steer_) < 1e-3f) return;
  // A steering box takes a moment; the wheels never snap.
  steer_ += (want - steer_) * (1.0f - std::exp(-8.0f * dt));
  if (eng::GameObject* pivot = gameObject().parent()) pivot->setLocalEulerAngles({0, steer_, 0});
}

void WheelSpin::describe(eng::TypeBuilder<WheelSpin>& b) {
  b.field("radius", &WheelSpin::radius).field("steers", &WheelSpin::steers).field("maxSteer", &WheelSpin::maxSteer);
}
EXC_COMPONENT(WheelSpin)

}  // namespace game
