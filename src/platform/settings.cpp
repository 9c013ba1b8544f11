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

void Settings::open(const std::string& dir, Log* log) {
  log_ = log;
  values_.clear();
  dirty_ = unsaved_ = reportedFailure_ = held_ = false;
  auto warn = [&](const std::string& line) {
    if (log_) log_->warning(line);
  };
  if (dir.empty()) {
    path_.clear();
    warn("no data folder (no usable home folder): settings last until the game closes");
    return;
  }
  std::error_code ec;
  fs::create_directories(dir, ec);
  path_ = dir + "/settings.json";
  std::string text, why;
  // Never through a link: the save would replace it, and reading it is no promise it is ours.
  switch (dev::readRegularFile(path_, kMaxSettingsBytes, text, why, false)) {
    case dev::ReadStatus::Missing: return;  // a first run
    case dev::ReadStatus::Refused:
      held_ = true;
      warn("stored settings in " + path_ + " cannot be read: it " + why +
           "; the file is left as it is and this game's settings last until it closes");
      return;
    case dev::ReadStatus::Ok: break;
  }
  // Keys that come twice count as damage of that value, not as the last one.
  std::set<std::string> seen, twice;
  nlohmann::json j;
  bool parsed = true;
  try {
    j = nlohmann::json::parse(text, [&](int depth, nlohmann::json::parse_event_t ev, nlohmann::json& v) {
      if (depth == 1 && ev == nlohmann::json::parse_event_t::key && !seen.insert(v.get<std::string>()).second)
        twice.insert(v.get<std::string>());
      return true;
    });
  } catch (const std::exception&) {
    parsed = false;
  }
  std::string dropped;
  if (parsed && j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      const std::string bad = twice.count(it.key()) ? "given twice" : badValue(it.value());
      if (bad.empty())
        values_[it.key()] = static_cast<int>(it.value().get<double>());
      else
        dropped += (dropped.empty() ? "" : ", ") + quoted(it.key()) + " (" + bad + ")";
    }
    if (dropped.empty()) return;
  } else {
    values_.clear();
  }
  std::string backup;
  if (!keepAside(text, backup, why)) {
    // Without a copy the file itself is the only record: leave it alone.
    held_ = true;
    warn("stored settings in " + path_ + " are damaged and could not be copied aside (" + why +
         "); the file is left as it is and this game's settings last until it closes");
    return;
  }
  if (dropped.empty()) {
    ::unlink(path_.c_str());
    warn("stored settings in " + path_ + " were damaged; kept them as " + backup + " and started with defaults");
  } else {
    dirty_ = true;  // the next save writes the values that were good
    warn("stored settings in " + path_ + ": dropped " + dropped + "; kept every other value, and the file as it was in " + backup);
  }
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
    values_.emplace(std::string(key), value);
  } else {
    // Games write the same value every frame; only a change costs a write.
    if (it->second == value && !unsaved_) return;
    it->second = value;
  }
  dirty_ = true;
  if (onSet) onSet(key, value);
}

void Settings::deleteAll() {
  values_.clear();
  dirty_ = true;
}

bool Settings::flush() {
  if (!dirty_) return true;
  if (path_.empty()) {
    dirty_ = false;
    return true;
  }
  if (held_) {
    // Said once at open: the file there could not be read, so it is never replaced.
    dirty_ = false;
    unsaved_ = true;
    return false;
  }
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  // Keys that are not valid UTF-8 are written with replacement characters, not thrown on.
  const std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::string why;
  const bool ok = dev::replaceFile(path_, text, 0600, why);
  if (ok) {
    dirty_ = false;
    unsaved_ = false;
    reportedFailure_ = false;
  } else {
    // Keep playing with the values in memory; try again at the next write.
    dirty_ = false;
    unsaved_ = true;
    if (!reportedFailure_ && log_) log_->error("could not save settings to " + path_ + " (" + why + "); progress is kept until the game closes");
    reportedFailure_ = true;
  }
  return ok;
}

}  // namespace eng
