#pragma once
// The level-select screen: one button per level, the ones not reached yet locked,
// and the chosen level started after a short loading screen.
#include <vector>

#include "platform/ui.h"

namespace game {

class LevelSelect : public eng::Component {
 public:
  eng::ObjectRef Load_Screen;  // authored inactive
  bool Locked = false;
  std::vector<eng::Ref<eng::Button>> LevelButtons;  // entry i is level i + 1
  eng::Ref<eng::Slider> FillBar;
  // Each button's "Stars/Star0..2" light up to the level's best rating; "Lock" shows on locked
  // buttons in place of the number ("Label").
  eng::Color StarOn{1.0f, 0.83f, 0.28f, 1};
  eng::Color StarOff{1, 1, 1, 0.22f};

  void start() override;
  // Another copy of the game (a second browser tab) may unlock levels meanwhile.
  void update() override;

  void PlayLevel(int level);
  void BackBtn();
  void GameQuit();

  static void describe(eng::TypeBuilder<LevelSelect>& b);

 private:
  void lockLevels();
  void showProgress();
  std::vector<bool> lockedHere_;  // the buttons this screen locked, the only ones it may unlock
  unsigned seenRevision_ = 0;
  eng::Task LevelStart();
};

}  // namespace game
