// The browser's Gamepad API, pads in its standard mapping only (others have no known layout).
#include <emscripten/html5.h>

#include <cstring>

#include "render/gamepad.h"

namespace render {

bool readGamepad(PadState& out) {
  if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return false;
  const int n = emscripten_get_num_gamepads();
  for (int i = 0; i < n; ++i) {
    EmscriptenGamepadEvent g{};
    if (emscripten_get_gamepad_status(i, &g) != EMSCRIPTEN_RESULT_SUCCESS || !g.connected) continue;
    if (std::strcmp(g.mapping, "standard") != 0 || g.numButtons < 16 || g.numAxes < 4) continue;
    // Standard mapping: 0 A, 1 B, 2 X, 3 Y, 4 LB, 5 RB, 6 LT, 7 RT, 8 Back, 9 Start,
    // 10 LS, 11 RS, 12 Up, 13 Down, 14 Left, 15 Right, 16 Guide.
    static const int kFrom[15] = {0, 1, 2, 3, 4, 5, 8, 9, 16, 10, 11, 12, 15, 13, 14};
    for (int b = 0; b < 15; ++b) out.buttons[b] = kFrom[b] < g.numButtons && g.digitalButton[kFrom[b]] ? 1 : 0;
    for (int a = 0; a < 4; ++a) out.axes[a] = static_cast<float>(g.axis[a]);
    out.axes[4] = static_cast<float>(g.analogButton[6]) * 2 - 1;
    out.axes[5] = static_cast<float>(g.analogButton[7]) * 2 - 1;
    return true;
  }
  return false;
}

}  // namespace render
