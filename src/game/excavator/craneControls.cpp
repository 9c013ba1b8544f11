#include "game/excavator/craneControls.h"

#include <algorithm>
#include <cmath>

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"

namespace game {

namespace {

// The vehicle package reports its gear changes; the track scroll direction follows them.
const bool kReverseHook = [] {
  eng::VehicleController::onReverseChanged = [](bool reversing) { GameManager::Instance().wheelSpiningDirecton = reversing; };
  return true;
}();
}  // namespace

void craneControls::start() {
  eng::Engine& e = engine();
  myObject1 = e.find("tooltop");
  myObject2 = e.find("toolMiddle");
  myObject3 = e.find("ToolBase");
}

// `angle` is the one of x, y, z the slider drives.
void craneControls::pose(int i, const eng::ObjectRef& joint, float x, float y, float z, float angle) {
  eng::GameObject* j = joint.get();
  // A non-finite angle would spread through every transform below the joint for good.
  if (!j || !std::isfinite(angle)) return;
  Posed& last = posed_[i];
  // Nothing changed since this joint was last posed: the pose would come out the same.
  if (last.joint == j->id() && last.angle == angle && last.version == j->transformVersion()) return;
  // The same pose again is no move: rewriting it would make everything that hangs on the
  // joint (rams, the bucket's trigger) look moved to whoever watches transforms.
  const eng::Quat q = eng::eulerToQuat({x, y, z});
  if (q != j->localRotation()) j->setLocalRotation(q);
  last = {j->id(), angle, j->transformVersion()};
}

void craneControls::update() {
  eng::Engine& e = engine();
  RotationA = sliderValue(e, "SliderToolTop", sliders_[0]);
  const float a = std::clamp(RotationA, -10.0f, 90.0f);
  pose(0, myObject1, 0, 0, a, a);
  RotationB = sliderValue(e, "SliderToolMiddle", sliders_[1]);
  const float b = std::clamp(RotationB, 0.0f, 50.0f);
  pose(1, myObject2, 270, 180, b, b);
  RotationC = sliderValue(e, "SliderToolBase", sliders_[2]);
  const float c = std::clamp(RotationC, -200.0f, 200.0f);
  pose(2, myObject3, 270, 0, c, c);

  if (eng::Rigidbody* body = drivenBody(e)) {
    const eng::Vec3 v = body->velocity();
    GameManager::Instance().startWheelSpining = glm::dot(v, v) > 0.3f * 0.3f;
  }
}

void craneControls::describe(eng::TypeBuilder<craneControls>& b) {
  b.field("RotationA", &craneControls::RotationA)
      .field("RotationB", &craneControls::RotationB)
      .field("RotationC", &craneControls::RotationC);
}
EXC_COMPONENT(craneControls)

}  // namespace game
