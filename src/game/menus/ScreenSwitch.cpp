#include "game/menus/ScreenSwitch.h"

#include "platform/engine.h"

namespace game {

// Hides first, so an object in both lists ends up shown.
void ScreenSwitch::Switch() {
  for (auto& o : hide)
    if (o) o->setActive(false);
  for (auto& o : show)
    if (o) o->setActive(true);
}

void ScreenSwitch::describe(eng::TypeBuilder<ScreenSwitch>& b) {
  b.field("show", &ScreenSwitch::show).field("hide", &ScreenSwitch::hide).command("Switch", &ScreenSwitch::Switch);
}
EXC_COMPONENT(ScreenSwitch)

}  // namespace game
