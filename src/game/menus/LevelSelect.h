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

  void start() override;

  void PlayLevel(int level);
  void BackBtn();
  void GameQuit();

  static void describe(eng::TypeBuilder<LevelSelect>& b);

 private:
  void lockLevels();
  eng::Task LevelStart();
};

}  // namespace game
