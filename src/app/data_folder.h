#pragma once
// Where a run keeps its settings, analytics and screenshots.
#include <memory>
#include <string>

#include "app/options.h"

namespace app {

// A folder made for one run and removed with everything in it when this goes.
class TempFolder {
 public:
  static std::unique_ptr<TempFolder> make(std::string& error);
  ~TempFolder();
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Fills in `o.dataDir` when it was not given. Headless, scripted and built-in-player
// runs get a fresh temporary folder (returned; removed when it goes), so they never
// read or change the player's own progress; other runs get the player's data
// folder, or a temporary one when there is no home to keep it in.
std::unique_ptr<TempFolder> chooseDataDir(Options& o, std::string& note);

}  // namespace app
