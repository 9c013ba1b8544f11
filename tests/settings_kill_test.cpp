// kill -9 in the middle of saving: whenever the process dies, settings.json is a
// whole file of one version, never half of one, never an older one; with two
// processes merging their saves into one file, neither loses what the other stored.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/settings.h"

namespace {

namespace fs = std::filesystem;

constexpr int kKeys = 40;  // a file of a couple of kilobytes, written in more than one piece
constexpr int kKills = 100;

// Saves version after version, each one a change of every key, until it is killed.
// "best" is a progress key: it only grows, whoever saves.
void openShared(eng::Settings& s, const std::string& dir) {
  s.setProgress({{"best", 0, 1 << 30}});
  s.open(dir, nullptr);
}

[[noreturn]] void saveForever(const std::string& dir) {
  eng::Settings s;
  openShared(s, dir);
  for (int v = s.get("version", 0) + 1;; ++v) {
    for (int k = 0; k < kKeys; ++k) s.set("a fairly long key, so the file is not tiny " + std::to_string(k), v);
    s.set("version", v);
    s.set("best", v);
    s.flush();
  }
}

// The other copy: a counter of its own, and the same progress key.
[[noreturn]] void countForever(const std::string& dir) {
  eng::Settings s;
  openShared(s, dir);
  for (int n = s.get("count", 0) + 1;; ++n) {
    s.set("count", n);
    s.set("best", n);
    s.flush();
  }
}

struct Held {
  int version = 0, count = 0, best = 0;
};

// What the file holds; false when it is not one whole version of the keys.
bool readHeld(const fs::path& file, bool withCounter, Held& out) {
  std::ifstream in(file);
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const std::exception&) {
    return false;
  }
  if (!j.is_object() || (!withCounter && !j.contains("version"))) return false;
  out.version = j.value("version", 0);
  out.best = j.value("best", 0);
  out.count = j.value("count", 0);
  // The keys and "version" once the first copy saved, "best", and the counter's key.
  const size_t keys = (j.contains("version") ? kKeys + 1 : 0) + 1 + (withCounter && j.contains("count"));
  if (j.size() != keys) return false;
  for (auto& [k, value] : j.items())
    if (k != "best" && k != "count" && value != out.version) return false;
  return true;
}

// Kills the savers at random moments; the file must stay whole and never go back.
void killRounds(const fs::path& dir, bool withCounter, unsigned seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> delayUs(200, 4000);
  Held last;
  int advanced = 0;
  bool seen = false;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    std::vector<pid_t> pids;
    for (int p = 0; p < (withCounter ? 2 : 1); ++p) {
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) p == 0 ? saveForever(dir.string()) : countForever(dir.string());
      pids.push_back(pid);
    }
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    for (pid_t pid : pids) {
      ASSERT_EQ(::kill(pid, SIGKILL), 0);
      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      ASSERT_TRUE(WIFSIGNALED(status));
    }
    if (!fs::exists(dir / "settings.json")) {
      ASSERT_FALSE(seen) << "a file once written never goes away";
      continue;
    }
    seen = true;
    Held now;
    ASSERT_TRUE(readHeld(dir / "settings.json", withCounter, now)) << "one whole version";
    ASSERT_GE(now.version, last.version) << "the old version or a newer whole one";
    ASSERT_GE(now.count, last.count) << "the other copy's counter is never lost";
    ASSERT_GE(now.best, last.best) << "progress never goes back";
    ASSERT_GE(now.best, std::max(now.version, now.count));
    advanced += now.version > last.version;
    last = now;
  }
  EXPECT_GT(advanced, 0) << "the saves ran between the kills";
  if (withCounter) {
    EXPECT_GT(last.count, 0) << "both copies saved";
  }
  for (auto& f : fs::directory_iterator(dir))
    EXPECT_EQ(f.path().filename().string().find("damaged"), std::string::npos) << "nothing was ever judged damaged";
}

TEST(SettingsUnderKill, EveryKillLeavesOneWholeVersion) {
  const fs::path dir = fs::temp_directory_path() / ("exc-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  killRounds(dir, false, 14);
  fs::remove_all(dir);
}

TEST(SettingsUnderKill, TwoCopiesMergingTheirSavesLoseNothing) {
  const fs::path dir = fs::temp_directory_path() / ("exc-kill-merge-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  killRounds(dir, true, 15);
  fs::remove_all(dir);
}

}  // namespace
