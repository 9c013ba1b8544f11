/*
 * Translates between key names and key codes, and turns raw device events into input that stays
 * constant for a frame. Key events, mouse motion and scroll collect in pending state until
 * beginFrame() publishes them, so it must run before game code reads a frame's input. Gamepad
 * values skip that step and read as last set.
 */
#include "platform/input.h"

#include <cctype>
#include <string>

namespace eng {

namespace {
struct Named {
  const char* name;
  Key key;
};
// Two names may share a key; the reverse lookup returns the first match, so Enter reads back as
// "enter", not "return".
constexpr Named kNames[] = {
    {"space", Key::Space}, {"escape", Key::Escape}, {"enter", Key::Enter}, {"return", Key::Enter},
    {"tab", Key::Tab}, {"backspace", Key::Backspace}, {"delete", Key::Delete}, {"insert", Key::Insert},
    {"right", Key::Right}, {"left", Key::Left}, {"down", Key::Down}, {"up", Key::Up},
    {"page up", Key::PageUp}, {"page down", Key::PageDown}, {"home", Key::Home}, {"end", Key::End},
    {"left shift", Key::LeftShift}, {"right shift", Key::RightShift}, {"left ctrl", Key::LeftControl},
    {"right ctrl", Key::RightControl}, {"left alt", Key::LeftAlt}, {"right alt", Key::RightAlt},
    {"-", Key::Minus}, {",", Key::Comma}, {".", Key::Period}, {"/", Key::Slash}, {"'", Key::Apostrophe},
};
}  // namespace

Key keyFromName(std::string_view name) {
  std::string n;
  for (char c : name) n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (n.size() == 1 && n[0] >= 'a' && n[0] <= 'z') return static_cast<Key>('A' + (n[0] - 'a'));
  if (n.size() == 1 && n[0] >= '0' && n[0] <= '9') return static_cast<Key>('0' + (n[0] - '0'));
  if ((n.size() == 2 || n.size() == 3) && n[0] == 'f') {
    int f = 0;
    // A non-digit drives the number negative for good, so "f1x" ends at -100 and fails the range
    // check, while "f12" gives 1, then 12.
    for (size_t i = 1; i < n.size(); ++i) f = std::isdigit(static_cast<unsigned char>(n[i])) ? f * 10 + (n[i] - '0') : -100;
    if (f >= 1 && f <= 12) return static_cast<Key>(static_cast<int>(Key::F1) + f - 1);
  }
  for (auto& k : kNames)
    if (n == k.name) return k.key;
  return Key::None;
}

std::string_view keyName(Key k) {
  // Letter, digit and function key names live in this per-thread buffer, so such a view holds only
  // until the thread's next call that rewrites it.
  static thread_local std::string buf;
  int v = static_cast<int>(k);
  if (v >= 'A' && v <= 'Z') return buf = std::string(1, static_cast<char>('a' + v - 'A'));
  if (v >= '0' && v <= '9') return buf = std::string(1, static_cast<char>(v));
  if (v >= static_cast<int>(Key::F1) && v <= static_cast<int>(Key::F12)) return buf = "f" + std::to_string(v - static_cast<int>(Key::F1) + 1);
  for (auto& n : kNames)
    if (n.key == k) return n.name;
  return "none";
}

void Input::setKey(Key k, bool down) {
  if (!valid(k)) return;
  const size_t i = idx(k);
  settled_ = false;
  // Only a change from the raw state counts as an edge, so repeated down events don't register new
  // presses.
  if (down && !raw_[i]) pressedSince_[i] = true;
  if (!down && raw_[i]) releasedSince_[i] = true;
  raw_[i] = down;
}

void Input::beginFrame() {
  // A press and release inside one frame still shows as both edges.
  if (!settled_) {
    anyHeld_ = anyDown_ = anyUp_ = false;
    for (size_t i = 0; i < raw_.size(); ++i) {
      down_[i] = pressedSince_[i];
      up_[i] = releasedSince_[i];
      // A tap that ended before the frame began still reads as held for this one frame.
      held_[i] = raw_[i] || pressedSince_[i];
      anyHeld_ |= held_[i];
      anyDown_ |= down_[i];
      anyUp_ |= up_[i];
      pressedSince_[i] = releasedSince_[i] = false;
    }
    // After a frame with edges, one more pass must run to clear them, even without new events.
    settled_ = !anyDown_ && !anyUp_;
  }
  mouse_ = pendingMouse_;
  scroll_ = pendingScroll_;
  // Deltas are cleared once published, so motion counts in one frame only.
  pendingMouse_ = Vec2(0.0f);
  pendingScroll_ = 0;
}

float Input::getAxis(std::string_view name) const {
  if (name == "Mouse X") return mouse_.x;
  if (name == "Mouse Y") return mouse_.y;
  if (name == "Mouse ScrollWheel") return scroll_;
  if (name == "Gamepad Horizontal") return pad_.x;
  if (name == "Gamepad Vertical") return pad_.y;
  if (name == "Gamepad Throttle") return pad_.z;
  if (name == "Gamepad Brake") return pad_.w;
  return 0;
}

}  // namespace eng
