#include "game/input/DesktopDriveKeys.h"

#include "game/core/GameManager.h"
#include "game/input/keyboardControls.h"
#include "platform/ui.h"

namespace game {

namespace {
using eng::Key;
using Cmd = void (keyboardControls::*)();

struct Binding {
  Key a, b;
  Cmd down, up;
};
const Binding kDrive[] = {
    {Key::Up, Key::W, &keyboardControls::raceButtonDown, &keyboardControls::raceButtonup},
    {Key::Down, Key::S, &keyboardControls::reverseButtonDown, &keyboardControls::reverseButtomup},
    {Key::Left, Key::A, &keyboardControls::leftButtonDown, &keyboardControls::leftButtomup},
    {Key::Right, Key::D, &keyboardControls::rightButtonDown, &keyboardControls::rightButtomup},
    {Key::Space, Key::None, &keyboardControls::brakeButtonDown, &keyboardControls::brakeButtomup},
};

struct SliderKeys {
  const char* slider;
  Key up, down;
  float DesktopDriveKeys::*rate;
};
const SliderKeys kSliders[] = {
    {"SliderToolBase", Key::U, Key::J, &DesktopDriveKeys::baseRate},
    {"SliderToolMiddle", Key::I, Key::K, &DesktopDriveKeys::middleRate},
    {"SliderToolTop", Key::O, Key::L, &DesktopDriveKeys::topRate},
};

// Keys act through the same buttons a finger presses, so a hidden or locked one does nothing.
void clickButton(eng::Engine& e, const char* name) {
  if (eng::GameObject* b = e.find(name)) e.ui->click(*b);
}
void clickChild(eng::Engine& e, eng::GameObject& parent, const char* path) {
  if (eng::GameObject* b = parent.findChild(path)) e.ui->click(*b);
}

bool driveCanvasShown(eng::Engine& e) {
  eng::GameObject* o = e.find("DriveCanvas");
  auto* c = o ? o->getComponent<eng::Canvas>() : nullptr;
  return !c || c->enabled();
}
}  // namespace

void DesktopDriveKeys::update() {
  eng::Engine& e = engine();
  const eng::Input& in = e.input;
  auto* controls = gameObject().getComponent<keyboardControls>();
  if (!controls) controls = e.findObjectOfType<keyboardControls>();
  if (controls) {
    // A hidden button cannot be pressed, but a held one can always be let go.
    const bool shown = driveCanvasShown(e);
    for (const Binding& k : kDrive) {
      const bool wentDown = in.getKeyDown(k.a) || in.getKeyDown(k.b);
      const bool stillHeld = in.getKey(k.a) || in.getKey(k.b);
      const bool wentUp = (in.getKeyUp(k.a) || in.getKeyUp(k.b)) && !stillHeld;
      if (wentDown && shown) (controls->*k.down)();
      if (wentUp) (controls->*k.up)();
    }
  }

  if (in.getKeyDown(Key::E)) clickButton(e, "Exacavator");
  if (in.getKeyDown(Key::V)) clickButton(e, "CameraButton");
  if (in.getKeyDown(Key::H)) clickButton(e, "HelpButton");
  // Escape is back: it closes the open pause or help window, or else pauses.
  // A result or settings window stays until one of its own buttons is chosen.
  const bool modal = e.find("LevelComplete") || e.find("FinalComplete") || e.find("LevelFailed") || e.find("SettingsDialog");
  if (in.getKeyDown(Key::Escape) && !modal) {
    if (eng::GameObject* d = e.find("PauseDialog"))
      clickChild(e, *d, "Window/ResumeButton");
    else if (eng::GameObject* h = e.find("Instruction_Panel"))
      clickChild(e, *h, "Window/GotItButton");
    else
      clickButton(e, "PauseButton");
  }

  if (!GameManager::Instance().isEnableExacavatorControls) return;
  const float dt = e.time.unscaledDeltaTime();
  for (const SliderKeys& k : kSliders) {
    const float dir = (in.getKey(k.up) ? 1.0f : 0.0f) - (in.getKey(k.down) ? 1.0f : 0.0f);
    if (dir == 0) continue;
    if (eng::GameObject* o = e.find(k.slider))
      if (auto* s = o->getComponent<eng::Slider>()) s->setValue(s->value() + dir * this->*k.rate * dt);
  }
}

void DesktopDriveKeys::describe(eng::TypeBuilder<DesktopDriveKeys>& b) {
  b.field("baseRate", &DesktopDriveKeys::baseRate).field("middleRate", &DesktopDriveKeys::middleRate).field("topRate", &DesktopDriveKeys::topRate);
}
EXC_COMPONENT(DesktopDriveKeys)

}  // namespace game
