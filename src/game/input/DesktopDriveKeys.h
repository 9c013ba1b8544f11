#pragma once
#include "platform/engine.h"

namespace game {

class keyboardControls;

// Desktop stand-in for the touch screen: arrows / WASD press and release the same
// commands as the on-screen driving buttons (space brakes); U/J, I/K and O/L drag
// the base, middle and top sliders while the arm panel is open; E presses the
// "Exacavator" button.
class DesktopDriveKeys : public eng::Component {
 public:
  float baseRate = 60;    // slider units per second of real time
  float middleRate = 30;
  float topRate = 60;

  void update() override;
  static void describe(eng::TypeBuilder<DesktopDriveKeys>& b);
};

}  // namespace game
