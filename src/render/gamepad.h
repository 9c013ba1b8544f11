#pragma once
// The first connected gamepad in the standard layout (GLFW's gamepad order:
// buttons A B X Y LB RB Back Start Guide LS RS Up Right Down Left; axes LX LY RX RY
// LT RT, triggers resting at -1). The desktop asks GLFW, the browser its Gamepad API.
namespace render {

enum PadButton { kPadA, kPadB, kPadX, kPadY, kPadLB, kPadRB, kPadBack, kPadStart, kPadGuide, kPadLS, kPadRS, kPadUp, kPadRight, kPadDown, kPadLeft };
enum PadAxis { kPadLeftX, kPadLeftY, kPadRightX, kPadRightY, kPadLeftTrigger, kPadRightTrigger };

struct PadState {
  unsigned char buttons[15] = {};
  float axes[6] = {0, 0, 0, 0, -1, -1};
};

bool readGamepad(PadState& out);

}  // namespace render
