#pragma once
// The desktop window: a GLFW window with an OpenGL ES 3 context, and the events
// it gives turned into the engine's input (keys, pointer, wheel, gamepad, tilt).
#include <string>

#include "platform/input.h"

struct GLFWwindow;

namespace eng {
class Engine;
}

namespace render {

struct WindowConfig {
  int width = 1280, height = 720;
  bool fullscreen = false;
  const char* title = "Excavator";
  // The desktop loop paces itself, so swaps must not wait; the browser's frames come paced.
  bool selfPaced = true;
};

class Window {
 public:
  Window() = default;
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // GLFW on X11 needs DISPLAY; without it there is nothing to open.
  static bool displayAvailable();
  bool open(const WindowConfig& c, std::string& error);
  void attach(eng::Engine* e) { engine_ = e; }
  // Events since the last call go into the attached engine; also reads the gamepad.
  void poll();
  void swap();
  bool shouldClose() const;
  void toggleFullscreen();
  // The drawing surface was resized from outside (the browser page sizes its
  // canvas itself); pointer positions then arrive in its pixels already.
  void resizedOutside(int width, int height);
  bool fullscreen() const { return fullscreen_; }
  int width() const { return fbWidth_; }    // framebuffer pixels
  int height() const { return fbHeight_; }
  int refreshRate() const;
  GLFWwindow* handle() const { return win_; }

 private:
  static void onKey(GLFWwindow* w, int key, int scancode, int action, int mods);
  static void onMouseButton(GLFWwindow* w, int button, int action, int mods);
  static void onCursor(GLFWwindow* w, double x, double y);
  static void onScroll(GLFWwindow* w, double dx, double dy);
  static void onFramebuffer(GLFWwindow* w, int width, int height);
  void pointerPos(double x, double y, float& px, float& py) const;
  void readGamepad();

  GLFWwindow* win_ = nullptr;
  eng::Engine* engine_ = nullptr;
  int fbWidth_ = 0, fbHeight_ = 0;
  bool fullscreen_ = false;
  int savedX_ = 0, savedY_ = 0, savedW_ = 1280, savedH_ = 720;
  bool mouseDown_ = false;
  bool haveCursor_ = false;
  double lastX_ = 0, lastY_ = 0;
  bool cursorLocked_ = false;
  bool padKeys_[4] = {false, false, false, false};
  unsigned char padButtons_[15] = {};
  eng::Key padPressed_[15] = {};  // the key each held button pressed
  bool glfwInited_ = false;
  bool sizedOutside_ = false;
};

}  // namespace render
