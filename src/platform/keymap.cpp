/*
 * Maps keys and gamepad buttons to game actions, each binding limited by a mask of scenes. The
 * shipped tables stay constant, while gKeys and gPads are the live copies that queries read and
 * that the remapping calls and resetKeys change. Per-frame queries walk the live key table against
 * an Input, so they give answers for the frame its last beginFrame() opened. Hint texts and the
 * README table start from the shipped keys, and hints are then translated to the player's own. The
 * live maps, the noted pad press and the neutral tilt are plain globals without a lock, so calls
 * that change them must not overlap calls that read them.
 */
#include "platform/keymap.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <iterator>
#include <utility>

namespace eng {

namespace {
using A = KeyAction;

// Two keys for one action are equals (W or Up); the first is the one hints name first,
// and the one a player may change.
const std::vector<KeyBinding> kDefaultKeys = {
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

// The buttons as a keyboard player's keys: in play A brakes and the d-pad drives, in
// menus they choose and press.
const std::vector<PadBinding> kDefaultPads = {
    {A::Brake, PadButton::A, kGameplayScene},
    {A::Pause, PadButton::B, kGameplayScene},
    {A::Pause, PadButton::Back, kGameplayScene},
    {A::SetBack, PadButton::Y, kGameplayScene},
    {A::ReverseFlag, PadButton::X, kGameplayScene},
    {A::DriveForward, PadButton::Up, kGameplayScene},
    {A::DriveReverse, PadButton::Down, kGameplayScene},
    {A::SteerLeft, PadButton::Left, kGameplayScene},
    {A::SteerRight, PadButton::Right, kGameplayScene},
    {A::Press, PadButton::Start, kMenuScenes | kGameplayScene},
    {A::Press, PadButton::A, kMenuScenes},
    {A::Back, PadButton::B, kMenuScenes},
    {A::Back, PadButton::Back, kMenuScenes},
    {A::FocusUp, PadButton::Up, kMenuScenes},
    {A::FocusDown, PadButton::Down, kMenuScenes},
    {A::FocusLeft, PadButton::Left, kMenuScenes},
    {A::FocusRight, PadButton::Right, kMenuScenes},
};

// Live copies, which must stay below the shipped tables: globals in one source file are
// initialised from top to bottom, and these copy the tables.
std::vector<KeyBinding> gKeys = kDefaultKeys;
std::vector<PadBinding> gPads = kDefaultPads;

// An action the player may move to another key or button. Actions without an entry are refused by
// the remapping calls, but their keys still count as taken.
struct Movable {
  A action;
  const char* title;
  const char* name;
};
const Movable kMovable[] = {
    {A::DriveForward, "Forward", "DriveForward"}, {A::DriveReverse, "Reverse", "DriveReverse"},
    {A::SteerLeft, "Steer left", "SteerLeft"},    {A::SteerRight, "Steer right", "SteerRight"},
    {A::Brake, "Brake", "Brake"},                 {A::SetBack, "Set back", "SetBack"},
    {A::SetBackToStart, "Back to start", "SetBackToStart"},
    {A::ArmPanel, "Arm panel", "ArmPanel"},       {A::Camera, "Camera", "Camera"},
    {A::Help, "Help", "Help"},                    {A::Pause, "Pause", "Pause"},
    {A::SwingLeft, "Swing left", "SwingLeft"},    {A::SwingRight, "Swing right", "SwingRight"},
    {A::BoomDown, "Boom down", "BoomDown"},       {A::BoomUp, "Boom up", "BoomUp"},
    {A::BucketScoop, "Scoop", "BucketScoop"},     {A::BucketTip, "Tip", "BucketTip"},
};
const Movable* movable(A a) {
  for (const Movable& m : kMovable)
    if (m.action == a) return &m;
  return nullptr;
}

// Where an action acts: the scenes of all its keys.
uint8_t scopeOf(A a) {
  // Read from the shipped table, since remapping changes a binding's key and not its scenes.
  // Press, for example, gets menus and gameplay from its Enter row.
  uint8_t s = 0;
  for (const KeyBinding& k : kDefaultKeys)
    if (k.action == a) s |= k.scope;
  return s;
}

// Another action that already uses `k` in a scene where `action` acts, or None. Sharing a key is
// allowed when the scope masks have no bit in common, which is how Escape can be both Pause in
// play and Back in menus. The action's own rows are skipped, so moving DriveForward onto its
// second key, Up, is no clash.
KeyAction holderIn(const std::vector<KeyBinding>& keys, A action, Key k) {
  const uint8_t scope = scopeOf(action);
  for (const KeyBinding& b : keys)
    if (b.key == k && b.action != action && (b.scope & scope)) return b.action;
  return A::None;
}
KeyAction holderIn(const std::vector<PadBinding>& pads, A action, PadButton btn) {
  // The scope comes from the keyboard table here too, so an action with no shipped button, such as
  // Camera, still has scenes to compare.
  const uint8_t scope = scopeOf(action);
  for (const PadBinding& b : pads)
    if (b.button == btn && b.action != action && (b.scope & scope)) return b.action;
  return A::None;
}

// The first key of `a` becomes `k`; a second key that is now the same goes.
void putKey(std::vector<KeyBinding>& keys, A a, Key k) {
  // Only the key changes, so the row keeps its scope and its place as the action's first. With
  // DriveForward on W and Up, choosing Up turns the first row into Up and erases the second,
  // leaving one row.
  auto first = std::find_if(keys.begin(), keys.end(), [a](const KeyBinding& b) { return b.action == a; });
  if (first == keys.end()) return;
  first->key = k;
  for (auto it = first + 1; it != keys.end();)
    it = it->action == a && it->key == k ? keys.erase(it) : it + 1;
}
void putButton(std::vector<PadBinding>& pads, A a, PadButton btn) {
  auto first = std::find_if(pads.begin(), pads.end(), [a](const PadBinding& b) { return b.action == a; });
  // Actions such as Camera ship without a button, so their first choice adds a row. Gameplay is
  // the right scope because remappable actions are all bound there.
  if (first == pads.end()) {
    pads.push_back({a, btn, kGameplayScene});
    return;
  }
  first->button = btn;
  for (auto it = first + 1; it != pads.end();)
    it = it->action == a && it->button == btn ? pads.erase(it) : it + 1;
}

// A key the window can report.
bool pressable(Key k) { return k != Key::None && !keyName(k).empty(); }

// Holds one press at a time: a newer press replaces one that has not been taken yet.
PadButton gPadPress = PadButton::None;
// The reading at rest, from which standInReading() leans.
Vec3 gNeutral{0, 0, -1};
constexpr float kTiltPerUnit = 0.34f;  // the stand-in's reading at a full lean, in g

// One line of the README's table. With `a` as None the keyboard cell stays empty, as for the
// settings row.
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

// The README's table is the shipped keys, whatever this player chose.
Key shippedKey(A action, int n) {
  // `n` counts the action's own keys from 0: the short-circuit && lowers it only on rows of this
  // action.
  for (const KeyBinding& k : kDefaultKeys)
    if (k.action == action && n-- == 0) return k.key;
  return Key::None;
}

// Joins the n-th shipped key of each action in the row. For the drive row, n = 0 gives "W / S" and
// n = 1 pairs the two arrow keys. An alternative is listed only when every action in the row has
// one, so a missing second key drops the whole text for n = 1, while for n = 0 the part built so
// far is kept.
std::string keys(const Row& r, int n) {
  if (r.a == A::None) return "";
  const Key ka = shippedKey(r.a, n);
  if (ka == Key::None) return "";
  std::string s = keyLabel(ka);
  for (A b : {r.b, r.more[0], r.more[1], r.more[2]}) {
    if (b == A::None) continue;
    const Key kb = shippedKey(b, n);
    if (kb == Key::None) return n == 0 ? s : "";
    s += " / " + keyLabel(kb);
  }
  return s;
}
}  // namespace

// A reference to the live table: remapping can erase or replace its rows, so don't hold iterators
// or row references across such a call.
const std::vector<KeyBinding>& keymap() { return gKeys; }
const std::vector<KeyBinding>& defaultKeymap() { return kDefaultKeys; }

// The player's n-th key for the action, from 0. None is a normal answer for n = 1, also for an
// action whose two keys became the same.
Key keyFor(KeyAction action, int n) {
  for (const KeyBinding& k : gKeys)
    if (k.action == action && n-- == 0) return k.key;
  return Key::None;
}

bool actionHeld(const Input& in, KeyAction action) {
  // Skips the table walk on frames with no key held.
  if (!in.anyKey()) return false;
  for (const KeyBinding& k : gKeys)
    if (k.action == action && in.getKey(k.key)) return true;
  return false;
}

// Looks at the action's keys in all scenes. Any one of them going down counts, so pressing Up
// while W is held is a new press of DriveForward.
bool actionDown(const Input& in, KeyAction action) {
  if (!in.anyKeyDown()) return false;
  for (const KeyBinding& k : gKeys)
    if (k.action == action && in.getKeyDown(k.key)) return true;
  return false;
}

// Counts only bindings that act in `scope`. Press shows the difference: in gameplay scope Enter
// triggers it but Space does not, because its Space row belongs to the menus and Space brakes in
// play.
bool actionDown(const Input& in, KeyAction action, uint8_t scope) {
  if (!in.anyKeyDown()) return false;
  for (const KeyBinding& k : gKeys)
    if (k.action == action && (k.scope & scope) && in.getKeyDown(k.key)) return true;
  return false;
}

uint8_t keyScopeOf(int buildIndex) {
  switch (buildIndex) {
    case 0: return kMainMenuScene;
    case 1: return kSelectionScene;
    case 2: return kGameplayScene;
  }
  // An empty mask matches no binding in the scoped lookups, not even those for every scene.
  return 0;
}

// The action ends when its last key is let go. With W and Up both held, releasing W returns false
// because Up is still down; releasing Up afterwards returns true.
bool actionUp(const Input& in, KeyAction action) {
  if (!in.anyKeyUp()) return false;
  bool up = false;
  for (const KeyBinding& k : gKeys)
    if (k.action == action) {
      if (in.getKey(k.key)) return false;
      up = up || in.getKeyUp(k.key);
    }
  return up;
}

float keyboardLean(const Input& in) {
  // Right is +1 and left is -1, so holding both cancels to 0.
  return (actionHeld(in, KeyAction::SteerRight) ? 1.0f : 0.0f) - (actionHeld(in, KeyAction::SteerLeft) ? 1.0f : 0.0f);
}

// Upright, leaning turns the reading about the axis out of the screen (a steering wheel);
// lying flatter, about the device's own up axis (a tray), in proportion.
Vec3 leanAxis(const Vec3& neutral) {
  // Too short or non-finite a reading has no usable direction, so a device lying flat is assumed.
  const float len = glm::length(neutral);
  const Vec3 n = len > 1e-3f && std::isfinite(len) ? neutral / len : Vec3{0, 0, -1};
  const Vec3 x{1, 0, 0};
  // The cross product is the upright part; the second term is the x axis flattened into the plane
  // across n, weighted by how flat the device lies. Both are perpendicular to n. For n = (0, 0,
  // -1) the first is zero and the result is x; for n = (0, -1, 0) the second is zero and the
  // result is x again.
  Vec3 right = glm::cross(Vec3{0, 0, 1}, n) + std::fabs(n.z) * (x - glm::dot(x, n) * n);
  const float rl = glm::length(right);
  // The two parts can cancel, as at n = (0, 0.707, -0.707), where they are -0.707 x and +0.707 x.
  // Dividing by that length would give no direction, so x is used.
  return rl > 1e-3f ? right / rl : x;
}

void setStandInNeutral(const Vec3& neutral) {
  const float len = glm::length(neutral);
  // Lengths from 0.2 to 2 are stored as given, without normalising. Anything else resets to lying
  // flat instead of keeping the previous neutral.
  gNeutral = std::isfinite(len) && len >= 0.2f && len <= 2.0f ? neutral : Vec3{0, 0, -1};
}

// A full lean to the right from flat reads (0.34, 0, -1). The sum is not scaled back to the
// neutral's length.
Vec3 standInReading(float lean) { return gNeutral + std::clamp(lean, -1.0f, 1.0f) * kTiltPerUnit * leanAxis(gNeutral); }

const std::vector<PadBinding>& padmap() { return gPads; }
const std::vector<PadBinding>& defaultPadmap() { return kDefaultPads; }

KeyAction padAction(PadButton b, uint8_t scope) {
  // The first row that fits wins, and the scope decides between meanings: button A is Brake in
  // play and Press in menus.
  for (const PadBinding& p : gPads)
    if (p.button == b && (p.scope & scope)) return p.action;
  return A::None;
}

// Gameplay buttons only, counted from 0: by default Pause gives B for n = 0 and Back for n = 1.
PadButton padButtonFor(KeyAction action, int n) {
  for (const PadBinding& p : gPads)
    if (p.action == action && (p.scope & kGameplayScene) && n-- == 0) return p.button;
  return PadButton::None;
}

std::string padLabel(PadButton b) {
  // Indexed by PadButton's value, so the names must follow the enum's order; the last four are the
  // d-pad's up, right, down and left.
  static const char* const kNames[kPadButtonCount] = {"A", "B", "X", "Y", "LB", "RB", "Back", "Start", "Guide", "LS", "RS",
                                                      "\u2191", "\u2192", "\u2193", "\u2190"};
  // A negative value becomes a very large size_t, so the one range check also turns it into an
  // empty label.
  const auto i = static_cast<size_t>(b);
  return i < std::size(kNames) ? kNames[i] : "";
}

const std::vector<KeyAction>& remappableActions() {
  // Built on the first call, in the order of kMovable.
  static const std::vector<KeyAction> all = [] {
    std::vector<KeyAction> v;
    for (const Movable& m : kMovable) v.push_back(m.action);
    return v;
  }();
  return all;
}

const char* actionTitle(KeyAction a) {
  // Remappable actions take their title from kMovable; the switch covers the fixed ones, several
  // of which share a title.
  if (const Movable* m = movable(a)) return m->title;
  switch (a) {
    case A::ReverseFlag: return "Reverse flag";
    case A::Back: return "Back";
    case A::FocusNext: case A::FocusLeft: case A::FocusRight: case A::FocusUp: case A::FocusDown: return "Choose a button";
    case A::Press: return "Press a button";
    case A::Fullscreen: return "Fullscreen";
    case A::FrameRate: return "Frame rate";
    case A::Screenshot: case A::TimedShotsStart: case A::TimedShotsStop: return "Screenshots";
    case A::FreezeTime: return "Freeze time";
    default: return "";
  }
}

const char* actionName(KeyAction a) {
  const Movable* m = movable(a);
  return m ? m->name : "";
}

KeyAction keyHolder(KeyAction action, Key k) { return holderIn(gKeys, action, k); }
KeyAction buttonHolder(KeyAction action, PadButton b) { return holderIn(gPads, action, b); }

// Moves the action's first key unless another action holds `k` in a shared scene; that holder is
// then returned and nothing changes. Asking for Brake on W returns DriveForward. None comes back
// after a change, but also when the action or key is refused.
KeyAction remapKey(KeyAction action, Key k) {
  if (!movable(action) || !pressable(k)) return A::None;
  if (const A h = keyHolder(action, k); h != A::None) return h;
  putKey(gKeys, action, k);
  return A::None;
}

KeyAction remapButton(KeyAction action, PadButton b) {
  // Same contract as remapKey(): Brake on B returns Pause and leaves the map alone.
  if (!movable(action) || static_cast<int>(b) >= kPadButtonCount) return A::None;
  if (const A h = buttonHolder(action, b); h != A::None) return h;
  putButton(gPads, action, b);
  return A::None;
}

void resetKeys() {
  gKeys = kDefaultKeys;
  gPads = kDefaultPads;
}

// All choices at once, then the ones that clash with another are dropped, until none
// clashes: taken one by one in table order, a swap of two actions' keys would clash
// with the shipped key it replaces.
int setPlayerKeys(const std::vector<KeyChoice>& choices) {
  std::vector<KeyChoice> keep;
  int dropped = 0;
  for (const KeyChoice& c : choices) {
    // A choice with a key is a keyboard choice; only with Key::None is its button looked at.
    const bool key = c.key != Key::None;
    const bool ok = movable(c.action) && (key ? pressable(c.key) : static_cast<int>(c.button) < kPadButtonCount);
    if (ok)
      keep.push_back(c);
    else
      ++dropped;
  }
  for (;;) {
    // Each round starts again from the shipped tables, because dropping a choice brings back a
    // shipped key that may clash with a choice kept so far. Take Brake on R with SetBack on V:
    // round one drops SetBack, since Camera has V; round two finds SetBack on R again and drops
    // Brake; round three has nothing left and applies the defaults, returning 2.
    std::vector<KeyBinding> keys = kDefaultKeys;
    std::vector<PadBinding> pads = kDefaultPads;
    for (const KeyChoice& c : keep) c.key != Key::None ? putKey(keys, c.action, c.key) : putButton(pads, c.action, c.button);
    std::vector<KeyChoice> next;
    for (const KeyChoice& c : keep) {
      // Tested with all kept choices in place, so two actions choosing the same key in a shared
      // scene both lose it.
      const bool clash = c.key != Key::None ? holderIn(keys, c.action, c.key) != A::None : holderIn(pads, c.action, c.button) != A::None;
      if (!clash) next.push_back(c);
    }
    // Nothing dropped means no clash is left, and only now do the live maps change, replacing
    // earlier remaps too. Every other round shortens the list, so the loop ends.
    if (next.size() == keep.size()) {
      gKeys = std::move(keys);
      gPads = std::move(pads);
      return dropped;
    }
    dropped += static_cast<int>(keep.size() - next.size());
    keep = std::move(next);
  }
}

void notePadPress(PadButton b) { gPadPress = b; }
// Reading clears it, so one press is handed out once.
PadButton takePadPress() { return std::exchange(gPadPress, PadButton::None); }

std::string hintLabel(Key k) {
  switch (k) {
    case Key::Up: return "\u2191";
    case Key::Down: return "\u2193";
    case Key::Left: return "\u2190";
    case Key::Right: return "\u2192";
    default: return keyLabel(k);
  }
}

namespace {
// A word of a hint as the shipped key it names: a capital letter, an arrow, a key's label.
Key hintKey(std::string_view w) {
  // Key's letter values equal the ASCII codes (A is 65), so the character converts directly.
  if (w.size() == 1 && w[0] >= 'A' && w[0] <= 'Z') return static_cast<Key>(w[0]);
  for (Key k : {Key::Up, Key::Down, Key::Left, Key::Right})
    if (w == hintLabel(k)) return k;
  if (w == "Space") return Key::Space;
  if (w == "Esc" || w == "Escape") return Key::Escape;
  // Other words, digits and function keys included, are not taken as keys and stay as written.
  return Key::None;
}

// In play a shipped key has one meaning: the action and which of its keys it is.
std::string playerWord(std::string_view w) {
  const Key k = hintKey(w);
  if (k == Key::None) return std::string(w);
  // Rows seen so far per action, indexed by the enum's value, so KeyAction values must stay below
  // 64.
  int n[64] = {};
  for (const KeyBinding& b : kDefaultKeys) {
    // Counted before the filter below, because keyFor() also counts an action's keys whatever
    // their scene. The up arrow is slot 1 of DriveForward, so moving W to T changes hints that say
    // W and leaves the arrow alone.
    const int slot = n[static_cast<size_t>(b.action)]++;
    if (b.key != k || !(b.scope & kGameplayScene)) continue;
    const Key now = keyFor(b.action, slot);
    // An unchanged key keeps the hint's own spelling, so "Esc" does not turn into "Escape". A slot
    // that no longer exists keeps its word as well.
    return now == k || now == Key::None ? std::string(w) : hintLabel(now);
  }
  return std::string(w);
}
}  // namespace

// Words inside <key> marks or highlighted runs: tags are copied, words split at blanks,
// slashes and line breaks.
std::string withPlayerKeys(std::string_view text) {
  std::string out;
  // Depths rather than flags, so marks can nest; a closing tag without an opening one is ignored.
  int key = 0, colour = 0;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == '<') {
      const size_t end = text.find('>', i);
      // A '<' that is never closed ends the translation, and the rest is copied unchanged after
      // the loop.
      if (end == std::string_view::npos) break;
      const std::string_view tag = text.substr(i, end + 1 - i);
      if (tag == "<key>") ++key;
      if (tag == "</key>" && key > 0) --key;
      if (tag.substr(0, 7) == "<color=") ++colour;
      if (tag == "</color>" && colour > 0) --colour;
      out.append(tag);
      i = end + 1;
      continue;
    }
    if (text[i] == ' ' || text[i] == '/' || text[i] == '\n') {
      out += text[i++];
      continue;
    }
    // A word also ends at a tag. Punctuation stays part of it, so "W," matches no key and is left
    // as it is.
    size_t end = i;
    while (end < text.size() && text[end] != ' ' && text[end] != '/' && text[end] != '\n' && text[end] != '<') ++end;
    const std::string_view word = text.substr(i, end - i);
    out += key || colour ? playerWord(word) : std::string(word);
    i = end;
  }
  // Empty after a full pass, since substr() accepts a position equal to the size.
  out.append(text.substr(i));
  return out;
}

// Capitalises each word of the key's name: "right shift" becomes "Right Shift".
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
    // First keys, then the alternatives after "or"; a row without a full set of second keys shows
    // just the first.
    std::string k = keys(r, 0);
    if (const std::string alt = keys(r, 1); !alt.empty()) k += " or " + alt;
    std::string row = std::string("| ") + r.what + " | " + k + " | " + r.touch + " | " + r.pad + " |\n";
    for (size_t at; (at = row.find("|  |")) != std::string::npos;) row.erase(at + 1, 1);  // empty cells as "| |"
    out += row;
  }
  return out;
}

}  // namespace eng
