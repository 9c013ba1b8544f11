/*
 * Turns key states into presses, releases and clicks on the on-screen widgets, once per frame, so
 * the widgets' own handlers do the work. Driving keys are tracked from press to release, window
 * and camera keys are single clicks. The arm sliders come last and move only while the game state
 * says the arm controls are enabled, at a rate that ramps up with the time a key is held.
 */
#include "game/input/DesktopDriveKeys.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "platform/keymap.h"
#include "platform/ui.h"

namespace game {

namespace {
using eng::KeyAction;

struct DriveKey {
  KeyAction action;
  const char* button;
};
const DriveKey kDrive[] = {
    {KeyAction::DriveForward, "DriveCanvas/Throttle"}, {KeyAction::DriveReverse, "DriveCanvas/Reverse"},
    {KeyAction::SteerLeft, "DriveCanvas/Left"},        {KeyAction::SteerRight, "DriveCanvas/Right"},
    {KeyAction::Brake, "DriveCanvas/Brake"},
};

struct SliderKeys {
  const char* slider;
  KeyAction up, down;
  float DesktopDriveKeys::*rate;
};
const SliderKeys kSliders[] = {
    {"SliderToolBase", KeyAction::SwingRight, KeyAction::SwingLeft, &DesktopDriveKeys::baseRate},
    {"SliderToolMiddle", KeyAction::BoomUp, KeyAction::BoomDown, &DesktopDriveKeys::middleRate},
    {"SliderToolTop", KeyAction::BucketTip, KeyAction::BucketScoop, &DesktopDriveKeys::topRate},
};

// "DriveCanvas/Left": a root object by name, then a child path.
eng::GameObject* widget(eng::Engine& e, const char* path) {
  // A path without a slash names a root object alone: the search takes the whole string and that
  // root is returned.
  std::string_view p(path);
  const size_t slash = p.find('/');
  eng::GameObject* root = e.find(p.substr(0, slash));
  if (!root || slash == std::string_view::npos) return root;
  return root->findChild(p.substr(slash + 1));
}

void clickIfReachable(eng::Engine& e, eng::GameObject* b) {
  if (b && e.ui->reachable(*b)) e.ui->click(*b);
}
}  // namespace

void DesktopDriveKeys::update() {
  eng::Engine& e = engine();
  const eng::Input& in = e.input;

  // A covered or hidden button cannot be pressed, but a held one can always be let go.
  for (size_t i = 0; i < std::size(kDrive); ++i) {
    eng::GameObject* b = e.findPath(kDrive[i].button, buttons_[i]);
    // `held_` keeps the answer of the press, so one the button turned down is not released later.
    // The index ties `held_`, `buttons_` and `kDrive` together, so a new driving key needs both
    // arrays enlarged.
    if (!held_[i] && eng::actionDown(in, kDrive[i].action) && b && e.ui->reachable(*b)) held_[i] = e.ui->press(*b);
    if (held_[i] && !eng::actionHeld(in, kDrive[i].action)) {
      held_[i] = false;
      if (b) e.ui->release(*b);
    }
  }

  if (eng::actionDown(in, KeyAction::ArmPanel)) clickIfReachable(e, e.find("Exacavator"));
  if (eng::actionDown(in, KeyAction::Camera)) clickIfReachable(e, e.find("CameraButton"));
  if (eng::actionDown(in, KeyAction::Help)) clickIfReachable(e, e.find("HelpButton"));
  // Escape is back: it closes the open pause or help window, or else pauses. Under a
  // result or settings window none of these can be reached, so it does nothing there.
  if (eng::actionDown(in, KeyAction::Pause)) {
    eng::GameObject* resume = e.find("PauseDialog") ? widget(e, "PauseDialog/Window/ResumeButton") : nullptr;
    eng::GameObject* gotIt = e.find("Instruction_Panel") ? widget(e, "Instruction_Panel/Window/GotItButton") : nullptr;
    if (resume && e.ui->reachable(*resume))
      e.ui->click(*resume);
    else if (gotIt && e.ui->reachable(*gotIt))
      e.ui->click(*gotIt);
    else
      clickIfReachable(e, e.find("PauseButton"));
  }

  if (!GameManager::Instance().isEnableExacavatorControls) {
    // With the arm controls off the ramps restart, so a key held across the change begins again at
    // `tapShare`.
    for (float& h : heldFor_) h = 0;
    return;
  }
  const float dt = e.time.unscaledDeltaTime();
  for (size_t i = 0; i < std::size(kSliders); ++i) {
    const SliderKeys& k = kSliders[i];
    // Both keys held cancel to 0, which also restarts the ramp.
    const float dir = (eng::actionHeld(in, k.up) ? 1.0f : 0.0f) - (eng::actionHeld(in, k.down) ? 1.0f : 0.0f);
    if (dir == 0) {
      heldFor_[i] = 0;
      continue;
    }
    // The rate at the middle of this frame's share of the ramp.
    const float mid = heldFor_[i] + dt * 0.5f;
    heldFor_[i] += dt;
    // With the default 0.3 share, 0.5 s ramp and rate 60, two frames of 0.1 s give shares 0.37 and
    // 0.51, moving 2.22 + 3.06 = 5.28 units; one frame of 0.2 s gives 0.44 and the same 5.28, so
    // the ramp does not depend on frame rate. A ramp of zero or less skips the division and runs
    // at full rate.
    const float share = rampSeconds > 0 ? std::min(1.0f, tapShare + (1 - tapShare) * mid / rampSeconds) : 1.0f;
    eng::GameObject* o = e.find(k.slider);
    auto* s = o ? o->getComponent<eng::Slider>() : nullptr;
    if (s && s->interactable && e.ui->reachable(*o)) s->setValue(s->value() + dir * this->*k.rate * share * dt);
  }
}

void DesktopDriveKeys::describe(eng::TypeBuilder<DesktopDriveKeys>& b) {
  b.field("baseRate", &DesktopDriveKeys::baseRate)
      .field("middleRate", &DesktopDriveKeys::middleRate)
      .field("topRate", &DesktopDriveKeys::topRate)
      .field("tapShare", &DesktopDriveKeys::tapShare)
      .field("rampSeconds", &DesktopDriveKeys::rampSeconds);
}
EXC_COMPONENT(DesktopDriveKeys)

}  // namespace game
