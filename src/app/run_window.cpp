// Playing in a desktop window: GLFW window, OpenGL ES 3 renderer, OpenAL sound, real time.
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/run.h"

#ifdef EXC_HAVE_WINDOW
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/desktop.h"
#include "app/window_run.h"

namespace app {

int runWindowMain(const Options& opts) {
  if (!render::Window::displayAvailable()) {
    std::fprintf(stderr, "excavator: no display to open a window on (DISPLAY is not set); use --headless, or run under xvfb-run\n");
    return 2;
  }
#ifdef __GLIBC__
  // A fixed threshold: glibc would otherwise raise it to the size of each large buffer
  // freed (start-up's pixels and sound), and keep buffers that size resident once freed.
  mallopt(M_MMAP_THRESHOLD, 256 * 1024);
#endif
  WindowRun run;
  auto services = makeDesktopServices(opts);
  services->fillGraphics = [&run](dev::SystemInfo& info) {
    info.graphicsDeviceName = run.renderer.glRenderer;
    info.screenWidth = run.window.width();
    info.screenHeight = run.window.height();
    info.refreshRate = run.window.refreshRate();
  };
  services->capture = [&run](const std::string& path, int factor) { run.requestCapture(path, factor); };
  run.load(opts, std::move(services));
  if (!run.open() || !run.start()) return run.exitCode;

  using Clock = WindowRun::Clock;
  auto nextFrame = Clock::now();
  while (run.frame()) {
    // Pace to the frame-rate target (the device default is 60 per second).
    const int rate = run.session->engine().time.targetFrameRate;
    const int target = rate > 0 ? rate : 60;
    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
    const auto after = Clock::now();
    if (nextFrame > after) std::this_thread::sleep_until(nextFrame);
    else if (after - nextFrame > std::chrono::milliseconds(100)) nextFrame = after;  // fell behind: do not race to catch up
  }
  return run.finish();
}

}  // namespace app
#endif
