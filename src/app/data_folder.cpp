/*
 * Settles where a run keeps its data: a folder given by the caller, the player's own, or a
 * temporary one that is deleted with its TempFolder object.
 */
#include "app/data_folder.h"

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

#include "platform/settings.h"

namespace app {

std::unique_ptr<TempFolder> TempFolder::make(std::string& error) {
  const char* tmp = std::getenv("TMPDIR");
  // A relative TMPDIR is ignored in favour of /tmp. mkdtemp then overwrites the X's in place, so
  // pattern ends up holding the real path.
  std::string pattern = std::string(tmp && tmp[0] == '/' ? tmp : "/tmp") + "/excavator-XXXXXX";
  if (!::mkdtemp(pattern.data())) {  // mode 0700, a new name: nothing planted in it
    error = "cannot make a temporary data folder in " + std::filesystem::path(pattern).parent_path().string();
    return nullptr;
  }
  auto t = std::unique_ptr<TempFolder>(new TempFolder);
  t->path_ = pattern;
  return t;
}

TempFolder::~TempFolder() {
  std::error_code ec;
  std::filesystem::remove_all(path_, ec);  // removes links, never what they point to
}

std::unique_ptr<TempFolder> chooseDataDir(Options& o, std::string& note) {
  note.clear();
  if (!o.dataDir.empty()) return nullptr;
  const bool unattended = o.headless || !o.script.empty() || !o.autoplay.empty();
  if (!unattended) {
    o.dataDir = eng::defaultDataDir();
    if (!o.dataDir.empty()) return nullptr;
    note = "no home folder to keep settings in: this run's settings are kept in a temporary folder until it ends";
  }
  std::string error;
  auto t = TempFolder::make(error);
  if (!t) {
    note = error + "; settings last until the game closes";
    return nullptr;
  }
  // The path is valid only while the returned object lives, so the caller must keep it until the
  // run ends.
  o.dataDir = t->path();
  return t;
}

}  // namespace app
