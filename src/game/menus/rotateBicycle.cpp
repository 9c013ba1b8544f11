#include "game/menus/rotateBicycle.h"

#include "platform/engine.h"

namespace game {

// Per frame, not per second: 120 degrees a second at the menu's 60 fps target.
void rotateBicycle::update() { gameObject().rotate(eng::Vec3(0, 1, 0), 2.0f, true); }

EXC_COMPONENT(rotateBicycle)

}  // namespace game
