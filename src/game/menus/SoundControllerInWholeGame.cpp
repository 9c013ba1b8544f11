#include "game/menus/SoundControllerInWholeGame.h"

#include "game/menus/SoundSettings.h"

namespace game {

// Once, at creation: a later toggle reaches only the source SoundSettings holds.
// The setting also reaches every other sound of the scene (vehicles, jingles, clicks)
// through the engine's sound switch.
void SoundControllerInWholeGame::awake() {
  const bool on = engine().settings.get(kSoundKey, 0) == 0;
  engine().soundOn = on;
  if (AudioLisner) AudioLisner->setEnabled(on);
}

void SoundControllerInWholeGame::describe(eng::TypeBuilder<SoundControllerInWholeGame>& b) {
  b.field("AudioLisner", &SoundControllerInWholeGame::AudioLisner);
}
EXC_COMPONENT(SoundControllerInWholeGame)

}  // namespace game
