// The window's start-up jobs, each alone on one thread: the procedural texture
// array with its mips, the UI atlas (fonts and icons) and the synthesised sounds.
// The window waits for the first two before its first frame, so their wall time
// against glfwCreateWindow's (~100 ms under Xvfb) says whether they are on its
// critical path.
#include <benchmark/benchmark.h>

#include <string>

#include "render/atlas.h"
#include "render/sounds.h"
#include "render/textures.h"

namespace {

void BM_TextureLevels(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(render::buildTextureLevels());
}
BENCHMARK(BM_TextureLevels)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_UiAtlas(benchmark::State& state) {
  for (auto _ : state) {
    render::Atlas atlas;
    std::string error;
    if (!atlas.build(error)) state.SkipWithError(error.c_str());
    benchmark::DoNotOptimize(atlas.pixels().data());
  }
}
BENCHMARK(BM_UiAtlas)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SoundClips(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(render::synthesiseClips());
}
BENCHMARK(BM_SoundClips)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
