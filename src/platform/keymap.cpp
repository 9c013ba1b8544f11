#include "platform/keymap.h"

#include <cctype>

namespace eng {

namespace {
using A = KeyAction;

// Two keys for one action are equals (W or Up); the first is the one hints name first.
const std::vector<KeyBinding> kKeys = {
    {A::DriveForward, Key::W, kGameplayScene, "drive forward (presses GO)"},
    {A::DriveForward, Key::Up, kGameplayScene, "drive forward (presses GO)"},
    {A::DriveReverse, Key::S, kGameplayScene, "reverse (presses REV)"},
    {A::DriveReverse, Key::Down, kGameplayScene, "reverse (presses REV)"},
    // With tilt steering chosen the steering buttons are hidden and the same keys lean
    // the device instead, so they still only steer.
    {A::SteerLeft, Key::A, kGameplayScene, "steer left (left button, or leaning left with tilt steering)"},
    {A::SteerLeft, Key::Left, kGameplayScene, "steer left (left button, or leaning left with tilt steering)"},
    {A::SteerRight, Key::D, kGameplayScene, "steer right (right button, or leaning right with tilt steering)"},
    {A::SteerRight, Key::Right, kGameplayScene, "steer right (right button, or leaning right with tilt steering)"},
    {A::Brake, Key::Space, kGameplayScene, "brake (presses BRAKE)"},
    {A::SetBack, Key::R, kGameplayScene, "set the vehicle back on its tracks or wheels"},
    {A::SetBackToStart, Key::RightShift, kGameplayScene, "put the vehicle back at its start"},
    {A::ReverseFlag, Key::C, kGameplayScene, "the drive record's reverse flag (no vehicle reads it)"},
    {A::ArmPanel, Key::E, kGameplayScene, "open / close the arm controls"},
    {A::Camera, Key::V, kGameplayScene, "change camera"},
    {A::Help, Key::H, kGameplayScene, "help"},
    {A::Pause, Key::Escape, kGameplayScene, "pause; closes the pause or help window"},
    {A::SwingLeft, Key::J, kGameplayScene, "swing the arm left"},
    {A::SwingRight, Key::U, kGameplayScene, "swing the arm right"},
    {A::BoomDown, Key::K, kGameplayScene, "lower the boom"},
    {A::BoomUp, Key::I, kGameplayScene, "raise the boom"},
    {A::BucketScoop, Key::L, kGameplayScene, "scoop with the bucket"},
    {A::BucketTip, Key::O, kGameplayScene, "tip the bucket"},
    {A::Back, Key::Escape, kMenuScenes, "back (level select, vehicles, the sound window)"},
    // Menus and windows by keyboard; in play the arrows and Space drive, so Tab and Enter
    // are the keys there.
    {A::FocusNext, Key::Tab, kMenuScenes | kGameplayScene, "choose the next button (with left Shift: the one before)"},
    {A::FocusLeft, Key::Left, kMenuScenes, "choose the button to the left"},
    {A::FocusRight, Key::Right, kMenuScenes, "choose the button to the right"},
    {A::FocusUp, Key::Up, kMenuScenes, "choose the button above"},
    {A::FocusDown, Key::Down, kMenuScenes, "choose the button below"},
    // The gamepad's Start button arrives as Enter, its A button as Space.
    {A::Press, Key::Enter, kMenuScenes | kGameplayScene, "press the chosen button; in play with none chosen, the window's first or pause"},
    {A::Press, Key::Space, kMenuScenes, "press the chosen button"},
    {A::Fullscreen, Key::F11, kEveryScene, "fullscreen on / off"},
    // --dev-tools: in every scene, so on keys no scene uses.
    {A::FrameRate, Key::F1, kEveryScene, "frame-rate overlay on / off"},
    {A::Screenshot, Key::F, kEveryScene, "one screenshot"},
    {A::FreezeTime, Key::P, kEveryScene, "freeze / run game time"},
    {A::TimedShotsStart, Key::F2, kEveryScene, "start timed screenshots"},
    {A::TimedShotsStop, Key::F3, kEveryScene, "stop timed screenshots"},
};

struct Row {
  const char* what;
  A a, b;  // b: the second half of "a / b", or None
  const char* touch;
  const char* pad;
  A more[3] = {A::None, A::None, A::None};  // further actions, "a / b / c ..."
};
const Row kRows[] = {
    {"drive forward / reverse", A::DriveForward, A::DriveReverse, "GO / REV buttons", "right / left trigger, d-pad up / down"},
    {"steer (with tilt steering: lean)", A::SteerLeft, A::SteerRight, "arrow buttons (tilt: the device)", "left stick, d-pad left / right"},
    {"brake", A::Brake, A::None, "BRAKE button", "A"},
    {"set the vehicle back on its tracks or wheels", A::SetBack, A::None, "", "Y"},
    {"put the vehicle back at its start", A::SetBackToStart, A::None, "", ""},
    {"open / close the arm controls", A::ArmPanel, A::None, "\"Arm controls\" button", ""},
    {"swing the arm left / right", A::SwingLeft, A::SwingRight, "Swing slider", ""},
    {"lower / raise the boom", A::BoomDown, A::BoomUp, "Boom slider", ""},
    {"scoop / tip the bucket", A::BucketScoop, A::BucketTip, "Bucket slider", ""},
    {"change camera / help", A::Camera, A::Help, "buttons at the top right", ""},
    {"pause, and close the pause or help window", A::Pause, A::None, "pause button", "Start"},
    {"choose a button in menus and windows (the arrows in menus only)", A::FocusNext, A::FocusLeft, "", "d-pad (menus)",
     {A::FocusRight, A::FocusUp, A::FocusDown}},
    {"press the chosen button (Space in menus only; in play with none chosen: the window's first, or pause)", A::Press, A::None,
     "", "A (menus), Start"},
    {"settings (button or tilt steering)", A::None, A::None, "gear button", ""},
    {"back (level select, vehicles, the sound window)", A::Back, A::None, "BACK buttons", "B or Back"},
    {"fullscreen", A::Fullscreen, A::None, "", ""},
};

std::string keys(const Row& r, int n) {
  if (r.a == A::None) return "";
  const Key ka = keyFor(r.a, n);
  if (ka == Key::None) return "";
  std::string s = keyLabel(ka);
  for (A b : {r.b, r.more[0], r.more[1], r.more[2]}) {
    if (b == A::None) continue;
    const Key kb = keyFor(b, n);
    if (kb == Key::None) return n == 0 ? s : "";
    s += " / " + keyLabel(kb);
  }
  return s;
}
}  // namespace

const std::vector<KeyBinding>& keymap() { return kKeys; }

Key keyFor(KeyAction action, int n) {
  for (const KeyBinding& k : kKeys)
    if (k.action == action && n-- == 0) return k.key;
  return Key::None;
}

bool actionHeld(const Input& in, KeyAction action) {
  if (!in.anyKey()) return false;
  for (const KeyBinding& k : kKeys)
    if (k.action == action && in.getKey(k.key)) return true;
  return false;
}

bool actionDown(const Input& in, KeyAction action) {
  if (!in.anyKeyDown()) return false;
  for (const KeyBinding& k : kKeys)
    if (k.action == action && in.getKeyDown(k.key)) return true;
  return false;
}

bool actionDown(const Input& in, KeyAction action, uint8_t scope) {
  if (!in.anyKeyDown()) return false;
  for (const KeyBinding& k : kKeys)
    if (k.action == action && (k.scope & scope) && in.getKeyDown(k.key)) return true;
  return false;
}

uint8_t keyScopeOf(int buildIndex) {
  switch (buildIndex) {
    case 0: return kMainMenuScene;
    case 1: return kSelectionScene;
    case 2: return kGameplayScene;
  }
  return 0;
}

bool actionUp(const Input& in, KeyAction action) {
  if (!in.anyKeyUp()) return false;
  bool up = false;
  for (const KeyBinding& k : kKeys)
    if (k.action == action) {
      if (in.getKey(k.key)) return false;
      up = up || in.getKeyUp(k.key);
    }
  return up;
}

float keyboardLean(const Input& in) {
  return (actionHeld(in, KeyAction::SteerRight) ? 1.0f : 0.0f) - (actionHeld(in, KeyAction::SteerLeft) ? 1.0f : 0.0f);
}

std::string keyLabel(Key k) {
  std::string s(keyName(k));
  bool wordStart = true;
  for (char& c : s) {
    if (wordStart) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    wordStart = c == ' ';
  }
  return s;
}

std::string keyTableMarkdown() {
  std::string out = "| | keyboard | mouse / touch | gamepad |\n|---|---|---|---|\n";
  for (const Row& r : kRows) {
    std::string k = keys(r, 0);
    if (const std::string alt = keys(r, 1); !alt.empty()) k += " or " + alt;
    std::string row = std::string("| ") + r.what + " | " + k + " | " + r.touch + " | " + r.pad + " |\n";
    for (size_t at; (at = row.find("|  |")) != std::string::npos;) row.erase(at + 1, 1);  // empty cells as "| |"
    out += row;
  }
  return out;
}

}  // namespace eng
