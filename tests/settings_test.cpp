// Stored settings: atomic writes, damaged files, and the end-of-frame save.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine_world.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps every byte, so kept copies can be compared with the exact text written. A file
// that cannot be opened reads as empty text, just like an empty file.
std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
// Folders are listed too, by name only. The sort is needed because a directory iterator promises
// no order, while the callers compare whole lists.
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
  // The second argument is only what the caller gets back for a missing key. The has() check after
  // it shows that asking did not store the 1.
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
  // Comparing the whole maps also covers the key with a space and the negative value, and shows
  // that the 5 set first left no trace.
  EXPECT_EQ(back.values(), s.values());
  EXPECT_EQ(back.get("level"), 6);
  back.set("bad \xff key", 1);  // not UTF-8: written, not thrown on
  EXPECT_TRUE(back.flush());
  // An emptied store must open again as a good file with no values, not as a damaged one, which is
  // why the warnings are checked at the end.
  back.deleteAll();
  back.flush();
  eng::Settings empty;
  empty.open(data.string(), &e.log);
  EXPECT_TRUE(empty.values().empty());
  EXPECT_TRUE(warnings.empty());
  EXPECT_EQ(errorCount(), 0);
}

TEST_F(World, DamagedSettingsAreKeptAsideAndDefaultsUsed) {
  // None of these gives a usable object: one cut short, a list, a bare text, an empty file, stray
  // bytes, and a number too large for a double (the limit is about 1.8e308). So no value is kept,
  // unlike a file with one bad value among good ones.
  const char* damaged[] = {"{\"level\": 3", "[1, 2]", "\"three\"", "", "\x01\x02garbage", "{\"level\": 1e309}"};
  int n = 0;
  for (const char* text : damaged) {
    SCOPED_TRACE(n);
    const fs::path data = dir / ("d" + std::to_string(n++));
    fs::create_directories(data);
    std::ofstream(data / "settings.json", std::ios::binary) << text;
    // The fixture's list outlives each round, so it is cleared for the count of one to belong to
    // this case alone.
    warnings.clear();
    eng::Settings s;
    s.open(data.string(), &e.log);
    EXPECT_TRUE(s.values().empty());
    EXPECT_EQ(s.get("level", 1), 1);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("settings.json.damaged"), std::string::npos) << warnings[0];
    EXPECT_EQ(slurp(data / "settings.json.damaged"), text);  // nothing lost
    // The damaged file is moved, not copied, which leaves the name free for the next save.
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
  // By now d0 holds the good file saved in the loop and the copy kept aside from the first case.
  // Spoiling the good file forces a second copy, which has to take a numbered name.
  std::ofstream(data / "settings.json", std::ios::binary) << "oops";
  eng::Settings s;
  s.open(data.string(), &e.log);
  EXPECT_EQ(slurp(data / "settings.json.damaged"), damaged[0]);
  EXPECT_EQ(slurp(data / "settings.json.damaged.1"), "oops");
}

TEST_F(World, SettingsSetDuringAFrameAreWrittenAtItsEnd) {
  const fs::path data = dir / "frame";
  e.settings.open(data.string(), &e.log);
  // Setting a value only marks the settings dirty. The file appears when the frame run below ends,
  // so several changes in one frame can share one write.
  e.settings.set("level", 4);
  EXPECT_FALSE(fs::exists(data / "settings.json"));
  run(1);
  EXPECT_FALSE(e.settings.dirty());
  // The searched text has a space after the colon, so this check also depends on how the file is
  // laid out.
  EXPECT_NE(slurp(data / "settings.json").find("\"level\": 4"), std::string::npos);
  // Writing the value it already has changes nothing, so nothing is rewritten.
  fs::remove(data / "settings.json");
  // The file was removed first so that a needless write would show: if setting the same 4 marked
  // the settings dirty, the next frame would bring the file back.
  e.settings.set("level", 4);
  EXPECT_FALSE(e.settings.dirty());
  run(1);
  EXPECT_FALSE(fs::exists(data / "settings.json"));
}

