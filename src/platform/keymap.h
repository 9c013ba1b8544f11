#pragma once
// Every desktop key the game answers, in one table: the game's key handlers, the
// window's tilt stand-in, the developer tools, the README's key table and the
// checks on the on-screen key hints all read it. Within one scene a key has one
// meaning, whatever is open or chosen (tests/keymap_test.cpp holds it to that).
#include <string>
#include <string_view>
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

// The keys as the player has them now, and as the game ships them.
const std::vector<KeyBinding>& keymap();
const std::vector<KeyBinding>& defaultKeymap();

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
// The direction a device's reading moves in as the player leans it to the right, held at
// `neutral` (a steering wheel when upright, a tray when lying flat).
Vec3 leanAxis(const Vec3& neutral);
// The stand-in leans from the way the player set straight ahead, as a device would:
// the reading for `lean` (-1..1). The game sets the neutral as it reads the settings.
void setStandInNeutral(const Vec3& neutral);
Vec3 standInReading(float lean);

// ---- the player's own keys and gamepad buttons ----
// Gamepad buttons in the standard layout's order (the window passes them by number).
enum class PadButton : uint8_t { A, B, X, Y, LB, RB, Back, Start, Guide, LS, RS, Up, Right, Down, Left, None = 0xff };
constexpr int kPadButtonCount = 15;
struct PadBinding {
  KeyAction action;
  PadButton button;
  uint8_t scope;
};
const std::vector<PadBinding>& padmap();
const std::vector<PadBinding>& defaultPadmap();
// What a button does in `scope` (an action of padmap()), or None.
KeyAction padAction(PadButton b, uint8_t scope);
// The n-th button of `action` in play, or None.
PadButton padButtonFor(KeyAction action, int n = 0);
std::string padLabel(PadButton b);  // "A", "Start", "D-pad up"

// The actions a player may give a key and a button of their own: the ones of play.
// Menus and windows keep theirs, so the way back to the settings is never lost.
const std::vector<KeyAction>& remappableActions();
// A short name for people ("Steer left") and the name settings store it under ("SteerLeft").
const char* actionTitle(KeyAction a);
const char* actionName(KeyAction a);
// The action that already holds `k` (or `b`) where `action` acts, None when it is free.
KeyAction keyHolder(KeyAction action, Key k);
KeyAction buttonHolder(KeyAction action, PadButton b);
// Gives a remappable action `k` as its first key (`b` as its first button). Refused,
// changing nothing, when another action holds it where this one acts; returns the holder.
KeyAction remapKey(KeyAction action, Key k);
KeyAction remapButton(KeyAction action, PadButton b);
void resetKeys();
// The player's keys and buttons as a stored list gives them: entries that are not keys,
// that name actions no player may move, or that would give a key two meanings in a
// scene fall back to the shipped keys, the others hold. Returns how many fell back.
struct KeyChoice {
  KeyAction action;
  Key key = Key::None;             // None: this entry is a button
  PadButton button = PadButton::None;
};
int setPlayerKeys(const std::vector<KeyChoice>& choices);
// The presses of a gamepad button since the last take, for the settings' "press a button".
void notePadPress(PadButton b);
PadButton takePadPress();

// On-screen hints name the shipped keys inside <key> marks or highlighted runs:
// the same text naming the player's keys instead.
std::string withPlayerKeys(std::string_view authored);
// How a hint names a key: the arrows as arrows, others as keyLabel.
std::string hintLabel(Key k);

// How people read a key: "W", "Up", "Space", "Right Shift", "F11".
std::string keyLabel(Key k);

// The README's table of controls (keyboard, mouse / touch, gamepad), one line a row.
std::string keyTableMarkdown();

}  // namespace eng
