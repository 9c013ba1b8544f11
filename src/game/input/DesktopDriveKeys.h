#pragma once
#include "platform/engine.h"

namespace game {

// Desktop stand-in for the touch screen, with the keys of the one keymap
// (platform/keymap.h): driving keys press and release the on-screen driving
// buttons, the arm keys drag the three sliders, and E, V, H and Escape press the
// buttons they name. A key acts only where a pointer could: on a widget that is
// shown and not covered by a dialog.
class DesktopDriveKeys : public eng::Component {
 public:
  float baseRate = 60;    // slider units per second of real time
  float middleRate = 30;
  float topRate = 60;

  void update() override;
  static void describe(eng::TypeBuilder<DesktopDriveKeys>& b);

 private:
  bool held_[5] = {};  // driving buttons this component pressed and has not let go
  eng::Engine::FindCache buttons_[5];  // those buttons, looked up every frame
};

}  // namespace game
