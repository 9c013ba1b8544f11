/*
 * Runs one game session in a window, from loading to the exit code. load() starts the session on
 * jobs while the caller opens the window and the renderer; start() waits for those jobs, and only
 * then is the session's engine used here. After that frame() is called until it returns false, and
 * finish() closes the run. Failures before the loop are noted in exitCode, a failed closing
 * screenshot in the session's own code.
 */
#include "app/window_run.h"

#ifdef EXC_HAVE_WINDOW
#include <cstdio>
#include <cstdlib>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include "app/run.h"
#include "game/core/GameManager.h"
#include "platform/jobs.h"
#include "platform/ui.h"

namespace app {

void WindowRun::load(const Options& o, std::unique_ptr<dev::Services> services) {
  options = o;
  reportTiming_ = std::getenv("EXC_REPORT_TIMING") != nullptr;
  // The level choices must reach the game manager and the stored options before the Session is
  // built from them.
  if (options.level > 0) {
    game::GameManager::Instance().CurrentLevel = options.level;
    options.scene = 2;
  }
  if (!options.levelFile.empty()) {
    game::GameManager::Instance().PlayedLevelFile = options.levelFile;
    options.scene = 2;
  }
  session = std::make_unique<Session>(options, std::move(services));
  // Nothing else touches the session until start() has waited for this.
  Session* s = session.get();
  // Two jobs, so that the browser runs them in two tasks: the scene's file read, then its build.
  auto read = std::make_shared<eng::Job<bool>>(eng::startJob([s] { return s->prepare(); }, "scene file"));
  // Waits for the read job, so start() never runs on a scene whose prepare() failed. The shared
  // pointer keeps that job's handle alive after load() has returned.
  loaded_ = eng::startJob([s, read] {
    if (!read->get()) return false;
    if (auto f = sessionSetup().before) f(*s);
    return s->start();
  }, "scene");
}

bool WindowRun::openWindow() {
  const Options& o = options;
  std::string error;
  if (!window.open({o.width, o.height, o.fullscreen, "Excavator", selfPaced}, error)) {
    std::fprintf(stderr, "excavator: %s\n", error.c_str());
    exitCode = 2;
    return false;
  }
  return true;
}

bool WindowRun::startRenderer() {
  std::string error;
  if (!renderer.init(error)) {
    std::fprintf(stderr, "excavator: renderer: %s\n", error.c_str());
    exitCode = 1;
    return false;
  }
  return true;
}

bool WindowRun::start() {
  if (!loaded_.valid() || !loaded_.get()) {
    exitCode = 1;
    return false;
  }
  eng::Engine& e = session->engine();
  window.attach(&e);
  e.ui->screenSize = eng::Vec2(static_cast<float>(window.width()), static_cast<float>(window.height()));
  last_ = loopStart_ = Clock::now();
  return true;
}

bool WindowRun::frame() {
  window.poll();
  if (afterPoll) afterPoll();
  if (window.shouldClose()) return false;
  eng::Engine& e = session->engine();
  const auto now = Clock::now();
  const double dt = std::chrono::duration<double>(now - last_).count();
  last_ = now;
  // The first frame steps by zero, so the time between start() and this call does not move the
  // game.
  if (!session->step(frames == 0 ? 0.0 : dt)) return false;
  renderer.draw(e, window.width(), window.height());
  std::string error;
  // Captures show the state just stepped and drawn. A failed one is logged and dropped, and the
  // run goes on.
  for (auto& c : captures_) {
    if (!renderer.capture(e, window.width(), window.height(), c.factor, c.path, error)) e.log.error("screenshot: " + error);
  }
  captures_.clear();
  audio.update(e);
  window.swap();
  if (frames == 0) {
    firstFrameAt = Clock::now();
    if (reportTiming_) std::fprintf(stderr, "excavator: first frame after %.1f ms\n", std::chrono::duration<double, std::milli>(firstFrameAt - t0_).count());
    // Opening the sound device holds up no picture this way; its clips are made on a job.
    if (soundAtFirstFrame) audio.init(e.log);
#ifdef __GLIBC__
    // The start-up jobs are done: hand back what their threads' heaps keep free.
    malloc_trim(0);
#endif
  }
  ++frames;
  const Options& o = options;
  // Tested after the increment: a limit of 0 still draws one frame, just as 1 does, and a negative
  // value means no limit.
  if (o.frames >= 0 && frames >= o.frames) return false;
  if (o.seconds > 0 && e.time.unscaledTime() >= o.seconds) return false;
  // A finished script ends the run only when neither limit is set.
  if (session->scriptFinished() && o.frames < 0 && o.seconds <= 0) return false;
  return true;
}

int WindowRun::finish() {
  if (!session) return exitCode;
  if (reportTiming_ && frames > 0) {
    const double secs = std::chrono::duration<double>(Clock::now() - loopStart_).count();
    std::fprintf(stderr, "excavator: %ld frames in %.2f s (%.1f per second)\n", frames, secs, static_cast<double>(frames) / secs);
  }
  eng::Engine& e = session->engine();
  if (!options.screenshot.empty()) {
    // The last frame once more, into the file.
    std::string error;
    if (!renderer.capture(e, window.width(), window.height(), 1, options.screenshot, error)) {
      std::fprintf(stderr, "excavator: screenshot: %s\n", error.c_str());
      session->exitCode = 1;
    }
  }
  audio.shutdown();
  session->finish();
  // A failed session never returns 0: its code 0 becomes 1, while a 3 stays 3.
  return session->failed() ? (session->exitCode ? session->exitCode : 1) : session->exitCode;
}

}  // namespace app
#endif
