// Stored settings: atomic writes, damaged files, and the end-of-frame save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine_world.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
std::vector<std::string> filesIn(const fs::path& d) {
  std::vector<std::string> out;
  for (auto& f : fs::directory_iterator(d)) out.push_back(f.path().filename().string());
  std::sort(out.begin(), out.end());
  return out;
}

TEST_F(World, SettingsRoundTripThroughAnAtomicWrite) {
  const fs::path data = dir / "data";
  eng::Settings s;
  s.open(data.string(), &e.log);
  EXPECT_EQ(s.get("level", 1), 1);
  EXPECT_FALSE(s.has("level"));
  s.set("level", 5);
  s.set("Sound On", -3);  // keys are any text
  s.set("level", 6);
  EXPECT_TRUE(s.flush());
  EXPECT_FALSE(s.dirty());
  EXPECT_EQ(filesIn(data), (std::vector<std::string>{"settings.json"}));  // no temp file left

  eng::Settings back;
  back.open(data.string(), &e.log);
  EXPECT_EQ(back.values(), s.values());
  EXPECT_EQ(back.get("level"), 6);
  back.set("bad \xff key", 1);  // not UTF-8: written, not thrown on
  EXPECT_TRUE(back.flush());
  back.deleteAll();
  back.flush();
  eng::Settings empty;
  empty.open(data.string(), &e.log);
  EXPECT_TRUE(empty.values().empty());
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(World, DamagedSettingsAreKeptAsideAndDefaultsUsed) {
  const char* damaged[] = {"{\"level\": 3", "[1, 2]", "{\"level\": \"three\"}", "", "\x01\x02garbage"};
  int n = 0;
  for (const char* text : damaged) {
    SCOPED_TRACE(n);
    const fs::path data = dir / ("d" + std::to_string(n++));
    fs::create_directories(data);
    std::ofstream(data / "settings.json", std::ios::binary) << text;
    warnings.clear();
    eng::Settings s;
    s.open(data.string(), &e.log);
    EXPECT_TRUE(s.values().empty());
    EXPECT_EQ(s.get("level", 1), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("settings.json.damaged"), std::string::npos) << warnings[0];
    EXPECT_EQ(slurp(data / "settings.json.damaged"), text);  // nothing lost
    EXPECT_FALSE(fs::exists(data / "settings.json"));
    s.set("level", 2);
    EXPECT_TRUE(s.flush());
    eng::Settings again;
    again.open(data.string(), &e.log);
    EXPECT_EQ(again.get("level"), 2);
    EXPECT_EQ(warnings.size(), 1u);
  }
  // A second damaged file does not overwrite the first one kept aside.
  const fs::path data = dir / "d0";
  std::ofstream(data / "settings.json", std::ios::binary) << "oops";
  eng::Settings s;
  s.open(data.string(), &e.log);
  EXPECT_EQ(slurp(data / "settings.json.damaged"), damaged[0]);
  EXPECT_EQ(slurp(data / "settings.json.damaged.1"), "oops");
}

TEST_F(World, SettingsSetDuringAFrameAreWrittenAtItsEnd) {
  const fs::path data = dir / "frame";
  e.settings.open(data.string(), &e.log);
  e.settings.set("level", 4);
  EXPECT_FALSE(fs::exists(data / "settings.json"));
  run(1);
  EXPECT_FALSE(e.settings.dirty());
  EXPECT_NE(slurp(data / "settings.json").find("\"level\": 4"), std::string::npos);
  // Writing the value it already has changes nothing, so nothing is rewritten.
  fs::remove(data / "settings.json");
  e.settings.set("level", 4);
  EXPECT_FALSE(e.settings.dirty());
  run(1);
  EXPECT_FALSE(fs::exists(data / "settings.json"));
}

TEST_F(World, UnwritableSettingsAreReportedOnceAndKeptInMemory) {
  const fs::path data = dir / "ro";
  e.settings.open(data.string(), &e.log);
  fs::create_directories(data / "settings.json");  // a folder where the file should go
  e.settings.set("level", 1);
  EXPECT_FALSE(e.settings.flush());
  e.settings.set("level", 2);
  EXPECT_FALSE(e.settings.flush());
  EXPECT_EQ(errorCount(), 1);
  EXPECT_EQ(e.settings.get("level"), 2);
  EXPECT_EQ(filesIn(data), (std::vector<std::string>{"settings.json"}));  // no temp file left
}

}  // namespace
}  // namespace enginetest
