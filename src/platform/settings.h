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
  // Opens (or creates) `dir`/settings.json. Values that are not 32-bit integers
  // (or whose key comes twice) are dropped, every other value kept; the damaged
  // file is copied aside and the whole matter reported in one warning. A file that
  // is there but cannot be read is never written over: play goes on in memory.
  void open(const std::string& dir, Log* log);
  void openInMemory() { path_.clear(), values_.clear(), dirty_ = unsaved_ = held_ = false; }

  int get(std::string_view key, int def = 0) const;
  bool has(std::string_view key) const;
  void set(std::string_view key, int value);
  void deleteAll();
  // Writes now if anything changed. Returns false (and reports once) when the write failed.
  bool flush();
  bool dirty() const { return dirty_; }
  // The file could not be read (or kept aside): it is left alone and nothing is saved.
  bool held() const { return held_; }
  const std::string& path() const { return path_; }
  const std::map<std::string, int, std::less<>>& values() const { return values_; }

  std::function<void(std::string_view, int)> onSet;  // trace

 private:
  std::string path_;
  std::map<std::string, int, std::less<>> values_;
  bool dirty_ = false;
  bool unsaved_ = false;  // the last write failed: the file is behind memory
  bool reportedFailure_ = false;
  bool held_ = false;
  bool keepAside(const std::string& text, std::string& backup, std::string& why);
  Log* log_ = nullptr;
};

// Larger settings files are not ours: refused unread.
inline constexpr size_t kMaxSettingsBytes = 1u << 20;
// Copies of damaged settings files kept (settings.json.damaged, .damaged.1, ...).
inline constexpr int kMaxDamagedCopies = 5;

// The user's data folder: $XDG_DATA_HOME/excavator, else $HOME/.local/share/excavator
// (a relative XDG_DATA_HOME is ignored; an empty or relative HOME falls back to the
// account's home folder). Empty when there is no usable home at all.
std::string defaultDataDir();

}  // namespace eng
