// What one save of the player's settings costs now that it takes the folder's lock, reads
// the stored file and merges before the atomic replace: a change of one key in a file of
// a player's usual size, written by one copy, and by a copy whose file another copy
// changed since (the merge then has something to take in).
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <string>

#include "game/core/Preferences.h"
#include "platform/settings.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path path;
  Folder() {
    std::string t = (fs::temp_directory_path() / "exc-save-bench-XXXXXX").string();
    path = ::mkdtemp(t.data()) ? fs::path(t) : fs::temp_directory_path();
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void open(eng::Settings& s, const Folder& f) {
  s.setProgress(game::progressKeys());
  s.open(f.path.string(), nullptr);
}

// A played game's file: progress, the sound and the settings window's values.
void fillPlayed(eng::Settings& s) {
  s.set("level", 5);
  for (int i = 1; i <= 8; ++i) s.set("stars" + std::to_string(i), i % 4);
  for (const char* k : {"SoundOn", "MusicVolume", "MachineVolume", "UiVolume", "TextSize", "LeftHanded", "Vibration",
                        "Livery", "coins", "rateUs", "israte", "ads"})
    s.set(k, 1);
  s.flush();
}

void BM_SaveOneChange(benchmark::State& state) {
  Folder f;
  eng::Settings s;
  open(s, f);
  fillPlayed(s);
  int v = 0;
  for (auto _ : state) {
    s.set("SoundOn", ++v & 1);
    if (!s.flush()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveOneChange)->Unit(benchmark::kMicrosecond);

void BM_SaveAfterAnotherCopySaved(benchmark::State& state) {
  Folder f;
  eng::Settings mine, other;
  open(mine, f);
  open(other, f);
  fillPlayed(mine);
  int v = 0;
  for (auto _ : state) {
    state.PauseTiming();
    other.set("MusicVolume", ++v);
    other.flush();
    state.ResumeTiming();
    mine.set("SoundOn", v & 1);
    if (!mine.flush()) state.SkipWithError("save failed");
  }
}
BENCHMARK(BM_SaveAfterAnotherCopySaved)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