TEST_F(World, UnwritableSettingsAreReportedOnceAndKeptInMemory) {
  const fs::path data = dir / "ro";
  e.settings.open(data.string(), &e.log);
  // The folder is made after open(), which therefore found nothing in the way. The failure comes
  // from the save itself, and it counts as an error rather than the warning given when open()
  // meets such a folder.
  fs::create_directories(data / "settings.json");  // a folder where the file should go
  e.settings.set("level", 1);
  EXPECT_FALSE(e.settings.flush());
  e.settings.set("level", 2);
  EXPECT_FALSE(e.settings.flush());
  EXPECT_EQ(errorCount(), 1);
  EXPECT_EQ(e.settings.get("level"), 2);
  EXPECT_EQ(filesIn(data), (std::vector<std::string>{"settings.json"}));  // no temp file left
}

TEST_F(World, EveryGoodValueSurvivesABadNeighbour) {
  struct Case {
    const char* text;
    const char* dropped;  // how the warning names the bad value
  };
  // The bad value sits between two good ones, so reading must go on past it. 2147483648 and
  // -2147483649 are one step outside the 32-bit range; 4294967297 is 2^32 + 1 and would turn into
  // 1 if merely cut to 32 bits. 1e10 is whole, so it is refused for its size and not as a
  // fraction. For a key given twice, neither 7 nor 9 is taken.
  const Case cases[] = {
      {R"({"level": 4, "coins": "many", "SoundOn": 1})", R"("coins" (a text))"},
      {R"({"level": 4, "coins": 2.5, "SoundOn": 1})", R"("coins" (a fraction))"},
      {R"({"level": 4, "coins": null, "SoundOn": 1})", R"("coins" (null))"},
      {R"({"level": 4, "coins": true, "SoundOn": 1})", R"("coins" (true or false))"},
      {R"({"level": 4, "coins": [1], "SoundOn": 1})", R"("coins" (a list))"},
      {R"({"level": 4, "coins": 2147483648, "SoundOn": 1})", R"("coins" (beyond 32 bits))"},
      {R"({"level": 4, "coins": -2147483649, "SoundOn": 1})", R"("coins" (beyond 32 bits))"},
      {R"({"level": 4, "coins": 4294967297, "SoundOn": 1})", R"("coins" (beyond 32 bits))"},
      {R"({"level": 4, "coins": 18446744073709551615, "SoundOn": 1})", R"("coins" (beyond 32 bits))"},
      {R"({"level": 4, "coins": 1e10, "SoundOn": 1})", R"("coins" (beyond 32 bits))"},
      {R"({"level": 4, "coins": 7, "coins": 9, "SoundOn": 1})", R"("coins" (given twice))"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path data = dir / ("v" + std::to_string(n++));
    fs::create_directories(data);
    std::ofstream(data / "settings.json", std::ios::binary) << c.text;
    warnings.clear();
    e.settings.open(data.string(), &e.log);
    EXPECT_EQ(e.settings.values(), (std::map<std::string, int, std::less<>>{{"level", 4}, {"SoundOn", 1}}));
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.dropped), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("settings.json.damaged"), std::string::npos) << warnings[0];
    EXPECT_EQ(slurp(data / "settings.json.damaged"), c.text);
    // Nothing was set in this case, so dropping a value in open() must itself leave a save
    // pending. Without that, the next open would meet the bad value again and warn a second time.
    run(1);  // the end of the frame writes the good values back
    eng::Settings again;
    again.open(data.string(), &e.log);
    EXPECT_EQ(again.values(), e.settings.values());
    EXPECT_EQ(warnings.size(), 1u);
  }
  // Two good values of the same text: the last one written twice is not a value at all.
  const fs::path data = dir / "whole";
  fs::create_directories(data);
  // The repeated "b" lies inside a nested object. "a" is dropped because an object is not a
  // number, and "c" must survive it.
  std::ofstream(data / "settings.json", std::ios::binary) << R"({"a": {"b": 1, "b": 2}, "c": 3})";
  eng::Settings s;
  s.open(data.string(), &e.log);
  EXPECT_EQ(s.values(), (std::map<std::string, int, std::less<>>{{"c", 3}})) << "only top-level keys can come twice";
}

