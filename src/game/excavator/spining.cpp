#include "game/excavator/spining.h"

#include "game/core/GameManager.h"

namespace game {

void spining::start() { rend = gameObject().getComponent<eng::MeshRenderer>(); }

void spining::update() {
  const GameManager& gm = GameManager::Instance();
  eng::MeshRenderer* r = rend.get();
  if (!gm.startWheelSpining || !r) return;
  // A function of the clock, not a running sum: the texture jumps to where the
  // current time puts it when the vehicle starts again.
  const float d = static_cast<float>(engine().time.time()) * scrollSpeed;
  r->material.offset = eng::Vec2(0, gm.wheelSpiningDirecton ? d : -d);
}

void spining::describe(eng::TypeBuilder<spining>& b) { b.field("scrollSpeed", &spining::scrollSpeed); }
EXC_COMPONENT(spining)

}  // namespace game
