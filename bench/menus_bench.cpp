// Per-frame cost of the menu scenes as built (carousel turning, loading flipbook
// running), and heap allocations per frame (should be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/core/Preferences.h"
#include "platform/ui.h"

#include "alloc_counter.h"

namespace {

enum class Screen { MainMenu, LevelSelect, Carousel, Loading };

void run(benchmark::State& st, Screen screen) {
  game::Preferences::resetForTests();
  game::GameManager::resetForTests();
  const auto dir = std::filesystem::temp_directory_path() / "menus_bench";
  std::filesystem::remove_all(dir);
  app::Options o;
  o.headless = true;
  o.dataDir = dir.string();
  {
    app::Session s(o);
    auto& e = s.engine();
    e.log.quiet = true;
    s.start();
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) s.step(1.0 / 60);
    };
    frames(2);
    if (screen != Screen::MainMenu) {
      e.ui->click(*e.find("PlayButton"));
      frames(2);
    }
    if (screen == Screen::Carousel) e.ui->click(*e.find("VehicleButton"));
    // The loading screen on its own, so the scene does not change under the benchmark.
    if (screen == Screen::Loading) e.find("LoadingCanvas")->child(0)->setActive(true);
    frames(120);  // past start-up
    long n = 0;
    const long before = allocationCount();
    for (auto _ : st) {
      s.step(1.0 / 60);
      ++n;
    }
    st.counters["allocs/frame"] = static_cast<double>(allocationCount() - before) / static_cast<double>(n);
  }
  game::Preferences::resetForTests();
  std::filesystem::remove_all(dir);
}

void BM_MainMenuFrame(benchmark::State& st) { run(st, Screen::MainMenu); }
void BM_LevelSelectFrame(benchmark::State& st) { run(st, Screen::LevelSelect); }
void BM_CarouselFrame(benchmark::State& st) { run(st, Screen::Carousel); }
void BM_LoadingFlipbookFrame(benchmark::State& st) { run(st, Screen::Loading); }

}  // namespace

BENCHMARK(BM_MainMenuFrame);
BENCHMARK(BM_LevelSelectFrame);
BENCHMARK(BM_CarouselFrame);
BENCHMARK(BM_LoadingFlipbookFrame);
BENCHMARK_MAIN();
