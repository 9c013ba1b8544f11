#include "render/window_glfw.h"

#include <cmath>
#include <cstdlib>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include "platform/engine.h"
#include "render/gamepad.h"
#include "platform/input.h"
#include "platform/keymap.h"
#include "platform/ui.h"

namespace render {

namespace {
// Unity-like scale of the mouse axes: a tenth of a unit per pixel, a tenth per wheel notch.
constexpr float kMouseAxisPerPixel = 0.1f;
constexpr float kWheelPerNotch = 0.1f;
static_assert(static_cast<int>(eng::PadButton::Left) == kPadLeft && eng::kPadButtonCount == 15, "one button order");

Window* self(GLFWwindow* w) { return static_cast<Window*>(glfwGetWindowUserPointer(w)); }

// GLFW's last error message, kept instead of printed.
std::string lastGlfwError;
void keepGlfwError(int, const char* msg) { lastGlfwError = msg ? msg : ""; }
}  // namespace

bool Window::displayAvailable() {
  const char* d = std::getenv("DISPLAY");
  const char* wl = std::getenv("WAYLAND_DISPLAY");
  return (d && *d) || (wl && *wl);
}

Window::~Window() {
  if (win_) glfwDestroyWindow(win_);
  if (glfwInited_) glfwTerminate();
}

bool Window::open(const WindowConfig& c, std::string& error) {
  glfwSetErrorCallback(keepGlfwError);
  lastGlfwError.clear();
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  // The game reads keys and never typed text, so X's compose table goes unused; left as
  // it is, glfwInit parses the locale's (thousands of lines) before the window opens.
  // A table the user chose is kept.
  setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
  if (!glfwInit()) {
    error = std::string("cannot start the window system (GLFW") + (lastGlfwError.empty() ? "" : ": " + lastGlfwError) + "); run with --headless where there is no display";
    return false;
  }
  glfwInited_ = true;
  glfwWindowHint(GLFW_CLIENT_API, GLFW_OPENGL_ES_API);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
  glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_NATIVE_CONTEXT_API);
  glfwWindowHint(GLFW_DEPTH_BITS, 24);
  // No stencil: nothing uses it, and llvmpipe keeps its bits through every depth write
  // (about 5% of a frame there).
  glfwWindowHint(GLFW_STENCIL_BITS, 0);
  glfwWindowHint(GLFW_SAMPLES, 0);
  savedW_ = c.width, savedH_ = c.height;
  GLFWmonitor* mon = nullptr;
  int w = c.width, h = c.height;
  if (c.fullscreen) {
    mon = glfwGetPrimaryMonitor();
    if (const GLFWvidmode* m = mon ? glfwGetVideoMode(mon) : nullptr) w = m->width, h = m->height;
  }
  win_ = glfwCreateWindow(w, h, c.title, mon, nullptr);
  if (!win_) {
    // Some drivers offer ES only through EGL.
    glfwWindowHint(GLFW_CONTEXT_CREATION_API, GLFW_EGL_CONTEXT_API);
    win_ = glfwCreateWindow(w, h, c.title, mon, nullptr);
  }
  if (!win_) {
    error = std::string("cannot open an OpenGL ES 3.0 window") + (lastGlfwError.empty() ? "" : ": " + lastGlfwError);
    return false;
  }
  fullscreen_ = mon != nullptr;
  glfwMakeContextCurrent(win_);
  if (c.selfPaced) glfwSwapInterval(0);  // the loop paces itself to the frame-rate target
  glfwSetWindowUserPointer(win_, this);
  glfwSetKeyCallback(win_, onKey);
  glfwSetMouseButtonCallback(win_, onMouseButton);
  glfwSetCursorPosCallback(win_, onCursor);
  glfwSetScrollCallback(win_, onScroll);
  glfwSetFramebufferSizeCallback(win_, onFramebuffer);
  glfwGetFramebufferSize(win_, &fbWidth_, &fbHeight_);
  glfwGetWindowPos(win_, &savedX_, &savedY_);
  return true;
}

int Window::refreshRate() const {
  GLFWmonitor* m = glfwGetPrimaryMonitor();
  const GLFWvidmode* v = m ? glfwGetVideoMode(m) : nullptr;
  return v ? v->refreshRate : 60;
}

bool Window::shouldClose() const { return glfwWindowShouldClose(win_); }
void Window::swap() { glfwSwapBuffers(win_); }

void Window::toggleFullscreen() {
  if (!fullscreen_) {
    GLFWmonitor* mon = glfwGetPrimaryMonitor();
    const GLFWvidmode* m = mon ? glfwGetVideoMode(mon) : nullptr;
    if (!m) return;
    glfwGetWindowPos(win_, &savedX_, &savedY_);
    glfwGetWindowSize(win_, &savedW_, &savedH_);
    glfwSetWindowMonitor(win_, mon, 0, 0, m->width, m->height, m->refreshRate);
    fullscreen_ = true;
  } else {
    glfwSetWindowMonitor(win_, nullptr, savedX_, savedY_, savedW_, savedH_, 0);
    fullscreen_ = false;
  }
  glfwGetFramebufferSize(win_, &fbWidth_, &fbHeight_);
}

void Window::resizedOutside(int width, int height) {
  sizedOutside_ = true;
  fbWidth_ = width, fbHeight_ = height;
}

