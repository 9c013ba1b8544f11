#include "game/excavator/playerCOl.h"

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"

namespace game {

void playerCOl::onTriggerEnter(eng::GameObject& other) {
  if (!other.compareTag("destination")) return;
  eng::Engine& e = engine();
  // The burst goes up where the marker stood, not where the rig happens to keep it.
  if (auto* star = componentOn<eng::ParticleSystem>(e, "star")) {
    star->gameObject().setPosition(other.position() + eng::Vec3(0, 3, 0));
    star->play();
  }
  e.destroy(other);
  GameManager::Instance().GameStatus = "Win";
  tellDirector(e, "levelChecking");
}

EXC_COMPONENT(playerCOl)

}  // namespace game
