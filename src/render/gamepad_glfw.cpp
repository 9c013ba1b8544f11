/*
 * Copies the state of the first joystick slot that GLFW can read as a gamepad into the caller's
 * PadState, which stays untouched when there is none.
 */
#include "render/gamepad.h"

#include <algorithm>
#include <iterator>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

namespace render {

bool readGamepad(PadState& out) {
  GLFWgamepadstate st{};
  for (int j = GLFW_JOYSTICK_1; j <= GLFW_JOYSTICK_LAST; ++j)
    if (glfwJoystickIsGamepad(j) && glfwGetGamepadState(j, &st)) {
      std::copy(std::begin(st.buttons), std::end(st.buttons), out.buttons);
      std::copy(std::begin(st.axes), std::end(st.axes), out.axes);
      return true;
    }
  return false;
}

}  // namespace render
