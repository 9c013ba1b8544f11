#pragma once
// Every desktop key the game answers, in one table: the game's key handlers, the
// window's tilt stand-in, the developer tools, the README's key table and the
// checks on the on-screen key hints all read it. Within one scene a key has one
// meaning, whatever is open or chosen (tests/keymap_test.cpp holds it to that).
#include <string>
#include <vector>

#include "platform/input.h"

namespace eng {

enum class KeyAction : uint8_t {
  None,
  DriveForward, DriveReverse, SteerLeft, SteerRight, Brake,
  SetBack, SetBackToStart, ReverseFlag,
  ArmPanel, Camera, Help, Pause,
  SwingLeft, SwingRight, BoomDown, BoomUp, BucketScoop, BucketTip,
  Back,
  FocusNext, FocusLeft, FocusRight, FocusUp, FocusDown, Press,
  Fullscreen,
  FrameRate, Screenshot, FreezeTime, TimedShotsStart, TimedShotsStop,
};

// Where a binding acts.
enum KeyScope : uint8_t { kGameplayScene = 1, kSelectionScene = 2, kMainMenuScene = 4, kMenuScenes = 6, kEveryScene = 0xff };
// The scope of a build index: 0 the main menu, 1 selection, 2 gameplay.
uint8_t keyScopeOf(int buildIndex);

struct KeyBinding {
  KeyAction action;
  Key key;
  uint8_t scope;
  const char* what;  // one line for people: what the key does there
};

const std::vector<KeyBinding>& keymap();

// The n-th key bound to `action` (in table order), or Key::None.
Key keyFor(KeyAction action, int n = 0);
// Any key of `action` held / went down this frame; went up: one went up and none is held.
bool actionHeld(const Input& in, KeyAction action);
bool actionDown(const Input& in, KeyAction action);
bool actionUp(const Input& in, KeyAction action);
// Went down this frame on one of the action's keys that acts in `scope`.
bool actionDown(const Input& in, KeyAction action, uint8_t scope);

// The keyboard's stand-in for leaning the device: -1 left, 1 right, from the steering keys.
float keyboardLean(const Input& in);

// How people read a key: "W", "Up", "Space", "Right Shift", "F11".
std::string keyLabel(Key k);

// The README's table of controls (keyboard, mouse / touch, gamepad), one line a row.
std::string keyTableMarkdown();

}  // namespace eng
