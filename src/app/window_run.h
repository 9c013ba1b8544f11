#pragma once
#ifdef EXC_HAVE_WINDOW
// A run in a window, cut into setup / frame / finish so that the desktop can
// loop over `frame` itself and the browser can hand it to its animation-frame
// callback.
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/session.h"
#include "platform/jobs.h"
#include "render/audio_openal.h"
#include "render/renderer.h"
#include "render/window_glfw.h"

namespace app {

class WindowRun {
 public:
  using Clock = std::chrono::steady_clock;

  // Starts the session on these services on a worker job, so that its scene loads
  // while the window opens (in place where the build has no threads).
  void load(const Options& o, std::unique_ptr<dev::Services> services);
  // Opens the window and starts the renderer (its fonts and textures are made
  // meanwhile). False with the message printed and `exitCode` set.
  bool open() { return openWindow() && startRenderer(); }
  // open()'s two halves, for a caller that returns to the browser between them.
  bool openWindow();
  bool startRenderer();
  // Waits for the session's load and hands it the window. Sound starts after the
  // first frame is shown.
  bool start();
  // One frame: events, the engine's frame, drawing, sound. False when the run
  // is over (window closed, the game quit, a limit reached).
  bool frame();
  // Takes the closing screenshot if asked, stops sound and the session. The exit code.
  int finish();

  // The next drawn frame, `factor` times the window size, into `path`.
  void requestCapture(const std::string& path, int factor) { captures_.push_back({path, factor}); }

  // Runs after the window's events each frame (the browser adds touches and the motion sensor).
  std::function<void()> afterPoll;

  render::Window window;
  render::Renderer renderer;
  render::Audio audio;
  std::unique_ptr<Session> session;
  Options options;
  bool selfPaced = true;  // see render::WindowConfig
  bool soundAtFirstFrame = true;  // false: the caller opens `audio` when it wants
  int exitCode = 0;
  long frames = 0;
  Clock::time_point firstFrameAt{};

 private:
  struct Capture {
    std::string path;
    int factor;
  };
  std::vector<Capture> captures_;
  eng::Job<bool> loaded_;
  Clock::time_point t0_ = Clock::now();
  Clock::time_point last_{};
  Clock::time_point loopStart_{};
  bool reportTiming_ = false;
};

}  // namespace app
#endif
