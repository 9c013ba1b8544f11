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
  // A tap moves a slider a few units and a hold soon runs at the full rate: the swing's
  // window over a pile is only a few degrees wide, and a 0.15 s tap at full rate jumps it.
  float tapShare = 0.3f;    // share of the rate when a key goes down
  float rampSeconds = 0.5f; // held this long, a key runs at the full rate

  void update() override;
  static void describe(eng::TypeBuilder<DesktopDriveKeys>& b);

 private:
  bool held_[5] = {};  // driving buttons this component pressed and has not let go
  eng::Engine::FindCache buttons_[5];  // those buttons, looked up every frame
  float heldFor_[3] = {};              // how long each slider's key has been held
};

}  // namespace game
