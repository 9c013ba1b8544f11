// One headless gameplay frame of level 8 (logic, physics, triggers), with the
// excavator driving towards its destination through the drive input record, and
// with nobody driving. Allocations per frame are counted by the operator new below.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "platform/packages.h"
#include "platform/physics.h"

#include "alloc_counter.h"

namespace {

constexpr double kDt = 1.0 / 60;
constexpr int kFrames = 6000;  // 100 s of game time

app::Options options() {
  app::Options o;
  o.headless = true;
  o.dataDir = (std::filesystem::temp_directory_path() / "excavator-bench").string();
  return o;
}

struct Level8 {
  app::Session s{options()};
  bool ok = false;
  Level8() {
    game::GameManager::resetForTests();
    s.engine().log.quiet = true;
    if (!s.start()) return;
    game::GameManager::Instance().CurrentLevel = 8;
    s.engine().loadScene(2);
    for (int i = 0; i < 120; ++i) s.step(kDt);  // warm up: every component started, pools filled
    // The countdown is tuned for players, not for a measurement of this length.
    if (auto* lm = s.engine().findObjectOfType<game::LevelManager>()) lm->LevelTime = 3600;
    ok = s.engine().activeSceneIndex() == 2;
  }
};

eng::GameObject* destination(eng::Engine& e) {
  eng::GameObject* lo = e.find("Level-8");
  eng::GameObject* dests = lo ? lo->findChild("Destinations") : nullptr;
  if (!dests) return nullptr;
  for (size_t i = 0; i < dests->childCount(); ++i)
    if (dests->child(i)->activeInHierarchy()) return dests->child(i);
  return nullptr;
}

// Full throttle, steering towards the destination (or straight on when there is none).
void drive(eng::Engine& e, eng::DriveInput& in) {
  in.Vertical = 0.37167448f;
  in.Horizontal = 0;
  auto* v = e.findObjectOfType<eng::VehicleController>();
  eng::GameObject* d = destination(e);
  if (!v || !d) return;
  eng::GameObject& o = v->gameObject();
  eng::Vec3 to = d->position() - o.position();
  to.y = 0;
  const eng::Vec3 local = glm::inverse(o.rotation()) * to;
  const float bearing = glm::degrees(std::atan2(local.x, local.z));
  in.Horizontal = std::clamp(bearing / 30.0f, -1.0f, 1.0f);
}

void run(benchmark::State& state, bool driving) {
  Level8 l;
  if (!l.ok) {
    state.SkipWithError("level 8 did not load");
    return;
  }
  eng::Engine& e = l.s.engine();
  eng::GameObject* hub = e.find("gameScenario");
  eng::DriveInput* in = hub ? hub->getComponent<eng::DriveInput>() : nullptr;
  if (driving && !in) {
    state.SkipWithError("no drive input on gameScenario");
    return;
  }
  long frames = 0, allocations = 0;
  for (auto _ : state) {
    const long before = allocationCount();
    if (driving) drive(e, *in);
    l.s.step(kDt);
    allocations += allocationCount() - before;
    ++frames;
  }
  if (e.time.timeScale() == 0 || e.activeSceneIndex() != 2) state.SkipWithError("the level ended while measuring");
  state.counters["allocs_per_frame"] = frames ? static_cast<double>(allocations) / static_cast<double>(frames) : 0;
}

void BM_Level8DrivingFrame(benchmark::State& state) { run(state, true); }
void BM_Level8NobodyDrivingFrame(benchmark::State& state) { run(state, false); }
BENCHMARK(BM_Level8DrivingFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(3);
BENCHMARK(BM_Level8NobodyDrivingFrame)->Unit(benchmark::kMicrosecond)->Iterations(kFrames)->Repetitions(3);

}  // namespace

BENCHMARK_MAIN();
