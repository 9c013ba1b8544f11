#include "platform/settings.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <pwd.h>
#include <set>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

#include "device/safe_files.h"
#include "platform/log.h"

namespace eng {

namespace fs = std::filesystem;

std::string defaultDataDir() {
  // Relative paths in these variables are invalid and ignored.
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && x[0] == '/') return std::string(x) + "/excavator";
  std::string home;
  if (const char* h = std::getenv("HOME"); h && h[0] == '/') home = h;
  if (home.empty())
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir && pw->pw_dir[0] == '/') home = pw->pw_dir;
  return home.empty() ? std::string() : home + "/.local/share/excavator";
}

namespace {

// What a stored value is when it is not a 32-bit integer; "" when it is one.
std::string badValue(const nlohmann::json& v) {
  using T = nlohmann::json::value_t;
  switch (v.type()) {
    case T::number_integer: {
      const long long n = v.get<long long>();
      return n < INT_MIN || n > INT_MAX ? "beyond 32 bits" : "";
    }
    case T::number_unsigned: return v.get<unsigned long long>() > static_cast<unsigned long long>(INT_MAX) ? "beyond 32 bits" : "";
    case T::number_float: {
      const double d = v.get<double>();
      if (d != std::floor(d)) return "a fraction";
      return d < INT_MIN || d > INT_MAX ? "beyond 32 bits" : "";
    }
    case T::string: return "a text";
    case T::null: return "null";
    case T::boolean: return "true or false";
    case T::array: return "a list";
    default: return "an object";
  }
}

std::string quoted(const std::string& key) {
  std::string out = "\"";
  for (char c : key.substr(0, 60)) out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
  return out + (key.size() > 60 ? "...\"" : "\"");
}

}  // namespace

bool Settings::keepAside(const std::string& text, std::string& backup, std::string& why) {
  // The first free name; when all are taken, the oldest copy makes room.
  std::string oldest;
  long long oldestTime = 0;
  for (int n = 0; n < kMaxDamagedCopies; ++n) {
    const std::string name = path_ + ".damaged" + (n ? "." + std::to_string(n) : std::string());
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) {
      backup = name;
      break;
    }
    const long long t = static_cast<long long>(st.st_mtime) * 1000000000LL + st.st_mtim.tv_nsec;
    if (oldest.empty() || t < oldestTime) oldest = name, oldestTime = t;
  }
  if (backup.empty()) {
    backup = oldest;
    ::unlink(backup.c_str());
  }
  const int fd = dev::createExclusive(backup, 0600, why);
  if (fd < 0) return false;
  bool ok = true;
  for (size_t done = 0; ok && done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    ok = n > 0;
    if (ok) done += static_cast<size_t>(n);
  }
  if (!ok) why = std::strerror(errno);
  ok = ::close(fd) == 0 && ok;
  if (!ok) ::unlink(backup.c_str());
  return ok;
}


const Settings::Progress* Settings::progressKey(std::string_view key) const {
  for (const Progress& p : progress_)
    if (p.key == key) return &p;
  return nullptr;
}

void Settings::warn(const std::string& line) {
  if (log_) log_->warning(line);
}

// The good values of a file's text. `whole` is false when it is not a JSON object at
// all; `dropped` names the values that were not good, and why.
bool Settings::parse(const std::string& text, Values& out, std::string& dropped, bool& whole) const {
  out.clear();
  dropped.clear();
  // Keys that come twice count as damage of that value, not as the last one.
  std::set<std::string> seen, twice;
  nlohmann::json j;
  whole = true;
  try {
    j = nlohmann::json::parse(text, [&](int depth, nlohmann::json::parse_event_t ev, nlohmann::json& v) {
      if (depth == 1 && ev == nlohmann::json::parse_event_t::key && !seen.insert(v.get<std::string>()).second)
        twice.insert(v.get<std::string>());
      return true;
    });
  } catch (const std::exception&) {
    whole = false;
  }
  if (!whole || !j.is_object()) return whole = false;
  for (auto it = j.begin(); it != j.end(); ++it) {
    std::string bad = twice.count(it.key()) ? "given twice" : badValue(it.value());
    int v = 0;
    if (bad.empty()) {
      v = static_cast<int>(it.value().get<double>());
      if (const Progress* p = progressKey(it.key()); p && (v < p->least || v > p->most))
        bad = "outside " + std::to_string(p->least) + " to " + std::to_string(p->most);
    }
    if (bad.empty())
      out[it.key()] = v;
    else
      dropped += (dropped.empty() ? "" : ", ") + quoted(it.key()) + " (" + bad + ")";
  }
  return dropped.empty();
}

