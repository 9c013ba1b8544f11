#include "game/excavator/truckController.h"

#include <string>

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"
#include "platform/physics.h"

namespace game {

void truckController::start() { startRotation_ = gameObject().rotation(); }

void truckController::onTriggerEnter(eng::GameObject& other) {
  if (!other.compareTag("destination") || once) return;
  once = true;
  GameManager& gm = GameManager::Instance();
  if (!gm.Level.truck()) return;  // a drop-area level has no delivery to count
  eng::Engine& e = engine();
  if (!gm.Level.twoPart()) {
    gm.GameStatus = "win";
    tellDirector(e, "OnLevelStatus");
  } else if (!gm.SecondPart) {
    gm.SecondPart = true;
    // The second load is tipped into the truck where it waits, and that work spot is laid
    // out for a truck standing on the delivery point; it stopped wherever its first contact
    // left it. The camera changes to the excavator now, so the truck is parked on its mark.
    if (auto* rb = gameObject().getComponent<eng::Rigidbody>()) {
      const eng::Vec3 mark = other.position();
      rb->teleport(eng::Vec3(mark.x, gameObject().position().y, mark.z), startRotation_);
    }
    ++Goals;
    e.log.debug("goals" + std::to_string(Goals));
    if (Goals == 1) tellDirector(e, "resetAllValues");
  }
}

EXC_COMPONENT(truckController)

}  // namespace game
