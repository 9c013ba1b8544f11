// Cost of starting a level (what retry and next level pay, and its first start in a new game) and of a steady frame of a
// timed level, with heap allocations per frame (should be 0 once the level runs).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>

#include "app/session.h"
#include "device/headless.h"
#include "game/core/GameManager.h"
#include "game/core/Preferences.h"
#include "platform/engine.h"

#include "alloc_counter.h"

namespace {

struct World {
  dev::HeadlessServices services;
  eng::Engine engine{services};
  World() {
    game::GameManager::resetForTests();
    game::Preferences::resetForTests();
    engine.settings.openInMemory();
    engine.log.quiet = true;
    std::string error;
    if (!app::loadBuildTable(engine, error)) std::abort();
  }
  ~World() { game::Preferences::resetForTests(); }
  void start(int level) {
    game::GameManager::Instance().CurrentLevel = level;
    if (!engine.loadSceneNow(2)) std::abort();
    engine.frame(1.0 / 60);
  }
};

void BM_LevelStart(benchmark::State& st) {
  World w;
  const int level = static_cast<int>(st.range(0));
  w.start(level);  // parses the scene once; later loads come from the cache
  for (auto _ : st) w.start(level);
  st.counters["objects"] = static_cast<double>(w.engine.objectCount());
}
BENCHMARK(BM_LevelStart)->Arg(1)->Arg(8)->Unit(benchmark::kMicrosecond);

// A level's first start in a new game: the gameplay scene read and its sites made, as when the
// game opens on a level.
void BM_LevelFirstStart(benchmark::State& st) {
  const int level = static_cast<int>(st.range(0));
  for (auto _ : st) {
    st.PauseTiming();
    auto w = std::make_unique<World>();
    st.ResumeTiming();
    w->start(level);
    st.PauseTiming();
    w.reset();
    st.ResumeTiming();
  }
}
BENCHMARK(BM_LevelFirstStart)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

void BM_TimedLevelFrame(benchmark::State& st) {
  World w;
  w.start(8);
  for (int i = 0; i < 120; ++i) w.engine.frame(1.0 / 60);  // past start-up and a few countdown ticks
  long frames = 0;
  const long before = allocationCount();
  for (auto _ : st) {
    w.engine.frame(1.0 / 60);
    ++frames;
  }
  st.counters["allocs/frame"] = static_cast<double>(allocationCount() - before) / static_cast<double>(frames);
}
BENCHMARK(BM_TimedLevelFrame)->Iterations(6000)->Unit(benchmark::kMicrosecond);  // 100 s: the countdown still runs

}  // namespace

BENCHMARK_MAIN();
