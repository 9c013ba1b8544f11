#include "game/excavator/craneControls.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"

namespace game {

namespace {
void pose(const eng::ObjectRef& joint, float x, float y, float z) {
  eng::GameObject* j = joint.get();
  if (!j) return;
  // The same pose again is no move: rewriting it would make everything that hangs on the
  // joint (rams, the bucket's trigger) look moved to whoever watches transforms.
  const eng::Quat q = eng::eulerToQuat({x, y, z});
  if (q != j->localRotation()) j->setLocalRotation(q);
}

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

void craneControls::update() {
  eng::Engine& e = engine();
  RotationA = sliderValue(e, "SliderToolTop", sliders_[0]);
  pose(myObject1, 0, 0, std::clamp(RotationA, -10.0f, 90.0f));
  RotationB = sliderValue(e, "SliderToolMiddle", sliders_[1]);
  pose(myObject2, 270, 180, std::clamp(RotationB, 0.0f, 50.0f));
  RotationC = sliderValue(e, "SliderToolBase", sliders_[2]);
  pose(myObject3, 270, 0, std::clamp(RotationC, -200.0f, 200.0f));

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
