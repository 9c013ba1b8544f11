// Frame cost in a window at 1280x720: run under
//   LP_NUM_THREADS=2 xvfb-run -a -s '-screen 0 1280x720x24' build/window_bench
// "fps" is frames per second of wall time (engine frame + draw + swap, no pacing);
// CPU time per frame is the benchmark's own CPU column. Startup reports the time
// from process start to the first drawn frame of `excavator --level 1`.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/session.h"
#include "device/headless.h"
#include "game/core/GameManager.h"
#include "platform/engine.h"
#include "platform/ui.h"
#include "render/renderer.h"
#include "render/window_glfw.h"

#ifndef EXC_TEST_DATA
#define EXC_TEST_DATA EXC_ASSET_DIR "/../tests/data"
#endif

namespace {

// One window for every run: an X server resets when its last client leaves.
render::Window* gWindow = nullptr;
render::Renderer* gRenderer = nullptr;

bool sharedWindow(benchmark::State& state) {
  static render::Window window;
  static render::Renderer renderer;
  static std::string error;
  static const bool ready = window.open({1280, 720, false, "bench"}, error) && renderer.init(error);
  if (!ready) {
    state.SkipWithError(error.c_str());
    return false;
  }
  gWindow = &window, gRenderer = &renderer;
  renderer.sceneScale = 1.0f;
  return true;
}

double processCpuMs() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
}

// The game's own scenes as a player sees them, unpaced. Argument: 0 the main menu,
// otherwise that level (the excavator stands at its start).
void BM_GameFrame(benchmark::State& state) {
  if (!render::Window::displayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  if (!sharedWindow(state)) return;
  render::Window& window = *gWindow;
  render::Renderer& renderer = *gRenderer;
  app::Options o;
  o.dataDir = (std::filesystem::temp_directory_path() / "exc_window_bench").string();
  const int level = static_cast<int>(state.range(0));
  if (level > 0) {
    game::GameManager::Instance().CurrentLevel = level;
    o.scene = 2;
  }
  app::Session session(o);
  if (!session.start()) {
    state.SkipWithError("the game did not start");
    return;
  }
  eng::Engine& e = session.engine();
  e.ui->screenSize = eng::Vec2(static_cast<float>(window.width()), static_cast<float>(window.height()));
  for (int i = 0; i < 90; ++i) {  // the level's intro settles, buffers grow to their size
    session.step(1.0 / 60);
    renderer.draw(e, window.width(), window.height());
    window.swap();
  }
  const double cpu0 = processCpuMs();
  for (auto _ : state) {
    window.poll();
    session.step(1.0 / 60);
    renderer.draw(e, window.width(), window.height());
    window.swap();
  }
  state.counters["processCpuMsPerFrame"] = (processCpuMs() - cpu0) / static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = renderer.stats.drawCalls;
  state.counters["instances"] = renderer.stats.meshInstances;
  session.finish();
}
BENCHMARK(BM_GameFrame)->Arg(0)->Arg(1)->Arg(3)->Arg(8)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_DemoSceneFrame(benchmark::State& state) {
  if (!render::Window::displayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  if (!sharedWindow(state)) return;
  render::Window& window = *gWindow;
  render::Renderer& renderer = *gRenderer;
  dev::HeadlessServices services;
  eng::Engine e(services);
  e.settings.openInMemory();
  e.assetDir = EXC_ASSET_DIR;
  if (!e.loadSceneFile(EXC_TEST_DATA "/render_demo.json")) {
    state.SkipWithError("demo scene did not load");
    return;
  }
  // Argument: the world's scale in percent (Renderer::sceneScale). On llvmpipe a smaller
  // world saves less than stretching it back costs, so the game draws at 100.
  renderer.sceneScale = static_cast<float>(state.range(0)) / 100.0f;
  for (int i = 0; i < 30; ++i) {  // warm up: buffers grow to their size
    e.frame(1.0 / 60);
    renderer.draw(e, window.width(), window.height());
    window.swap();
  }
  const double cpu0 = processCpuMs();
  for (auto _ : state) {
    window.poll();
    e.frame(1.0 / 60);
    renderer.draw(e, window.width(), window.height());
    window.swap();
  }
  state.counters["worldScalePercent"] = static_cast<double>(renderer.sceneScale) * 100.0;
  // CPU of every thread (the software rasteriser's too), per frame: on a busy machine
  // this says more than wall time does.
  state.counters["processCpuMsPerFrame"] = (processCpuMs() - cpu0) / static_cast<double>(state.iterations());
  state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["drawCalls"] = renderer.stats.drawCalls;
  state.counters["instances"] = renderer.stats.meshInstances;
}
BENCHMARK(BM_DemoSceneFrame)->Arg(100)->Arg(75)->Arg(50)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

void BM_StartupToFirstFrame(benchmark::State& state) {
  const std::string cmd = std::string("EXC_REPORT_TIMING=1 ALSOFT_DRIVERS=null ") + EXC_BINARY + " --level 1 --frames 1 2>&1";
  double total = 0;
  int n = 0;
  double spawnTotal = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
      state.SkipWithError("cannot start the game");
      return;
    }
    char line[512];
    double ms = -1;
    while (std::fgets(line, sizeof line, p))
      if (std::sscanf(line, "excavator: first frame after %lf ms", &ms) == 1) {
        spawnTotal += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        break;
      }
    while (std::fgets(line, sizeof line, p)) {
    }
    pclose(p);
    if (ms < 0) {
      state.SkipWithError("the game drew no frame");
      return;
    }
    total += ms, ++n;
  }
  state.counters["firstFrameMs"] = n ? total / n : 0;             // from entering the window loop set-up
  state.counters["spawnToFirstFrameMs"] = n ? spawnTotal / n : 0;  // from starting the process
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
