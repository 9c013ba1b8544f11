// Per-frame cost of the developer aids, and heap allocations per frame (should be 0).
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "device/headless.h"
#include "game/tools/EasyFramerateCounter.h"
#include "game/tools/ScreenShotScript.h"
#include "platform/engine.h"
#include "platform/ui.h"

#include "alloc_counter.h"

namespace {

// Measures what a frame costs on an otherwise bare engine, with the frame rate overlay or the free
// camera added. Each benchmark goes through run(), which builds its own World, so nothing carries
// over between cases. The constructor adds the chosen component and runs 120 frames; only then
// does run() time one engine frame per iteration.
struct World {
  dev::HeadlessServices services;
  eng::Engine engine{services};
  World(bool overlay, bool camera) {
    engine.settings.openInMemory();
    engine.log.quiet = true;
    eng::GameObject& o = engine.createObject("DevTools");
    if (overlay) {
      auto* text = o.addComponent<eng::Text>();
      auto* c = o.addComponent<game::EasyFramerateCounter>();
      c->FramerateCounterText = eng::Ref<eng::Text>(text);
    }
    if (camera) o.addComponent<game::ScreenShotScript>()->AllowMovement = true;
    for (int i = 0; i < 120; ++i) engine.frame(1.0 / 60);  // past start-up
  }
};

void run(benchmark::State& st, bool overlay, bool camera) {
  World w(overlay, camera);
  long frames = 0;
  // Read after World is built, so its construction and 120 warm-up frames stay out of the count.
  const long before = allocationCount();
  for (auto _ : st) {
    // Feeds fresh mouse movement every iteration; this call is timed too.
    if (camera) w.engine.input.addMouseDelta(0.5f, 0.25f);
    w.engine.frame(1.0 / 60);
    ++frames;
  }
  st.counters["allocs/frame"] = static_cast<double>(allocationCount() - before) / static_cast<double>(frames);
}

void BM_EmptyFrame(benchmark::State& st) { run(st, false, false); }
void BM_OverlayFrame(benchmark::State& st) { run(st, true, false); }
void BM_FreeCameraFrame(benchmark::State& st) { run(st, false, true); }

}  // namespace

BENCHMARK(BM_EmptyFrame);
BENCHMARK(BM_OverlayFrame);
BENCHMARK(BM_FreeCameraFrame);
BENCHMARK_MAIN();
