/*
 * Marks the level lost at the first contact with an "env" object; isOnce makes later contacts do
 * nothing.
 */
#include "game/excavator/dropPlayer.h"

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"

namespace game {

void dropPlayer::onTriggerEnter(eng::GameObject& other) {
  if (!other.compareTag("env") || isOnce) return;
  isOnce = true;
  GameManager::Instance().GameStatus = "Loose";
  tellDirector(engine(), "OnLevelCheck");
}

EXC_COMPONENT(dropPlayer)

}  // namespace game
