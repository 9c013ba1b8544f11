#include "game/menus/LevelSelect.h"

#include "game/core/GameManager.h"
#include "game/core/Preferences.h"

namespace game {

void LevelSelect::start() {
  if (FillBar) FillBar->setValue(0);
  lockLevels();
  auto& gm = GameManager::Instance();
  gm.donewithDroping = false;
  gm.isEnableExacavatorControls = false;
  gm.isnotInRange = false;
}

// Only ever locks: the buttons of reached levels keep their authored state.
void LevelSelect::lockLevels() {
  for (size_t i = 0; i < LevelButtons.size(); ++i) {
    const int unlocked = Preferences::Instance().Level();
    if (static_cast<long>(i) >= unlocked && Locked)
      if (eng::Button* b = LevelButtons[i].get()) b->interactable = false;
  }
}

// No check against stored progress here: locking is the buttons' business.
void LevelSelect::PlayLevel(int level) {
  auto& gm = GameManager::Instance();
  gm.CurrentLevel = level;
  gm.SessionStatus = 1;
  if (Load_Screen) Load_Screen->setActive(true);
  startSequence(LevelStart());
}

eng::Task LevelSelect::LevelStart() {
  co_await eng::waitSeconds(0.5f);  // game time: a frozen clock holds the load back
  engine().loadScene(2);
}

void LevelSelect::BackBtn() { engine().loadScene(0); }
void LevelSelect::GameQuit() { engine().quit(); }

void LevelSelect::describe(eng::TypeBuilder<LevelSelect>& b) {
  b.field("Load_Screen", &LevelSelect::Load_Screen)
      .field("Locked", &LevelSelect::Locked)
      .field("LevelButtons", &LevelSelect::LevelButtons)
      .field("FillBar", &LevelSelect::FillBar)
      .command("PlayLevel", &LevelSelect::PlayLevel)
      .command("BackBtn", &LevelSelect::BackBtn)
      .command("GameQuit", &LevelSelect::GameQuit);
}
EXC_COMPONENT(LevelSelect)

}  // namespace game
