/*
 * Lets the player rebind keys and pad buttons, and keeps three things in step: the live keymap,
 * the stored settings and the texts on screen. Stored choices go into the keymap in awake, before
 * start gathers the hint texts and fills the rows. After that, Pick names the waiting action,
 * update watches for a press and takeKey or takeButton tries it on the keymap. Only an accepted
 * press is written to the settings; a refused one just changes the status line.
 */
#include "game/menus/KeysWindow.h"

#include <string_view>

#include "platform/engine.h"
#include "platform/settings.h"

namespace game {

namespace {
using eng::Key;
using eng::KeyAction;
using eng::PadButton;

std::string keyKey(KeyAction a) { return std::string("Key") + eng::actionName(a); }
std::string padKey(KeyAction a) { return std::string("Pad") + eng::actionName(a); }

// Walks the whole subtree and keeps each matching text with its words as they stand now, so this
// must run before showHints first replaces them.
void collectHints(eng::GameObject& o, std::vector<std::pair<eng::Ref<eng::Text>, std::string>>& out) {
  if (auto* t = o.getComponent<eng::Text>(); t && (t->text().find("<key>") != std::string::npos || t->text().find("<color=") != std::string::npos))
    out.emplace_back(t, t->text());
  for (size_t i = 0; i < o.childCount(); ++i)
    if (eng::GameObject* c = o.child(i)) collectHints(*c, out);
}

std::string keysOf(KeyAction a) {
  std::string s = eng::hintLabel(eng::keyFor(a));
  if (const PadButton b = eng::padButtonFor(a); b != PadButton::None) s += ", pad " + eng::padLabel(b);
  return s;
}
}  // namespace

// Key and button are passed on as separate choices, with None in the half that is not being set.
// The result adds the values out of range here to the number setPlayerKeys returns.
int readPlayerKeys(const eng::Settings& s) {
  std::vector<eng::KeyChoice> choices;
  int dropped = 0;
  for (KeyAction a : eng::remappableActions()) {
    if (s.has(keyKey(a))) {
      const int v = s.get(keyKey(a));
      if (v > 0 && v < eng::kKeyCount)
        choices.push_back({a, static_cast<Key>(v), PadButton::None});
      else
        ++dropped;
    }
    if (s.has(padKey(a))) {
      const int v = s.get(padKey(a));
      if (v >= 0 && v < eng::kPadButtonCount)
        choices.push_back({a, Key::None, static_cast<PadButton>(v)});
      else if (v != -1)  // -1: a reset action that ships with no button
        ++dropped;
    }
  }
  return dropped + eng::setPlayerKeys(choices);
}

void KeysWindow::awake() { readPlayerKeys(engine().settings); }

// After every awake, so every text of the scene is there to follow the keys.
void KeysWindow::start() {
  hints_.clear();
  for (size_t i = 0; eng::GameObject* r = engine().rootObject(i); ++i) collectHints(*r, hints_);
  showHints();
  show();
}

// A wait ends without a choice when the window is gone or hidden, so a later press in play can't
// rebind anything. Pad presses are looked at before keys, so a button wins over a key in the same
// frame.
void KeysWindow::update() {
  if (waiting_ == KeyAction::None) return;
  const eng::GameObject* w = Window.get();
  if (!w || !w->activeInHierarchy()) {
    waiting_ = KeyAction::None;
    return;
  }
  // The first update after Pick only discards the pad press and ignores keys; without it, the
  // press that chose the row could be taken as the new binding.
  if (!armed_) {
    armed_ = true;
    eng::takePadPress();
    return;
  }
  if (const PadButton b = eng::takePadPress(); b != PadButton::None) return takeButton(b);
  const eng::Input& in = engine().input;
  if (!in.anyKeyDown()) return;
  // If several keys go down in one frame, the one with the lowest code is taken.
  for (int k = 1; k < eng::kKeyCount; ++k)
    if (in.getKeyDown(static_cast<Key>(k))) return takeKey(static_cast<Key>(k));
}

void KeysWindow::Open() {
  if (eng::GameObject* w = Window.get()) w->setActive(true);
  waiting_ = KeyAction::None;
  say("Choose an action, then press its new key or pad button.");
  show();
}

void KeysWindow::Close() {
  waiting_ = KeyAction::None;
  if (eng::GameObject* w = Window.get()) w->setActive(false);
}

void KeysWindow::Pick(int n) {
  const auto& actions = eng::remappableActions();
  // A number with no action is ignored, and a wait already under way goes on.
  if (n < 0 || static_cast<size_t>(n) >= actions.size()) return;
  waiting_ = actions[static_cast<size_t>(n)];
  armed_ = false;
  say(std::string("Press a key or pad button for ") + eng::actionTitle(waiting_) + " (Esc keeps it).");
}

// Only what the player had changed is written back, as the shipped key or button.
void KeysWindow::Reset() {
  eng::Settings& s = engine().settings;
  // This has to come before the loop, which reads the shipped bindings back out of the live
  // keymap.
  eng::resetKeys();
  for (KeyAction a : eng::remappableActions()) {
    if (s.has(keyKey(a))) s.set(keyKey(a), static_cast<int>(eng::keyFor(a)));
    if (s.has(padKey(a))) {
      const PadButton b = eng::padButtonFor(a);
      // An action with no shipped button is stored as -1, which readPlayerKeys passes over without
      // counting it as dropped.
      s.set(padKey(a), b == PadButton::None ? -1 : static_cast<int>(b));
    }
  }
  waiting_ = KeyAction::None;
  say("The shipped keys and buttons are back.");
  showHints();
  show();
}

void KeysWindow::takeKey(Key k) {
  // The wait ends whatever the outcome, so after a refused key the player has to pick the action
  // again. Escape cancels and so can't be bound from here.
  const KeyAction a = std::exchange(waiting_, KeyAction::None);
  if (k == Key::Escape) {
    say(std::string(eng::actionTitle(a)) + " keeps " + keysOf(a) + ".");
    return;
  }
  if (const KeyAction holder = eng::remapKey(a, k); holder != KeyAction::None) {
    say(eng::hintLabel(k) + " is taken by " + eng::actionTitle(holder) + ".");
    return;
  }
  engine().settings.set(keyKey(a), static_cast<int>(eng::keyFor(a)));
  say(std::string(eng::actionTitle(a)) + ": " + keysOf(a) + ".");
  showHints();
  show();
}

void KeysWindow::takeButton(PadButton b) {
  const KeyAction a = std::exchange(waiting_, KeyAction::None);
  if (const KeyAction holder = eng::remapButton(a, b); holder != KeyAction::None) {
    say("Pad " + eng::padLabel(b) + " is taken by " + eng::actionTitle(holder) + ".");
    return;
  }
  engine().settings.set(padKey(a), static_cast<int>(b));
  say(std::string(eng::actionTitle(a)) + ": " + keysOf(a) + ".");
  show();
}

void KeysWindow::say(std::string s) {
  status_ = std::move(s);
  if (eng::Text* t = Status.get()) t->setText(status_);
}

void KeysWindow::show() {
  const auto& actions = eng::remappableActions();
  // Rows pair with actions by index, and the shorter list ends the loop. A row without a "Label"
  // child holding a text is skipped.
  for (size_t i = 0; i < Rows.size() && i < actions.size(); ++i) {
    eng::GameObject* row = Rows[i].get();
    eng::GameObject* label = row ? row->findChild("Label") : nullptr;
    if (auto* t = label ? label->getComponent<eng::Text>() : nullptr) t->setText(std::string(eng::actionTitle(actions[i])) + "\n" + keysOf(actions[i]));
  }
}

void KeysWindow::showHints() {
  // Starts from the authored words each time, not from the text on screen, so the markers are
  // still there to replace after many rebinds.
  for (auto& [ref, authored] : hints_)
    if (eng::Text* t = ref.get()) t->setText(eng::withPlayerKeys(authored));
}

void KeysWindow::describe(eng::TypeBuilder<KeysWindow>& b) {
  b.field("Window", &KeysWindow::Window)
      .field("Status", &KeysWindow::Status)
      .field("Rows", &KeysWindow::Rows)
      .command("OpenKeys", &KeysWindow::Open)
      .command("CloseKeys", &KeysWindow::Close)
      .command("PickKey", &KeysWindow::Pick)
      .command("ResetKeys", &KeysWindow::Reset);
}
EXC_COMPONENT(KeysWindow)

}  // namespace game
