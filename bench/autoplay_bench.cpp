// Cost of the built-in player's headless runs: all eight levels end to end, and
// one frame of level 8 (the busiest: two vehicles, hazards, five destinations).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"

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
  for (auto _ : state) {
    player->tick();
    s.step(dt);
    if (e.time.timeScale() == 0) {  // the level ended: play it again
      state.PauseTiming();
      begin();
      player = std::make_unique<app::LevelPlayer>(e);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_Level8Frame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
