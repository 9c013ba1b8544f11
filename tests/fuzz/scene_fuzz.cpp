// libFuzzer target: scene files as `excavator --check` reads them, with one
// prefab of the fuzzer's own. The input is the scene text; after the first NUL
// byte, the rest is the prefab "fuzz" (assets/prefabs/fuzz.json). Every input
// must end in errors or a clean check, never a crash, a hang or a leak.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "device/headless.h"
#include "platform/contract.h"
#include "platform/engine.h"

namespace {

namespace fs = std::filesystem;

struct Folder {
  fs::path root;
  Folder() {
    const fs::path base = fs::exists("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path();
    root = base / ("exc-fuzz-" + std::to_string(::getpid()));
    fs::create_directories(root / "prefabs");
    fs::create_directories(root / "scenes");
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
  return 0;
}