void Settings::openInMemory() {
  path_.clear(), dir_.clear(), values_.clear(), changed_.clear();
  dirty_ = unsaved_ = replaceAll_ = held_ = false;
  failure_ = Failure::None;
}

void Settings::open(const std::string& dir, Log* log) {
  openInMemory();
  log_ = log;
  reported_.clear();
  asideHash_ = 0;
  if (dir.empty()) {
    warn("no data folder (no usable home folder): settings last until the game closes");
    return;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  dir_ = dir;
  path_ = dir + "/settings.json";
  bool present = false;
  switch (readStored(values_, present)) {
    case Read::Refused:
      warn("stored settings in " + path_ + " cannot be read: " + failureWhy_ +
           "; the file is left as it is and this game's settings last until it closes");
      [[fallthrough]];
    case Read::Held:
      held_ = true;
      failure_ = Failure::Unreadable;  // nothing will be saved: the player is told at once
      reported_.insert(Failure::Unreadable);  // the warning said it
      return;
    case Read::Dropped: dirty_ = true; break;  // the next save writes the values that were good
    case Read::Ok:
    case Read::Damaged:
    case Read::Missing: break;
  }
}

// What the file holds now. Damage is kept aside and reported once, as at open, so
// a save never writes over a file nobody has a copy of.
Settings::Read Settings::readStored(Values& out, bool& present) {
  out.clear();
  present = false;
  std::string text, why;
  // Never through a link: the save would replace it, and reading it is no promise it is ours.
  switch (dev::readRegularFile(path_, kMaxSettingsBytes, text, why, false)) {
    case dev::ReadStatus::Missing: return Read::Missing;  // a first run
    case dev::ReadStatus::Refused: failureWhy_ = "it " + why; return Read::Refused;
    case dev::ReadStatus::Ok: break;
  }
  std::string dropped;
  bool whole = true;
  if (parse(text, out, dropped, whole)) {
    present = true;
    return Read::Ok;
  }
  if (!whole) out.clear();
  const size_t hash = std::hash<std::string>{}(text);
  if (hash == asideHash_) return whole ? Read::Dropped : Read::Damaged;  // kept and reported already
  std::string backup;
  if (!keepAside(text, backup, why)) {
    // Without a copy the file itself is the only record: leave it alone.
    failureWhy_ = "it is damaged and could not be copied aside (" + why + ")";
    warn("stored settings in " + path_ + " are damaged and could not be copied aside (" + why +
         "); the file is left as it is and this game's settings last until it closes");
    return Read::Held;
  }
  asideHash_ = hash;
  if (!whole) {
    ::unlink(path_.c_str());
    warn("stored settings in " + path_ + " were damaged; kept them as " + backup + " and started with defaults");
    return Read::Damaged;
  }
  warn("stored settings in " + path_ + ": dropped " + dropped + "; kept every other value, and the file as it was in " + backup);
  return Read::Dropped;
}

bool Settings::merge(const Values& stored, bool present) {
  bool changed = false;
  for (auto& [k, v] : stored) {
    auto it = values_.find(k);
    const Progress* progress = progressKey(k);
    if (it == values_.end()) {
      if (progress || !changed_.count(k)) values_.emplace(k, v), changed = true;
    } else if (progress ? progress->better(v, it->second) : !changed_.count(k) && v != it->second) {
      it->second = v, changed = true;
      filled_.erase(k);
    }
  }
  // A plain key gone from a whole file was deleted by the copy that wrote it last (a
  // filled-in default stays: it was never that copy's to delete).
  if (present) {
    for (auto it = values_.begin(); it != values_.end();) {
      if (!stored.count(it->first) && !progressKey(it->first) && !changed_.count(it->first) &&
          !filled_.count(it->first))
        it = values_.erase(it), changed = true;
      else
        ++it;
    }
  }
  if (changed) ++revision_;
  return changed;
}

int Settings::get(std::string_view key, int def) const {
  auto it = values_.find(key);
  return it == values_.end() ? def : it->second;
}

bool Settings::has(std::string_view key) const {
  return values_.find(key) != values_.end();
}

void Settings::set(std::string_view key, int value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    it = values_.emplace(std::string(key), value).first;
  } else {
    // Games write the same value every frame; only a change costs a write.
    if (it->second == value) return;
    it->second = value;
  }
  changed_[it->first] = ++serial_;
  filled_.erase(it->first);
  dirty_ = true;
  if (onSet) onSet(key, value);
}

