// libFuzzer target: scene files as `excavator --check` reads them, with one
// prefab of the fuzzer's own, and the same text read as a level file and, when accepted,
// built into a level's site. The input is the
// scene text; after the first NUL byte, the rest is the prefab "fuzz"
// (assets/prefabs/fuzz.json). Every input
// must end in errors or a clean check, never a crash, a hang or a leak; and what the
// quick JSON reader accepts must be exactly what nlohmann's parser makes of it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <unistd.h>

#include "device/headless.h"
#include "game/level/LevelFile.h"
#include "game/level/LevelSite.h"
#include "platform/contract.h"
#include "platform/engine.h"
#include "platform/json_read.h"
#include "platform/scene_file.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path root;
  Folder() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = base / ("exc-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(root / "prefabs");
    fs::create_directories(root / "scenes");
    fs::create_directories(root / "levels");
    for (auto& f : fs::directory_iterator(fs::path(EXC_ASSET_DIR) / "levels"))
      fs::copy_file(f.path(), root / "levels" / f.path().filename(), fs::copy_options::overwrite_existing);
    // The game's own prefabs, so instances of them are reached too.
    for (auto& f : fs::directory_iterator(fs::path(EXC_ASSET_DIR) / "prefabs"))
      fs::copy_file(f.path(), root / "prefabs" / f.path().filename(), fs::copy_options::overwrite_existing);
    fs::copy_file(fs::path(EXC_ASSET_DIR) / "scenes" / "build.json", root / "scenes" / "build.json",
                  fs::copy_options::overwrite_existing);
  }
  ~Folder() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

void put(const fs::path& p, const char* data, size_t size) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(data, static_cast<std::streamsize>(size));
}

// The same values and types; numbers to the bit.
bool same(const eng::json& a, const eng::json& b) {
  if (a.type() != b.type()) return false;
  if (a.is_number_float()) {
    const double x = a.get<double>(), y = b.get<double>();
    return std::memcmp(&x, &y, sizeof x) == 0;
  }
  if (a.is_structured()) {
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
      if ((a.is_object() && i.key() != j.key()) || !same(*i, *j)) return false;
    return true;
  }
  return a == b;
}

void compareReaders(std::string_view text) {
  eng::json quick;
  if (!eng::readPlainJson(text, quick)) return;
  eng::json full;
  try {
    full = eng::json::parse(text);
  } catch (const eng::json::exception&) {
    std::abort();  // the quick reader took what nlohmann refuses
  }
  if (!same(quick, full)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static Folder folder;
  const char* text = reinterpret_cast<const char*>(data);
  size_t sceneSize = size;
  for (size_t i = 0; i < size; ++i)
    if (data[i] == 0) {
      sceneSize = i;
      break;
    }
  compareReaders(std::string_view(text, sceneSize));
  const fs::path scene = folder.root / "scenes" / "fuzz.json";
  const fs::path prefab = folder.root / "prefabs" / "fuzz.json";
  put(scene, text, sceneSize);
  if (sceneSize < size)
    put(prefab, text + sceneSize + 1, size - sceneSize - 1);
  else
    fs::remove(prefab);

  dev::HeadlessServices services;
  eng::Engine e(services);
  e.log.quiet = true;
  e.settings.openInMemory();
  e.assetDir = folder.root.string();
  // Against the gameplay scene's contract: the widest one (it holds every scene's items too).
  auto errors = eng::checkScene(e, scene.string(), 2);
  for (auto& err : errors) (void)err.text();
  // The same text as a level file: read, decoded and checked; a file the checks accept is
  // built into its site and the site instantiated, as a level loads.
  game::LevelFile level;
  std::vector<eng::LoadError> levelErrors;
  if (game::readLevelFile(scene.string(), level, levelErrors)) {
    eng::json site;
    if (game::buildLevelSiteFromFile(scene.string(), "Level-9", site, levelErrors))
      eng::instantiateDefinition(e, std::move(site), scene.string(), nullptr, levelErrors);
  }
  for (auto& err : levelErrors) (void)err.text();
  return 0;
}
