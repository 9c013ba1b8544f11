// Playing in a window: GLFW window, OpenGL ES 3 renderer, OpenAL sound, real time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "app/run.h"
#include "app/session.h"

#ifdef EXC_HAVE_WINDOW
#include "game/core/GameManager.h"
#include "platform/settings.h"
#include "platform/ui.h"
#include "render/audio_openal.h"
#include "render/renderer.h"
#include "render/window_glfw.h"

#if __has_include("app/desktop.h")
#include "app/desktop.h"
#define EXC_HAVE_DESKTOP_SERVICES 1
#endif

namespace app {

namespace {
using Clock = std::chrono::steady_clock;

struct CaptureRequest {
  std::string path;
  int factor;
};

#ifndef EXC_HAVE_DESKTOP_SERVICES
// Until the desktop services exist: headless answers, but screenshots are real files.
class WindowServices : public dev::HeadlessServices {
 public:
  std::function<void(const std::string& path, int factor)> capture;
  std::string folder;
  std::string captureScreenshot(std::string_view fileName, int factor) override {
    dev::HeadlessServices::captureScreenshot(fileName, factor);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    const std::string path = (std::filesystem::path(folder) / std::string(fileName)).string();
    if (capture) capture(path, factor);
    return path;
  }
};
#endif
}  // namespace

int runWindowMain(const Options& opts) {
  const auto t0 = Clock::now();
  if (!render::Window::displayAvailable()) {
    std::fprintf(stderr, "excavator: no display to open a window on (DISPLAY is not set); use --headless, or run under xvfb-run\n");
    return 2;
  }
  // The renderer starts making its fonts and textures on worker threads while the window opens.
  render::Renderer renderer;
  render::Window window;
  std::string error;
  if (!window.open({opts.width, opts.height, opts.fullscreen, "Excavator"}, error)) {
    std::fprintf(stderr, "excavator: %s\n", error.c_str());
    return 2;
  }
  if (!renderer.init(error)) {
    std::fprintf(stderr, "excavator: renderer: %s\n", error.c_str());
    return 1;
  }

  std::vector<CaptureRequest> captures;
#ifdef EXC_HAVE_DESKTOP_SERVICES
  auto services = makeDesktopServices(opts);
  services->fillGraphics = [&window, &renderer](dev::SystemInfo& info) {
    info.graphicsDeviceName = renderer.glRenderer;
    info.screenWidth = window.width();
    info.screenHeight = window.height();
    info.refreshRate = window.refreshRate();
  };
#else
  auto services = std::make_unique<WindowServices>();
  services->folder = (std::filesystem::path(opts.dataDir.empty() ? eng::defaultDataDir() : opts.dataDir) / "screenshots").string();
  services->info.graphicsDeviceName = renderer.glRenderer;
  services->info.processorCount = static_cast<int>(std::thread::hardware_concurrency());
  services->info.screenWidth = window.width();
  services->info.screenHeight = window.height();
  services->info.refreshRate = window.refreshRate();
#endif
  services->capture = [&captures](const std::string& path, int factor) { captures.push_back({path, factor}); };

  Options o = opts;
  if (o.level > 0) {
    game::GameManager::Instance().CurrentLevel = o.level;
    o.scene = 2;
  }
  Session session(o, std::move(services));
  if (auto f = sessionSetup().before) f(session);
  if (!session.start()) return 1;
  eng::Engine& e = session.engine();
  window.attach(&e);
  e.ui->screenSize = eng::Vec2(static_cast<float>(window.width()), static_cast<float>(window.height()));

  render::Audio audio;
  audio.init(e.log);

  long frames = 0;
  auto last = Clock::now();
  auto nextFrame = last;
  bool firstFrame = true;
  const bool reportTiming = std::getenv("EXC_REPORT_TIMING") != nullptr;
  const auto loopStart = Clock::now();
  for (;;) {
    window.poll();
    if (window.shouldClose()) break;
    const auto now = Clock::now();
    const double dt = std::chrono::duration<double>(now - last).count();
    last = now;
    if (!session.step(frames == 0 ? 0.0 : dt)) break;
    renderer.draw(e, window.width(), window.height());
    for (auto& c : captures) {
      if (!renderer.capture(e, window.width(), window.height(), c.factor, c.path, error)) e.log.error("screenshot: " + error);
    }
    captures.clear();
    audio.update(e);
    window.swap();
    if (firstFrame) {
      firstFrame = false;
      if (reportTiming)
        std::fprintf(stderr, "excavator: first frame after %.1f ms\n", std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    ++frames;
    if (o.frames >= 0 && frames >= o.frames) break;
    if (o.seconds > 0 && e.time.unscaledTime() >= o.seconds) break;
    if (session.scriptFinished() && o.frames < 0 && o.seconds <= 0) break;
    // Pace to the frame-rate target (the device default is 60 per second).
    const int target = e.time.targetFrameRate > 0 ? e.time.targetFrameRate : 60;
    nextFrame += std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / target));
    const auto after = Clock::now();
    if (nextFrame > after) std::this_thread::sleep_until(nextFrame);
    else if (after - nextFrame > std::chrono::milliseconds(100)) nextFrame = after;  // fell behind: do not race to catch up
  }
  if (reportTiming && frames > 0) {
    const double secs = std::chrono::duration<double>(Clock::now() - loopStart).count();
    std::fprintf(stderr, "excavator: %ld frames in %.2f s (%.1f per second)\n", frames, secs, static_cast<double>(frames) / secs);
  }
  if (!o.screenshot.empty()) {
    // The last frame once more, into the file.
    if (!renderer.capture(e, window.width(), window.height(), 1, o.screenshot, error)) {
      std::fprintf(stderr, "excavator: screenshot: %s\n", error.c_str());
      session.exitCode = 1;
    }
  }
  audio.shutdown();
  session.finish();
  return session.failed() ? (session.exitCode ? session.exitCode : 1) : session.exitCode;
}

}  // namespace app
#endif