void Settings::fill(std::string_view key, int value) {
  if (values_.find(key) != values_.end()) return;
  values_.emplace(std::string(key), value);
  filled_.emplace(key);
  dirty_ = true;
}

void Settings::deleteAll() {
  values_.clear();
  changed_.clear();
  filled_.clear();
  replaceAll_ = dirty_ = true;
}

void Settings::failed(Failure f, const std::string& why) {
  failure_ = f;
  failureWhy_ = why;
  dirty_ = false;
  unsaved_ = true;
  if (reported_.insert(f).second && log_)
    log_->error("could not save settings to " + path_ + " (" + why + "); progress is kept until the game closes");
}

namespace {
Settings::Failure failureOf(int err) {
  switch (err) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return Settings::Failure::DiskFull;
    case EROFS: return Settings::Failure::ReadOnly;
    case EACCES:
    case EPERM: return Settings::Failure::Permission;
    default: return Settings::Failure::Other;
  }
}
}  // namespace

bool Settings::flush() {
  if (!dirty_ && !unsaved_) return true;
  if (path_.empty()) {
    dirty_ = false;
    changed_.clear();
    return true;
  }
  if (held_) {
    // Said once at open: the file there could not be read, so it is never replaced.
    failed(Failure::Unreadable, failureWhy_);
    return false;
  }
  // Copies of the game take turns between reading the file and replacing it.
  dev::FolderLock lock(dir_);
  dev::removeStaleTemporaries(path_, 60);
  if (!replaceAll_) {
    Values stored;
    bool present = false;
    const Read r = readStored(stored, present);
    if (r == Read::Refused || r == Read::Held) {
      failed(Failure::Unreadable, failureWhy_);
      return false;
    }
    merge(stored, present);
  }
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  // Keys that are not valid UTF-8 are written with replacement characters, not thrown on.
  const std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string why;
  int err = 0;
  if (!dev::replaceFile(path_, text, 0600, why, &err)) {
    failed(failureOf(err), why);
    return false;
  }
  dirty_ = unsaved_ = replaceAll_ = false;
  written_ = serial_;
  if (!keepChangesUntilStored) changed_.clear();
  failure_ = Failure::None;
  failureWhy_.clear();
  return true;
}

void Settings::flushIfDue(double now) {
  if (dirty_ || (unsaved_ && !held_ && now - lastAttempt_ >= kRetrySeconds)) {
    lastAttempt_ = now;
    flush();
  }
}

void Settings::storedUpTo(unsigned serial) {
  for (auto it = changed_.begin(); it != changed_.end();)
    it = it->second <= serial ? changed_.erase(it) : std::next(it);
}

bool Settings::reload() {
  if (path_.empty() || held_) return false;
  std::string text, why, dropped;
  if (dev::readRegularFile(path_, kMaxSettingsBytes, text, why, false) != dev::ReadStatus::Ok) return false;
  Values stored;
  bool whole = true;
  // Damage waits for the next save, which keeps it aside.
  if (!parse(text, stored, dropped, whole)) return false;
  const bool changed = merge(stored, true);
  ahead_ = values_ != stored;
  return changed;
}

}  // namespace eng
