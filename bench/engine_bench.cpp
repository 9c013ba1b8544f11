// Engine core costs: a frame of a 1,000-object scene, a by-name command, a name
// lookup, and the heap allocations of a steady-state frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "device/headless.h"
#include "platform/engine.h"

#include "alloc_counter.h"

namespace {

// Times an engine on a Scene in which every object carries a Spinner: whole frames first, then
// single message and lookup calls. Spinner's update moves or turns its object, and a few objects
// also run a repeating tick or the loop coroutine. Each benchmark builds its own Scene, whose
// constructor runs 120 frames before anything is measured.
class Spinner : public eng::Component {
 public:
  float speed = 30;
  int hits = 0;
  static inline bool worldSpace = false;  // the heavier variant: world-space moves through the parent
  void update() override {
    eng::GameObject& o = gameObject();
    if (worldSpace)
      o.rotate(eng::Vec3(0, 1, 0), speed * engine().time.deltaTime());
    else
      o.setLocalPosition(o.localPosition() + eng::Vec3(0, speed * engine().time.deltaTime(), 0));
  }
  void fixedUpdate() override {
    if (worldSpace) gameObject().translate(eng::Vec3(0, 0, 0.001f));
  }
  void bump() { ++hits; }
  void tick() { ++hits; }
  // Never finishes: each pass suspends for 0.1 s, about six frames at 1/60 s, then counts one hit.
  eng::Task loop() {
    for (;;) {
      co_await eng::waitSeconds(0.1f);
      ++hits;
    }
  }
  // The strings given here are the names that sendMessage and invokeRepeating use below, so rename
  // both sides together.
  static void describe(eng::TypeBuilder<Spinner>& b) {
    b.field("speed", &Spinner::speed).command("bump", &Spinner::bump).command("tick", &Spinner::tick).command("loop", &Spinner::loop);
  }
};
EXC_COMPONENT(Spinner)

struct Scene {
  dev::HeadlessServices services;
  eng::Engine e{services};
  explicit Scene(int objects) {
    e.settings.openInMemory();
    e.log.quiet = true;
    eng::GameObject* parent = nullptr;
    for (int i = 0; i < objects; ++i) {
      // Groups of ten under one parent, like a level's props.
      eng::GameObject& o = e.createObject("Obj" + std::to_string(i), i % 10 ? parent : nullptr);
      // Index 0 sets the first parent before any child needs it; Obj10 is then a root and Obj11 to
      // Obj19 are its children.
      if (i % 10 == 0) parent = &o;
      o.setTag(i % 2 ? "Odd" : "Even");
      auto* s = o.addComponent<Spinner>();
      // With 1,000 objects this gives 20 repeating ticks and, on the next line, 10 coroutines.
      if (i % 50 == 0) s->invokeRepeating("tick", 0.0f, 0.05f);
      if (i % 100 == 0) e.sendMessage(o, "loop");
    }
    for (int i = 0; i < 120; ++i) e.frame(1.0 / 60);  // warm up: starts run, vectors reach their size
  }
};

void BM_Frame(benchmark::State& state) {
  Scene s(static_cast<int>(state.range(0)));
  long frames = 0;
  // Taken after the Scene has warmed up, so set-up allocations are left out.
  const long before = allocationCount();
  for (auto _ : state) {
    s.e.frame(1.0 / 60);
    ++frames;
  }
  state.counters["allocs_per_frame"] = static_cast<double>(allocationCount() - before) / static_cast<double>(frames);
  state.counters["objects"] = static_cast<double>(s.e.objectCount());
}
BENCHMARK(BM_Frame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The same scene whose components rotate and move through world space every step.
void BM_FrameWorldTransforms(benchmark::State& state) {
  // Set before BM_Frame builds its Scene, so the warm-up takes this path too. The flag is static
  // and must be cleared afterwards, or later benchmarks would inherit it.
  Spinner::worldSpace = true;
  BM_Frame(state);
  Spinner::worldSpace = false;
}
BENCHMARK(BM_FrameWorldTransforms)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_SendMessageToObject(benchmark::State& state) {
  Scene s(1000);
  eng::GameObject* o = s.e.find("Obj500");
  const long before = allocationCount();
  // No frame runs in this loop, so the count covers the calls alone.
  for (auto _ : state) benchmark::DoNotOptimize(s.e.sendMessage(*o, "bump"));
  state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SendMessageToObject);

void BM_SendMessageByObjectName(benchmark::State& state) {
  Scene s(1000);
  const long before = allocationCount();
  for (auto _ : state) benchmark::DoNotOptimize(s.e.sendMessage("Obj500", "bump"));
  state.counters["allocs_per_call"] = benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SendMessageByObjectName);

void BM_FindByName(benchmark::State& state) {
  Scene s(1000);
  for (auto _ : state) benchmark::DoNotOptimize(s.e.find("Obj777"));
}
BENCHMARK(BM_FindByName);

void BM_FindWithTag(benchmark::State& state) {
  Scene s(1000);
  for (auto _ : state) benchmark::DoNotOptimize(s.e.findWithTag("Odd"));
}
BENCHMARK(BM_FindWithTag);

void BM_FindObjectOfType(benchmark::State& state) {
  Scene s(1000);
  for (auto _ : state) benchmark::DoNotOptimize(s.e.findObjectOfType<Spinner>());
}
BENCHMARK(BM_FindObjectOfType);

}  // namespace

BENCHMARK_MAIN();
