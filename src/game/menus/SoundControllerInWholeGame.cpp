#include "game/menus/SoundControllerInWholeGame.h"

#include "game/core/PlayerOptions.h"
#include "game/menus/SoundSettings.h"

namespace game {

// Once, at creation: a later toggle reaches only the source SoundSettings holds.
// The setting also reaches every other sound of the scene (vehicles, jingles, clicks)
// through the engine's sound switch. The player's volumes and text size reach the
// engine here too, in every scene.
void SoundControllerInWholeGame::awake() {
  const bool on = engine().settings.get(kSoundKey, 0) == 0;
  engine().soundOn = on;
  if (AudioLisner) AudioLisner->setEnabled(on);
  PlayerOptions::read(engine().settings).applyToEngine(engine());
}

void SoundControllerInWholeGame::describe(eng::TypeBuilder<SoundControllerInWholeGame>& b) {
  b.field("AudioLisner", &SoundControllerInWholeGame::AudioLisner);
}
EXC_COMPONENT(SoundControllerInWholeGame)

}  // namespace game
