// Loading a scene file: parse, build every object, resolve references, and tear it
// down again, for 1,000 to 100,000 objects. The time per object should stay flat
// against the floor of parsing the same file as plain JSON, measured in the same run.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "device/headless.h"
#include "platform/engine.h"
#include "platform/json_read.h"
#include "platform/scene_file.h"

namespace {

class Marker : public eng::Component {
 public:
  float weight = 0;
  eng::ObjectRef next;
  static void describe(eng::TypeBuilder<Marker>& b) { b.field("weight", &Marker::weight).field("next", &Marker::next); }
};
EXC_COMPONENT(Marker)

// Roots in groups of ten children, each with a component that refers to another root.
std::string sceneFile(int objects) {
  const auto path = std::filesystem::temp_directory_path() / ("exc-load-bench-" + std::to_string(objects) + ".json");
  std::ofstream out(path);
  out << R"({"name": "bench", "objects": [)";
  const int roots = objects / 10;
  for (int r = 0; r < roots; ++r) {
    out << (r ? "," : "") << R"({"name": "R)" << r << R"(", "position": [)" << r << R"(, 0, 1], "children": [)";
    for (int c = 0; c < 9; ++c)
      out << (c ? "," : "") << R"({"name": "C)" << c << R"(", "tag": "Prop", "components": [{"type": "Marker", "weight": )" << c
          << R"(, "next": "R)" << (r + 1) % roots << R"("}]})";
    out << "]}";
  }
  out << "]}";
  return path.string();
}

void BM_LoadScene(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const std::string file = sceneFile(objects);
  dev::HeadlessServices services;
  for (auto _ : state) {
    eng::Engine e(services);
    e.settings.openInMemory();
    e.log.quiet = true;
    std::vector<eng::LoadError> errors;
    auto def = eng::parseSceneFile(file, e.assetDir, errors);
    if (!def || !eng::instantiateDef(e, *def, errors)) state.SkipWithError("the bench scene did not load");
    benchmark::DoNotOptimize(e.objectCount());
  }  // the engine's end tears every object down
  std::filesystem::remove(file);
  state.SetComplexityN(objects);
  state.SetItemsProcessed(state.iterations() * objects);
}
// The floor: only reading and parsing the same file as JSON, and freeing it.
void BM_ParseJsonOnly(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const std::string file = sceneFile(objects);
  for (auto _ : state) {
    std::ifstream in(file);
    auto j = eng::json::parse(in);
    benchmark::DoNotOptimize(j.size());
  }
  std::filesystem::remove(file);
  state.SetComplexityN(objects);
  state.SetItemsProcessed(state.iterations() * objects);
}
// The same through the quick reader the loader tries first.
void BM_ReadPlainJsonOnly(benchmark::State& state) {
  const int objects = static_cast<int>(state.range(0));
  const std::string file = sceneFile(objects);
  std::ifstream in(file);
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  for (auto _ : state) {
    eng::json j;
    if (!eng::readPlainJson(text, j)) state.SkipWithError("the quick reader refused the bench file");
    benchmark::DoNotOptimize(j.size());
  }
  std::filesystem::remove(file);
  state.SetComplexityN(objects);
  state.SetItemsProcessed(state.iterations() * objects);
}
BENCHMARK(BM_ReadPlainJsonOnly)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);
BENCHMARK(BM_ParseJsonOnly)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);

BENCHMARK(BM_LoadScene)->Arg(1000)->Arg(10000)->Arg(30000)->Arg(100000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oAuto);

}  // namespace

BENCHMARK_MAIN();