void Window::pointerPos(double x, double y, float& px, float& py) const {
  if (sizedOutside_) {
    px = static_cast<float>(x), py = static_cast<float>(y);
    return;
  }
  // Window coordinates to framebuffer pixels (they differ on scaled displays).
  int ww = 1, wh = 1;
  glfwGetWindowSize(win_, &ww, &wh);
  px = static_cast<float>(x * fbWidth_ / std::max(ww, 1));
  py = static_cast<float>(y * fbHeight_ / std::max(wh, 1));
}

void Window::onKey(GLFWwindow* w, int key, int, int action, int) {
  Window* s = self(w);
  if (action == GLFW_REPEAT) return;
  if (key == static_cast<int>(eng::keyFor(eng::KeyAction::Fullscreen)) && action == GLFW_PRESS) s->toggleFullscreen();
  if (s->engine_ && key > 0 && key < eng::kKeyCount) s->engine_->input.setKey(static_cast<eng::Key>(key), action == GLFW_PRESS);
}

void Window::onMouseButton(GLFWwindow* w, int button, int action, int) {
  Window* s = self(w);
  if (button != GLFW_MOUSE_BUTTON_LEFT || !s->engine_) return;
  double x = 0, y = 0;
  glfwGetCursorPos(w, &x, &y);
  float px = 0, py = 0;
  s->pointerPos(x, y, px, py);
  if (action == GLFW_PRESS && !s->mouseDown_) {
    s->mouseDown_ = true;
    s->engine_->ui->pointer(0, {px, py}, 0);
  } else if (action == GLFW_RELEASE && s->mouseDown_) {
    s->mouseDown_ = false;
    s->engine_->ui->pointer(0, {px, py}, 2);
  }
}

void Window::onCursor(GLFWwindow* w, double x, double y) {
  Window* s = self(w);
  if (!s->engine_) return;
  if (s->haveCursor_) s->engine_->input.addMouseDelta(static_cast<float>(x - s->lastX_) * kMouseAxisPerPixel, -static_cast<float>(y - s->lastY_) * kMouseAxisPerPixel);
  s->haveCursor_ = true;
  s->lastX_ = x, s->lastY_ = y;
  if (s->mouseDown_ && !s->cursorLocked_) {
    float px = 0, py = 0;
    s->pointerPos(x, y, px, py);
    s->engine_->ui->pointer(0, {px, py}, 1);
  }
}

void Window::onScroll(GLFWwindow* w, double, double dy) {
  Window* s = self(w);
  if (s->engine_) s->engine_->input.addScroll(static_cast<float>(dy) * kWheelPerNotch);
}

void Window::onFramebuffer(GLFWwindow* w, int width, int height) {
  Window* s = self(w);
  s->fbWidth_ = width, s->fbHeight_ = height;
}

void Window::readGamepad() {
  eng::Input& in = engine_->input;
  PadState st;
  const bool have = render::readGamepad(st);
  float steer = 0, throttle = 0, brake = 0, vertical = 0;
  if (have) {
    auto dead = [](float v) { return std::fabs(v) < 0.15f ? 0.0f : v; };
    steer = dead(st.axes[kPadLeftX]);
    vertical = -dead(st.axes[kPadLeftY]);
    // Triggers rest at -1.
    throttle = (st.axes[kPadRightTrigger] + 1) * 0.5f;
    brake = (st.axes[kPadLeftTrigger] + 1) * 0.5f;
    // A button presses the key of the action it has in this scene (the player's key);
    // letting go lets go of the key it pressed, whatever the scene is by then.
    const uint8_t scope = eng::keyScopeOf(engine_->activeSceneIndex());
    for (int b = 0; b < eng::kPadButtonCount; ++b) {
      if (st.buttons[b] == padButtons_[b]) continue;
      padButtons_[b] = st.buttons[b];
      const auto button = static_cast<eng::PadButton>(b);
      if (st.buttons[b]) {
        eng::notePadPress(button);
        padPressed_[b] = eng::keyFor(eng::padAction(button, scope));
        if (padPressed_[b] != eng::Key::None) in.setKey(padPressed_[b], true);
      } else if (padPressed_[b] != eng::Key::None) {
        in.setKey(padPressed_[b], false);
        padPressed_[b] = eng::Key::None;
      }
    }
  }
  // The stick and triggers also hold the arrow keys, so keyboard driving works with a pad.
  const bool want[4] = {throttle > 0.3f, brake > 0.3f, steer < -0.5f, steer > 0.5f};
  const eng::Key keys[4] = {eng::Key::Up, eng::Key::Down, eng::Key::Left, eng::Key::Right};
  for (int k = 0; k < 4; ++k)
    if (want[k] != padKeys_[k]) {
      padKeys_[k] = want[k];
      in.setKey(keys[k], want[k]);
    }
  in.setGamepad(steer, vertical, throttle, brake);
  // Tilt steering: the stick, or the steering keys as a stand-in for leaning the device
  // (with tilt steering chosen the steering buttons are hidden, so those keys only lean),
  // leaning from the straight ahead the player set.
  in.setAcceleration(eng::standInReading(steer + eng::keyboardLean(in)));
}

void Window::poll() {
  glfwPollEvents();
  if (!engine_) return;
  readGamepad();
  // The cursor is only taken while the game asks for it.
  const bool lock = engine_->input.cursorLocked;
  if (lock != cursorLocked_) {
    cursorLocked_ = lock;
    glfwSetInputMode(win_, GLFW_CURSOR, lock ? GLFW_CURSOR_DISABLED : GLFW_CURSOR_NORMAL);
    haveCursor_ = false;
  }
}

}  // namespace render
