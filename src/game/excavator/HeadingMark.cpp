/*
 * Shows the arrow only while the main camera has a north-up follow view and a vehicle exists, then
 * places it above that vehicle and turns it to match.
 */
#include "game/excavator/HeadingMark.h"

#include <cmath>

#include "platform/packages.h"
#include "platform/render_model.h"

namespace game {

void HeadingMark::lateUpdate() {
  eng::GameObject* a = arrow.get();
  if (!a) return;
  eng::Engine& e = engine();
  eng::Camera* cam = eng::Camera::main(e);
  auto* follow = cam ? cam->gameObject().getComponent<eng::FollowCamera>() : nullptr;
  auto* v = e.findObjectOfType<eng::VehicleController>();
  const bool show = follow && follow->northUp && v;
  if (a->activeSelf() != show) a->setActive(show);
  if (!show) return;
  const eng::GameObject& machine = v->gameObject();
  const eng::Vec3 f = machine.forward();
  a->setPosition(machine.position() + eng::Vec3(0, above, 0));
  // Uses only the flat part of the forward vector, so the arrow stays level on slopes; forward
  // along +x gives 90 degrees.
  a->setRotation(glm::angleAxis(std::atan2(f.x, f.z), eng::Vec3(0, 1, 0)));
}

void HeadingMark::describe(eng::TypeBuilder<HeadingMark>& b) {
  b.field("arrow", &HeadingMark::arrow).field("above", &HeadingMark::above);
}
EXC_COMPONENT(HeadingMark)

}  // namespace game
