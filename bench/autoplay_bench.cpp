// Cost of the built-in player's headless runs: all eight levels end to end, and
// one frame of level 8 (the busiest: two vehicles, hazards, five destinations).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"

#include "alloc_counter.h"

namespace {

app::Options options() {
  app::Options o;
  o.headless = true;
  o.dataDir = (std::filesystem::temp_directory_path() / "excavator-bench").string();
  return o;
}

void BM_AutoplayAll(benchmark::State& state) {
  double gameSeconds = 0;
  int won = 0;
  for (auto _ : state) {
    game::GameManager::resetForTests();
    app::Session s(options());
    s.engine().log.quiet = true;
    if (!s.start()) {
      state.SkipWithError("session did not start");
      return;
    }
    gameSeconds = 0;
    won = 0;
    for (int level = 1; level <= 8; ++level) {
      const app::LevelOutcome o = app::playLevel(s, level);
      gameSeconds += o.seconds;
      won += o.won;
    }
  }
  state.counters["levels_won"] = won;
  state.counters["game_s"] = gameSeconds;
  state.counters["frames"] = gameSeconds * 60;
}
BENCHMARK(BM_AutoplayAll)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Level8Frame(benchmark::State& state) {
  game::GameManager::resetForTests();
  app::Session s(options());
  s.engine().log.quiet = true;
  if (!s.start()) {
    state.SkipWithError("session did not start");
    return;
  }
  eng::Engine& e = s.engine();
  const double dt = 1.0 / 60;
  auto begin = [&] {
    game::GameManager::Instance().CurrentLevel = 8;
    e.loadScene(2);
    for (int i = 0; i < 3; ++i) s.step(dt);
  };
  begin();
  auto player = std::make_unique<app::LevelPlayer>(e);
  long frames = 0, allocations = 0;
  for (auto _ : state) {
    const long before = allocationCount();
    player->tick();
    s.step(dt);
    allocations += allocationCount() - before;
    ++frames;
    if (e.time.timeScale() == 0) {  // the level ended: play it again
      state.PauseTiming();
      begin();
      player = std::make_unique<app::LevelPlayer>(e);
      state.ResumeTiming();
    }
  }
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}
BENCHMARK(BM_Level8Frame)->Unit(benchmark::kMicrosecond);

// The same scene with nobody at the controls: what the engine, physics and the
// game's components cost without the built-in player.
void BM_Level8IdleFrame(benchmark::State& state) {
  game::GameManager::resetForTests();
  app::Session s(options());
  s.engine().log.quiet = true;
  if (!s.start()) {
    state.SkipWithError("session did not start");
    return;
  }
  game::GameManager::Instance().CurrentLevel = 8;
  s.engine().loadScene(2);
  for (int i = 0; i < 3; ++i) s.step(1.0 / 60);
  for (auto _ : state) s.step(1.0 / 60);
}
BENCHMARK(BM_Level8IdleFrame)->Unit(benchmark::kMicrosecond)->Iterations(6000);  // well inside the countdown

}  // namespace

BENCHMARK_MAIN();
