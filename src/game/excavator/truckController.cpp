#include "game/excavator/truckController.h"

#include <string>

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"

namespace game {

void truckController::onTriggerEnter(eng::GameObject& other) {
  if (!other.compareTag("destination") || once) return;
  once = true;
  eng::Engine& e = engine();
  GameManager& gm = GameManager::Instance();
  const int level = gm.CurrentLevel;
  if (levelIn(level, {3, 4, 6, 7})) {
    gm.GameStatus = "win";
    tellDirector(e, "OnLevelStatus");
  } else if (level == 8 || (level == 5 && !gm.SecondPart)) {
    gm.SecondPart = true;
    ++Goals;
    e.log.debug("goals" + std::to_string(Goals));
    if (Goals == 1) tellDirector(e, "resetAllValues");
  }
}

EXC_COMPONENT(truckController)

}  // namespace game