// Here the thing found under the file's name is left in place, not moved aside as damaged text is.
// The settings are then held: changes live in memory and no save touches the disk.
TEST_F(World, SettingsThatCannotBeReadAreNeverWrittenOver) {
  const char* kinds[] = {"folder", "fifo", "link", "huge"};
  for (const char* kind : kinds) {
    SCOPED_TRACE(kind);
    const fs::path data = dir / kind;
    fs::create_directories(data);
    const fs::path file = data / "settings.json";
    const fs::path victim = dir / (std::string(kind) + "-victim");
    std::ofstream(victim) << R"({"level": 7})";
    if (std::string(kind) == "folder") fs::create_directories(file);
    if (std::string(kind) == "fifo") {
      // Opening a pipe for reading normally waits for a writer, and none ever comes here, so a
      // plain blocking open would hang the test.
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    // The target is a good settings file, so it is the link itself that must cause the refusal,
    // and the target's text must stay unchanged.
    if (std::string(kind) == "link") fs::create_symlink(victim, file);
    if (std::string(kind) == "huge") {
      std::ofstream(file) << R"({"level": 7})";
      // This grows the file to 8 MiB by adding zero bytes after the valid text.
      fs::resize_file(file, 8u << 20);
    }
    // symlink_status looks at the link itself; plain status would report the type of its target.
    const auto before = fs::symlink_status(file).type();
    warnings.clear();
    errors.clear();
    e.settings.open(data.string(), &e.log);
    EXPECT_TRUE(e.settings.held());
    e.settings.set("level", 3);
    // Two frames end with a change waiting, and the flush below asks once more. None of them may
    // write, warn again or log an error.
    run(2);
    e.settings.set("level", 4);
    EXPECT_FALSE(e.settings.flush());
    EXPECT_EQ(e.settings.get("level"), 4) << "play goes on with the values in memory";
    ASSERT_EQ(warnings.size(), 1u) << "said once";
    EXPECT_NE(warnings[0].find("left as it is"), std::string::npos) << warnings[0];
    EXPECT_EQ(errorCount(), 0);
    EXPECT_EQ(fs::symlink_status(file).type(), before);
    EXPECT_EQ(slurp(victim), R"({"level": 7})");
    EXPECT_FALSE(fs::exists(data / "settings.json.tmp"));
  }
}

TEST_F(World, DamagedCopiesStayFewAndTheNewestIsKept) {
  const fs::path data = dir / "many";
  fs::create_directories(data);
  // Each round leaves one more damaged file, three times as many as may be kept. Were the limit 4,
  // twelve files would go in, 4 would remain, and one of them would have to read "damaged 11".
  for (int i = 0; i < 3 * eng::kMaxDamagedCopies; ++i) {
    std::ofstream(data / "settings.json", std::ios::binary) << "damaged " << i;
    eng::Settings s;
    s.open(data.string(), &e.log);
  }
  int copies = 0;
  bool newest = false;
  for (auto& f : fs::directory_iterator(data)) {
    // rfind with position 0 tests for a prefix, so the plain name and the numbered ones both
    // count.
    copies += f.path().filename().string().rfind("settings.json.damaged", 0) == 0;
    newest = newest || slurp(f.path()) == "damaged " + std::to_string(3 * eng::kMaxDamagedCopies - 1);
  }
  EXPECT_EQ(copies, eng::kMaxDamagedCopies);
  EXPECT_TRUE(newest);
}

TEST_F(World, SavesKeepTheFileModeAndNeverFollowAPlantedLink) {
  const fs::path data = dir / "mode";
  eng::Settings s;
  s.open(data.string(), &e.log);
  s.set("level", 2);
  ASSERT_TRUE(s.flush());
  struct stat st {};
  ASSERT_EQ(::stat((data / "settings.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new file is the player's own";
  ::chmod((data / "settings.json").c_str(), 0640);
  // 0640 differs from the 0600 of a new file, so a save that put a fresh file in place without
  // carrying the mode over would fail here.
  s.set("level", 3);
  ASSERT_TRUE(s.flush());
  ASSERT_EQ(::stat((data / "settings.json").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u) << "a save keeps the mode the player chose";

  // A link where a temporary file went (older builds used one fixed name), dangling
  // or not, is never written through.
  const fs::path victim = dir / "victim";
  std::ofstream(victim) << "keep me";
  for (const fs::path& target : {victim, dir / "nothing-here"}) {
    fs::create_symlink(target, data / "settings.json.tmp");
    // The value has to change each round, since setting an equal one would save nothing. It goes
    // from 3 to 4 to 5, which is the 5 read back at the end.
    s.set("level", s.get("level") + 1);
    ASSERT_TRUE(s.flush());
    EXPECT_EQ(slurp(victim), "keep me");
    // Writing through the dangling link would create its target, so the target's absence is the
    // proof for that round.
    EXPECT_FALSE(fs::exists(dir / "nothing-here"));
    // Had the planted link been moved into place as the saved file, this would find a link instead
    // of a regular file.
    EXPECT_EQ(fs::symlink_status(data / "settings.json").type(), fs::file_type::regular);
    // This removes the link, not its target. The next round needs the name free, because
    // create_symlink throws when it is taken.
    fs::remove(data / "settings.json.tmp");
  }
  eng::Settings back;
  back.open(data.string(), &e.log);
  EXPECT_EQ(back.get("level"), 5);
}

TEST(DataFolder, FollowsTheXdgRules) {
  struct Case {
    const char* xdg;   // nullptr: unset
    const char* home;  // nullptr: unset
    const char* want;  // "" : the account's home folder
  };
  // An absolute XDG_DATA_HOME wins. An empty or relative one counts as unset and HOME is used, and
  // if HOME is also missing, empty or relative, the account's home folder decides.
  const Case cases[] = {
      {"/data", "/home/p", "/data/excavator"},
      {"relative/data", "/home/p", "/home/p/.local/share/excavator"},
      {"", "/home/p", "/home/p/.local/share/excavator"},
      {nullptr, "/home/p", "/home/p/.local/share/excavator"},
      {nullptr, "", ""},
      {nullptr, "relative", ""},
      {"rel", nullptr, ""},
  };
  const char* keepXdg = std::getenv("XDG_DATA_HOME");
  const char* keepHome = std::getenv("HOME");
  // The texts are copied because changing the environment can invalidate what getenv returned.
  // Afterwards the two pointers serve only to tell whether each variable was set.
  const std::string savedXdg = keepXdg ? keepXdg : "", savedHome = keepHome ? keepHome : "";
  const passwd* pw = ::getpwuid(::getuid());
  // With no account entry the expected folder is empty text, which the check for a leading slash
  // also allows.
  const std::string account = pw && pw->pw_dir ? std::string(pw->pw_dir) + "/.local/share/excavator" : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " " + (c.home ? c.home : "(unset)"));
    c.xdg ? ::setenv("XDG_DATA_HOME", c.xdg, 1) : ::unsetenv("XDG_DATA_HOME");
    c.home ? ::setenv("HOME", c.home, 1) : ::unsetenv("HOME");
    const std::string got = eng::defaultDataDir();
    EXPECT_EQ(got, *c.want ? std::string(c.want) : account);
    EXPECT_TRUE(got.empty() || got[0] == '/') << "never below the current folder";
  }
  // The environment belongs to the whole process, so later tests would see the last case's values.
  // The EXPECT checks above do not leave the function, so this runs even after a mismatch, and a
  // variable that was set but empty comes back as empty, not unset.
  keepXdg ? ::setenv("XDG_DATA_HOME", savedXdg.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
  keepHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

}  // namespace
}  // namespace enginetest
