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
#include <memory>
#include <string>

#include "device/headless.h"
#include "platform/engine.h"
#include "render/renderer.h"
#include "render/window_glfw.h"

#ifndef EXC_TEST_DATA
#define EXC_TEST_DATA EXC_ASSET_DIR "/../tests/data"
#endif

namespace {

void BM_DemoSceneFrame(benchmark::State& state) {
  if (!render::Window::displayAvailable()) {
    state.SkipWithError("no display: run under xvfb-run");
    return;
  }
  // One window for every run: an X server resets when its last client leaves.
  static render::Window window;
  static render::Renderer renderer;
  static std::string error;
  static const bool ready = window.open({1280, 720, false, "bench"}, error) && renderer.init(error);
  if (!ready) {
    state.SkipWithError(error.c_str());
    return;
  }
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
  auto cpuNow = [] {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-3;
  };
  const double cpu0 = cpuNow();
  for (auto _ : state) {
    window.poll();
    e.frame(1.0 / 60);
    renderer.draw(e, window.width(), window.height());
    window.swap();
  }
  state.counters["worldScalePercent"] = static_cast<double>(renderer.sceneScale) * 100.0;
  // CPU of every thread (the software rasteriser's too), per frame: on a busy machine
  // this says more than wall time does.
  state.counters["processCpuMsPerFrame"] = (cpuNow() - cpu0) / static_cast<double>(state.iterations());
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
