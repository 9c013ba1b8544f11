#include "platform/settings.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

#include "platform/log.h"

namespace eng {

namespace fs = std::filesystem;

std::string defaultDataDir() {
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/excavator";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.local/share/excavator";
  return ".excavator-data";
}

void Settings::open(const std::string& dir, Log* log) {
  log_ = log;
  values_.clear();
  dirty_ = unsaved_ = reportedFailure_ = false;
  std::error_code ec;
  fs::create_directories(dir, ec);
  path_ = dir + "/settings.json";
  if (fs::is_directory(path_, ec)) return;  // reported when a write fails
  std::ifstream in(path_, std::ios::binary);
  if (!in) return;  // first run
  std::stringstream ss;
  ss << in.rdbuf();
  in.close();
  bool ok = true;
  try {
    auto j = nlohmann::json::parse(ss.str());
    if (!j.is_object()) ok = false;
    for (auto it = j.begin(); ok && it != j.end(); ++it) {
      if (!it.value().is_number_integer() || it.value().get<long long>() < INT_MIN || it.value().get<long long>() > INT_MAX) {
        ok = false;
        break;
      }
      values_[it.key()] = it.value().get<int>();
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    values_.clear();
    std::string backup = path_ + ".damaged";
    for (int n = 1; fs::exists(backup, ec); ++n) backup = path_ + ".damaged." + std::to_string(n);
    fs::rename(path_, backup, ec);
    if (log_) {
      if (ec)
        log_->warning("stored settings in " + path_ + " were damaged and could not be moved aside (" + ec.message() + "); started with defaults");
      else
        log_->warning("stored settings in " + path_ + " were damaged; kept them as " + backup + " and started with defaults");
    }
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
  nlohmann::json j = nlohmann::json::object();
  for (auto& [k, v] : values_) j[k] = v;
  // Keys that are not valid UTF-8 are written with replacement characters, not thrown on.
  const std::string text = j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  const std::string tmp = path_ + ".tmp";
  bool ok = false;
  if (FILE* f = std::fopen(tmp.c_str(), "wb")) {
    ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    ok = std::fflush(f) == 0 && ok;
    ok = fsync(fileno(f)) == 0 && ok;
    ok = std::fclose(f) == 0 && ok;
    if (ok) ok = std::rename(tmp.c_str(), path_.c_str()) == 0;
    if (!ok) std::remove(tmp.c_str());
  }
  if (ok) {
    dirty_ = false;
    unsaved_ = false;
    reportedFailure_ = false;
  } else {
    // Keep playing with the values in memory; try again at the next write.
    dirty_ = false;
    unsaved_ = true;
    if (!reportedFailure_ && log_) log_->error("could not save settings to " + path_ + "; progress is kept until the game closes");
    reportedFailure_ = true;
  }
  return ok;
}

}  // namespace eng
