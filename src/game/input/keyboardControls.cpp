/*
 * Turns button state into driving values once a frame. The button commands mostly set flags, and
 * update() folds those flags, the tilt reading and three key actions into the DriveInput record
 * that start() finds on "gameScenario". Without that record update() does nothing. Brake messages
 * take a separate way, sent by name to the object called "rigid_bike".
 */
#include "game/input/keyboardControls.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/core/PlayerOptions.h"
#include "platform/keymap.h"

namespace game {

namespace {
// The bicycle kit's throttle values; both positive, reverse is a gear, not a sign.
constexpr float kForwardThrottle = 0.37167448f;
constexpr float kReverseThrottle = 0.958529f;
}  // namespace

void keyboardControls::start() {
  ctrlHub = engine().find("gameScenario");
  if (eng::GameObject* hub = ctrlHub.get()) outsideControls = hub->getComponent<eng::DriveInput>();
}

void keyboardControls::toBike(const char* command) {
  // Nothing may carry "rigid_bike"; the commands are then skipped.
  if (eng::GameObject* bike = engine().find("rigid_bike")) engine().sendMessage(*bike, command);
}

void keyboardControls::raceButtonup() {
  race = false;
  if (auto* in = outsideControls.get()) in->Vertical = 0;
}

void keyboardControls::reverseButtomup() {
  Reverse = false;
  toBike("brakeDisable");
  if (auto* in = outsideControls.get()) in->Vertical = 0;
  // The brake goes on here and abc() takes it off 0.3 s later, through the same flag the brake
  // button uses.
  brake = true;
  startSequence(abc());
}

eng::Task keyboardControls::abc() {
  co_await eng::waitSeconds(0.3f);
  brake = false;
}

void keyboardControls::update() {
  eng::DriveInput* in = outsideControls.get();
  if (!in) return;
  const int steering = GameManager::Instance().controlNumber;
  eng::Engine& e = engine();

  // Read each frame: the settings window may change it while the level plays.
  if (steering == 2) in->Horizontal = PlayerOptions::readTilt(e.settings).steer(e.input.acceleration());

  // Reverse wins over race: with both held this branch writes 0, and the next block then replaces
  // it with the reverse throttle.
  if (!race || Reverse) {
    in->Vertical = 0;
  } else {
    toBike("brakeDisable");
    in->Vertical = kForwardThrottle;
  }
  if (Reverse) {
    toBike("brakeEnable");
    in->Vertical = kReverseThrottle;
  }

  if (steering == 1) {
    // Steering moves by 0.1 a frame, so full lock takes about ten frames from the centre. Both
    // buttons held from 0 give 0.1 and then 0 again, while letting go of both snaps back to the
    // centre at once.
    if (right) in->Horizontal = std::min(in->Horizontal + 0.1f, 1.0f);
    if (left) in->Horizontal = std::max(in->Horizontal - 0.1f, -1.0f);
    if (!left && !right) in->Horizontal = 0;
  }

  in->rearBrakeOn = brake;
  in->restartBike = eng::actionHeld(e.input, eng::KeyAction::SetBack);
  in->fullRestartBike = eng::actionHeld(e.input, eng::KeyAction::SetBackToStart);
  in->reverse = eng::actionDown(e.input, eng::KeyAction::ReverseFlag);
}

void keyboardControls::describe(eng::TypeBuilder<keyboardControls>& b) {
  b.command("raceButtonDown", &keyboardControls::raceButtonDown)
      .command("raceButtonup", &keyboardControls::raceButtonup)
      .command("brakeButtonDown", &keyboardControls::brakeButtonDown)
      .command("brakeButtomup", &keyboardControls::brakeButtomup)
      .command("leftButtonDown", &keyboardControls::leftButtonDown)
      .command("leftButtomup", &keyboardControls::leftButtomup)
      .command("rightButtonDown", &keyboardControls::rightButtonDown)
      .command("rightButtomup", &keyboardControls::rightButtomup)
      .command("reverseButtonDown", &keyboardControls::reverseButtonDown)
      .command("reverseButtomup", &keyboardControls::reverseButtomup)
      .command("abc", &keyboardControls::abc);
}
EXC_COMPONENT(keyboardControls)

}  // namespace game
