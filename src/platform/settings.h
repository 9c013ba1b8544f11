#pragma once
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace eng {

class Log;

// Stored settings: integers under text keys, in one JSON file of the data folder.
// Read once at open; written with an atomic replace so a crash never leaves half a file.
class Settings {
 public:
  // Opens (or creates) `dir`/settings.json. A damaged file is moved aside and reported once.
  void open(const std::string& dir, Log* log);
  void openInMemory() { path_.clear(), values_.clear(), dirty_ = unsaved_ = false; }

  int get(std::string_view key, int def = 0) const;
  bool has(std::string_view key) const;
  void set(std::string_view key, int value);
  void deleteAll();
  // Writes now if anything changed. Returns false (and reports once) when the write failed.
  bool flush();
  bool dirty() const { return dirty_; }
  const std::string& path() const { return path_; }
  const std::map<std::string, int, std::less<>>& values() const { return values_; }

  std::function<void(std::string_view, int)> onSet;  // trace

 private:
  std::string path_;
  std::map<std::string, int, std::less<>> values_;
  bool dirty_ = false;
  bool unsaved_ = false;  // the last write failed: the file is behind memory
  bool reportedFailure_ = false;
  Log* log_ = nullptr;
};

// The user's data folder: $XDG_DATA_HOME/excavator or ~/.local/share/excavator.
std::string defaultDataDir();

}  // namespace eng
