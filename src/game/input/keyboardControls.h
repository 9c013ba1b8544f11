#pragma once
#include "platform/packages.h"

namespace game {

// Turns the on-screen driving buttons, tilt and three keys into the drive input record.
class keyboardControls : public eng::Component {
 public:
  eng::ObjectRef ctrlHub;                   // "gameScenario"
  eng::Ref<eng::DriveInput> outsideControls;
  bool race = false;
  bool brake = false;
  bool left = false;
  bool right = false;
  bool Reverse = false;

  void start() override;
  void update() override;

  void raceButtonDown() { race = true; }
  void raceButtonup();
  void brakeButtonDown() { brake = true; }
  void brakeButtomup() { brake = false; }
  void leftButtonDown() { left = true; }
  void leftButtomup() { left = false; }
  void rightButtonDown() { right = true; }
  void rightButtomup() { right = false; }
  void reverseButtonDown() { Reverse = true; }
  void reverseButtomup();

  static void describe(eng::TypeBuilder<keyboardControls>& b);

 private:
  eng::Task abc();  // the short rear-brake pulse after reversing
  void toBike(const char* command);
};

}  // namespace game
