// kill -9 in the middle of saving: whenever the process dies, settings.json is a
// whole file of one version, never half of one, never an older one.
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
[[noreturn]] void saveForever(const std::string& dir) {
  eng::Settings s;
  s.open(dir, nullptr);
  for (int v = s.get("version", 0) + 1;; ++v) {
    for (int k = 0; k < kKeys; ++k) s.set("a fairly long key, so the file is not tiny " + std::to_string(k), v);
    s.set("version", v);
    s.flush();
  }
}

// The version the file holds, or -1 when it is not one whole version.
int versionIn(const fs::path& file) {
  std::ifstream in(file);
  nlohmann::json j;
  try {
    j = nlohmann::json::parse(in);
  } catch (const std::exception&) {
    return -1;
  }
  if (!j.is_object() || j.size() != kKeys + 1 || !j.contains("version")) return -1;
  const int v = j["version"].get<int>();
  for (auto& [k, value] : j.items())
    if (value != v) return -1;
  return v;
}

TEST(SettingsUnderKill, EveryKillLeavesOneWholeVersion) {
  const fs::path dir = fs::temp_directory_path() / ("exc-kill-" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::mt19937 random(14);
  std::uniform_int_distribution<int> delayUs(200, 4000);
  int last = 0, advanced = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE(kill);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) saveForever(dir.string());
    ::usleep(static_cast<useconds_t>(delayUs(random)));
    ASSERT_EQ(::kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status));
    if (!fs::exists(dir / "settings.json")) {
      ASSERT_EQ(last, 0) << "a file once written never goes away";
      continue;
    }
    const int v = versionIn(dir / "settings.json");
    ASSERT_GE(v, last) << "the old version or a newer whole one";
    advanced += v > last;
    last = v;
  }
  EXPECT_GT(advanced, 0) << "the saves ran between the kills";
  for (auto& f : fs::directory_iterator(dir))
    EXPECT_EQ(f.path().filename().string().find("damaged"), std::string::npos) << "nothing was ever judged damaged";
  fs::remove_all(dir);
}

}  // namespace
