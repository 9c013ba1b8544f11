#pragma once
#include <vector>

#include "platform/engine.h"

namespace game {

// Menus and windows by keyboard (a gamepad's d-pad and buttons arrive as keys): the
// arrows or Tab move a framed choice between the buttons a pointer could press, Enter
// or Space presses it, Escape presses the scene's way back. Which keys act follows the
// scene's part of the one keymap: in play the arrows and Space drive, so Tab chooses
// and Enter presses there.
class MenuKeys : public eng::Component {
 public:
  // Chosen when nothing is: the first of these a pointer could press. Enter with nothing
  // chosen presses it at once.
  std::vector<eng::ObjectRef> first;
  // Escape presses the first of these a pointer could press.
  std::vector<eng::ObjectRef> back;

  void update() override;
  static void describe(eng::TypeBuilder<MenuKeys>& b);

 private:
  eng::GameObject* firstReachable(const std::vector<eng::ObjectRef>& list);
};

}  // namespace game
