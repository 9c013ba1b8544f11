#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "platform/math.h"

namespace eng {

// Key codes (the values follow GLFW's, so the window layer passes them through).
enum class Key : int16_t {
  None = 0,
  Space = 32, Apostrophe = 39, Comma = 44, Minus = 45, Period = 46, Slash = 47,
  D0 = 48, D1, D2, D3, D4, D5, D6, D7, D8, D9,
  A = 65, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Escape = 256, Enter = 257, Tab = 258, Backspace = 259, Insert = 260, Delete = 261,
  Right = 262, Left = 263, Down = 264, Up = 265, PageUp = 266, PageDown = 267, Home = 268, End = 269,
  F1 = 290, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  LeftShift = 340, LeftControl = 341, LeftAlt = 342, RightShift = 344, RightControl = 345, RightAlt = 346,
};
constexpr int kKeyCount = 350;

// "w", "escape", "right shift", "f11"... (lower case, as scripts and fields spell them).
Key keyFromName(std::string_view name);
std::string_view keyName(Key k);

// Input state for one frame. The device feeds raw events; beginFrame() turns
// them into held / went down / went up for the frame that follows.
class Input {
 public:
  // Device side.
  void setKey(Key k, bool down);
  void addMouseDelta(float dx, float dy) { pendingMouse_ += Vec2(dx, dy); }
  void addScroll(float d) { pendingScroll_ += d; }
  void setAcceleration(const Vec3& a) { acceleration_ = a; }
  // Gamepad: left stick (steer, -1..1 each way) and the triggers (0..1).
  void setGamepad(float horizontal, float vertical, float throttle, float brake) { pad_ = {horizontal, vertical, throttle, brake}; }
  void beginFrame();

  // Game side.
  bool getKey(Key k) const { return valid(k) && held_[idx(k)]; }
  bool getKeyDown(Key k) const { return valid(k) && down_[idx(k)]; }
  bool getKeyUp(Key k) const { return valid(k) && up_[idx(k)]; }
  // Whether any key is held, went down or came up this frame: most frames none did.
  bool anyKey() const { return anyHeld_; }
  bool anyKeyDown() const { return anyDown_; }
  bool anyKeyUp() const { return anyUp_; }
  bool getKey(std::string_view name) const { return getKey(keyFromName(name)); }
  bool getKeyDown(std::string_view name) const { return getKeyDown(keyFromName(name)); }
  bool getKeyUp(std::string_view name) const { return getKeyUp(keyFromName(name)); }
  // "Mouse X", "Mouse Y", "Mouse ScrollWheel", "Gamepad Horizontal", "Gamepad Vertical",
  // "Gamepad Throttle", "Gamepad Brake"; anything else reads 0.
  float getAxis(std::string_view name) const;
  const Vec3& acceleration() const { return acceleration_; }
  bool cursorLocked = false;

 private:
  static bool valid(Key k) { return static_cast<int>(k) > 0 && static_cast<int>(k) < kKeyCount; }
  static size_t idx(Key k) { return static_cast<size_t>(k); }
  std::array<bool, kKeyCount> raw_{}, held_{}, down_{}, up_{}, pressedSince_{}, releasedSince_{};
  Vec2 pendingMouse_{0.0f}, mouse_{0.0f};
  float pendingScroll_ = 0, scroll_ = 0;
  Vec3 acceleration_{0.0f};
  Vec4 pad_{0.0f};
  // No key event since the last frame began, and no edge in it: the next frame reads the same.
  bool settled_ = true;
  bool anyHeld_ = false, anyDown_ = false, anyUp_ = false;
};

}  // namespace eng
