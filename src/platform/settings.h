#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Log;

// Stored settings: integers under text keys, in one JSON file of the data folder.
// Read at open; every save merges with what the file holds by then (another copy of
// the game may have saved since) and is written with an atomic replace, so a crash
// never leaves half a file and two copies never lose each other's progress.
class Settings {
 public:
  // A progress key: between copies of the game it only gets better (the higher of the
  // stored and the new value is kept, or the lower for a time), and a stored value
  // outside least..most is damage.
  struct Progress {
    std::string key;
    int least, most;
    bool lowerIsBetter = false;
    bool better(int v, int than) const { return lowerIsBetter ? v < than : v > than; }
  };
  // Every other key is a plain setting: the last copy that changed it wins. Set before open().
  void setProgress(std::vector<Progress> keys) { progress_ = std::move(keys); }

  // Why the last save failed, in the terms a player can act on.
  enum class Failure { None, DiskFull, ReadOnly, Permission, Unreadable, Other };

  // Opens (or creates) `dir`/settings.json. Values that are not 32-bit integers, whose
  // key comes twice or that lie outside a progress key's range are dropped, every
  // other value kept; the damaged file is copied aside and the whole matter reported
  // in one warning. A file that is there but cannot be read is never written over:
  // play goes on in memory.
  void open(const std::string& dir, Log* log);
  void openInMemory();

  int get(std::string_view key, int def = 0) const;
  bool has(std::string_view key) const;
  void set(std::string_view key, int value);
  // Gives `key` a value when it has none, without claiming it as this copy's change: a
  // value another copy stores wins over it, and it is written until then.
  void fill(std::string_view key, int value);
  // Every key goes, in the file too: the next save replaces what is stored, unmerged.
  void deleteAll();
  // Writes now if anything changed or a failed save is still to be made. Returns false
  // (and reports once per cause) when the write failed; the values stay in memory and
  // the save stays pending.
  bool flush();
  // The end-of-frame save: after a change, and every kRetrySeconds while a failed save is pending.
  void flushIfDue(double now);
  // Takes in what another copy of the game stored since: progress keys keep the higher
  // value, plain keys this copy has not changed take the stored one. True when a value changed.
  bool reload();
  // After a reload: memory holds what the file does not (changes of this copy not stored yet).
  bool aheadOfFile() const { return ahead_; }
  // The next end-of-frame save writes even when nothing changed here.
  void saveAgain() { dirty_ = true; }

  // Where a write is not yet stored for good (the browser's file system, stored later in
  // IndexedDB), the keys this copy changed keep winning merges until storedUpTo(serial)
  // says the write holding them is stored.
  bool keepChangesUntilStored = false;
  // The latest change the file holds: a copy of the file stores every change up to it.
  unsigned changeSerial() const { return written_; }
  void storedUpTo(unsigned serial);

  bool dirty() const { return dirty_; }
  // A save failed and has not been made since.
  bool pending() const { return unsaved_; }
  Failure failure() const { return failure_; }
  // The system's words for the last failure ("No space left on device").
  const std::string& failureWhy() const { return failureWhy_; }
  // Counts values that came in from another copy (a reload, a merge on save).
  unsigned revision() const { return revision_; }
  // The file could not be read (or kept aside): it is left alone and nothing is saved.
  bool held() const { return held_; }
  const std::string& path() const { return path_; }
  const std::map<std::string, int, std::less<>>& values() const { return values_; }

  std::function<void(std::string_view, int)> onSet;  // trace

 private:
  using Values = std::map<std::string, int, std::less<>>;
  // Dropped: some values were bad, Damaged: the whole file was (both kept aside);
  // Held: damaged and it could not be kept aside.
  enum class Read { Missing, Ok, Dropped, Damaged, Refused, Held };
  const Progress* progressKey(std::string_view key) const;
  bool parse(const std::string& text, Values& out, std::string& dropped, bool& whole) const;
  Read readStored(Values& out, bool& present);
  bool merge(const Values& stored, bool present);
  bool keepAside(const std::string& text, std::string& backup, std::string& why);
  void failed(Failure f, const std::string& why);
  void warn(const std::string& line);

  std::string path_, dir_;
  Values values_;
  std::map<std::string, unsigned, std::less<>> changed_;  // keys this copy set since its last save, and when
  unsigned serial_ = 0;
  unsigned written_ = 0;  // serial_ at the last write that succeeded
  std::set<std::string, std::less<>> filled_;  // keys fill() gave a value, never set here since
  std::vector<Progress> progress_;
  bool dirty_ = false;
  bool unsaved_ = false;    // the last write failed: the file is behind memory
  bool replaceAll_ = false; // deleteAll: the next save is not merged
  bool held_ = false;
  Failure failure_ = Failure::None;
  std::string failureWhy_;
  std::set<Failure> reported_;
  double lastAttempt_ = 0;
  size_t asideHash_ = 0;  // the damaged text this copy kept aside last
  unsigned revision_ = 0;
  bool ahead_ = false;
  Log* log_ = nullptr;
};

// Larger settings files are not ours: refused unread.
inline constexpr size_t kMaxSettingsBytes = 1u << 20;
// Copies of damaged settings files kept (settings.json.damaged, .damaged.1, ...).
inline constexpr int kMaxDamagedCopies = 5;
// A failed save is tried again this often (unscaled seconds) while nothing changes.
inline constexpr double kRetrySeconds = 5;

// The user's data folder: $XDG_DATA_HOME/excavator, else $HOME/.local/share/excavator
// (a relative XDG_DATA_HOME is ignored; an empty or relative HOME falls back to the
// account's home folder). Empty when there is no usable home at all.
std::string defaultDataDir();

}  // namespace eng
