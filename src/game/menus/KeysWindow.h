#pragma once
// The settings' keys and buttons: each action of play takes another key or gamepad
// button (press the action, then the key or button), a key or button another action
// holds in the same scene is refused with that action's name, and one press puts the
// shipped keys back. The choices are stored as plain settings; the on-screen hints
// name the player's keys.
#include <string>
#include <utility>
#include <vector>

#include "platform/keymap.h"
#include "platform/ui.h"

namespace eng {
class Settings;
}

namespace game {

// The stored keys ("Key" + the action's name: a key code; "Pad" + the name: a button)
// made the live keymap; a value that is no key, or that would clash, leaves that
// action its shipped key. Returns how many stored values fell back.
int readPlayerKeys(const eng::Settings& s);

class KeysWindow : public eng::Component {
 public:
  eng::ObjectRef Window;  // authored inactive
  eng::Ref<eng::Text> Status;
  // One button an action, in the order of eng::remappableActions().
  std::vector<eng::ObjectRef> Rows;

  void awake() override;
  void start() override;
  void update() override;

  void Open();
  void Close();
  // Waits for the key or button of the n-th action.
  void Pick(int n);
  void Reset();

  // The action waiting for its key, or None.
  eng::KeyAction waiting() const { return waiting_; }
  const std::string& status() const { return status_; }

  static void describe(eng::TypeBuilder<KeysWindow>& b);

 private:
  void takeKey(eng::Key k);
  void takeButton(eng::PadButton b);
  void show();
  void say(std::string s);
  void showHints();
  eng::KeyAction waiting_ = eng::KeyAction::None;
  bool armed_ = false;  // the press that picked the action is not its key
  std::string status_;
  std::vector<std::pair<eng::Ref<eng::Text>, std::string>> hints_;  // a text and its authored words
};

}  // namespace game
