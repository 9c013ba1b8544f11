#include "game/menus/SoundControllerInWholeGame.h"

#include "game/menus/SoundSettings.h"

namespace game {

// Once, at creation: a later toggle reaches only the source SoundSettings holds.
void SoundControllerInWholeGame::awake() {
  if (AudioLisner) AudioLisner->setEnabled(engine().settings.get(kSoundKey, 0) == 0);
}

void SoundControllerInWholeGame::describe(eng::TypeBuilder<SoundControllerInWholeGame>& b) {
  b.field("AudioLisner", &SoundControllerInWholeGame::AudioLisner);
}
EXC_COMPONENT(SoundControllerInWholeGame)

}  // namespace game
