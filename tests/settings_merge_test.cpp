// Stored settings shared by copies of the game that run at once, saves that fail
// and come back, and stored values outside what they can mean.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include "app/session.h"
#include "device/safe_files.h"
#include "engine_world.h"
#include "game/core/Preferences.h"
#include "game/menus/SaveNotice.h"

namespace enginetest {
namespace {

namespace fs = std::filesystem;

nlohmann::json stored(const fs::path& data) {
  std::ifstream in(data / "settings.json");
  return nlohmann::json::parse(in);
}

// A copy of the game's settings on `data`, with the game's progress keys.
struct Copy {
  eng::Settings s;
  explicit Copy(const fs::path& data, eng::Log* log = nullptr) {
    s.setProgress(game::progressKeys());
    s.open(data.string(), log);
  }
};

struct NoWriteFailures {
  ~NoWriteFailures() { dev::failWritesForTests(0); }
};

TEST_F(World, TwoCopiesOnOneStoreKeepEachOthersProgress) {
  const fs::path data = dir / "two";
  Copy a(data), b(data);  // both read the same (empty) store at start
  a.s.set("level", 2);
  a.s.set("stars1", 3);
  ASSERT_TRUE(a.s.flush());
  b.s.set("SoundOn", 1);  // the other copy toggles sound, knowing nothing of the win
  ASSERT_TRUE(b.s.flush());
  EXPECT_EQ(b.s.get("level"), 2) << "the save took in what was stored";
  b.s.set("level", 3);  // and wins level 2 itself
  b.s.set("stars2", 1);
  ASSERT_TRUE(b.s.flush());
  a.s.set("level", 2);  // a stale copy writing its old progress again
  a.s.set("stars1", 2);
  a.s.set("SoundOn", 0);  // plain settings: the last change wins
  ASSERT_TRUE(a.s.flush());

  Copy fresh(data);
  EXPECT_EQ(fresh.s.values(), (std::map<std::string, int, std::less<>>{
                                  {"level", 3}, {"stars1", 3}, {"stars2", 1}, {"SoundOn", 0}}));

  // A copy that only reads sees the other's progress without saving anything.
  const unsigned before = fresh.s.revision();
  b.s.set("stars3", 2);
  ASSERT_TRUE(b.s.flush());
  EXPECT_TRUE(fresh.s.reload());
  EXPECT_EQ(fresh.s.get("stars3"), 2);
  EXPECT_GT(fresh.s.revision(), before);
  EXPECT_FALSE(fresh.s.reload()) << "nothing new the second time";

  // Deleting everything is the one save that is not merged: the progress goes too.
  a.s.deleteAll();
  ASSERT_TRUE(a.s.flush());
  EXPECT_EQ(stored(data), nlohmann::json::object());
  EXPECT_TRUE(errors.empty());
}

// A best time only gets better too, but better is lower.
TEST_F(World, TwoCopiesKeepTheFasterBestTime) {
  const fs::path data = dir / "times";
  Copy a(data), b(data);
  a.s.set("time1", 50000);
  ASSERT_TRUE(a.s.flush());
  b.s.set("time1", 70000);  // a slower win in a copy that never read the faster one
  b.s.set("time2", 90000);
  ASSERT_TRUE(b.s.flush());
  EXPECT_EQ(b.s.get("time1"), 50000);
  a.s.set("time2", 80000);
  ASSERT_TRUE(a.s.flush());
  Copy fresh(data);
  EXPECT_EQ(fresh.s.get("time1"), 50000);
  EXPECT_EQ(fresh.s.get("time2"), 80000);
  EXPECT_TRUE(errors.empty());
}

TEST_F(World, TwoEnginesEachUnlockALevelAndAFreshStartHasBoth) {
  const fs::path data = dir / "engines";
  dev::HeadlessServices otherServices;
  auto second = std::make_unique<eng::Engine>(otherServices);
  second->settings.setProgress(game::progressKeys());
  second->settings.open(data.string(), nullptr);
  e.settings.setProgress(game::progressKeys());
  e.settings.open(data.string(), &e.log);
  e.frame(0.1);  // the engine made last is current; make this one current again
  game::Preferences::Instance().Level(2);
  game::Preferences::Instance().BestStars(1, 3);
  second->frame(0.1);
  game::Preferences::Instance().BestStars(4, 1);
  second->settings.set("SoundOn", 1);
  second->frame(0.1);
  second.reset();
  game::Preferences::resetForTests();
  Copy fresh(data);
  EXPECT_EQ(fresh.s.get("level"), 2);
  EXPECT_EQ(fresh.s.get("stars1"), 3);
  EXPECT_EQ(fresh.s.get("stars4"), 1);
  EXPECT_EQ(fresh.s.get("SoundOn"), 1);
}

// Several processes saving over each other in one folder: every save succeeds, no
// process loses another's key, and the shared key ends with a value some process
// wrote last.
TEST(SettingsShared, ThreeProcessesSavingAtOnceLoseNothing) {
  const fs::path data = fs::temp_directory_path() / ("exc-shared-" + std::to_string(::getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  constexpr int kProcesses = 3, kSaves = 200;
  std::vector<pid_t> pids;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      eng::Settings s;
      s.setProgress(game::progressKeys());
      s.open(data.string(), nullptr);
      int failures = 0;
      for (int i = 0; i < kSaves; ++i) {
        s.set("SoundOn", p * 1000 + i);
        s.set("run" + std::to_string(p), i);
        s.set("level", 1 + (i * 7 / (kSaves - 1)));
        failures += !s.flush();
      }
      ::_exit(failures == 0 ? 0 : 1);
    }
    pids.push_back(pid);
  }
  for (pid_t pid : pids) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a save failed";
  }
  const nlohmann::json j = stored(data);
  const int sound = j.value("SoundOn", -1);
  EXPECT_TRUE(sound % 1000 == kSaves - 1 && sound / 1000 < kProcesses) << sound << " is no process's last value";
  for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(j.value("run" + std::to_string(p), -1), kSaves - 1) << p;
  EXPECT_EQ(j.value("level", -1), 8);
  for (auto& f : fs::directory_iterator(data)) EXPECT_EQ(f.path().filename(), "settings.json") << "no temporary file left";
  fs::remove_all(data);
}

TEST_F(World, StoredValuesOutsideTheirMeaningAreDropped) {
  struct Case {
    const char* text;
    const char* dropped;
  };
  const Case cases[] = {
      {R"({"level": 0, "SoundOn": 1, "stars1": 2})", R"("level" (outside 1 to 8))"},
      {R"({"level": -3, "SoundOn": 1, "stars1": 2})", R"("level" (outside 1 to 8))"},
      {R"({"level": 9, "SoundOn": 1, "stars1": 2})", R"("level" (outside 1 to 8))"},
      {R"({"stars2": 4, "SoundOn": 1, "stars1": 2})", R"("stars2" (outside 0 to 3))"},
      {R"({"stars8": -1, "SoundOn": 1, "stars1": 2})", R"("stars8" (outside 0 to 3))"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const fs::path data = dir / ("range" + std::to_string(n++));
    fs::create_directories(data);
    std::ofstream(data / "settings.json") << c.text;
    warnings.clear();
    Copy copy(data, &e.log);
    EXPECT_EQ(copy.s.values(), (std::map<std::string, int, std::less<>>{{"SoundOn", 1}, {"stars1", 2}}));
    EXPECT_EQ(copy.s.get("level", 1), 1) << "level 1 stays open";
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find(c.dropped), std::string::npos) << warnings[0];
    std::ifstream aside(data / "settings.json.damaged");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(aside), {}), c.text);
    // The save writes the good values, without a second warning or copy.
    ASSERT_TRUE(copy.s.flush());
    EXPECT_EQ(stored(data), (nlohmann::json{{"SoundOn", 1}, {"stars1", 2}}));
    EXPECT_EQ(warnings.size(), 1u);
    EXPECT_FALSE(fs::exists(data / "settings.json.damaged.1"));
  }
}

TEST_F(World, AFailedSaveIsMadeOnceThereIsRoomAgain) {
  NoWriteFailures restore;
  struct Case {
    const char* name;
    int err;
    eng::Settings::Failure failure;
    // How the space comes back to be used: the save at exit, the timer, the next change,
    // the same value set and saved again (as the progress setters save).
    int retry;
  };
  const Case cases[] = {
      {"full, then quit", ENOSPC, eng::Settings::Failure::DiskFull, 0},
      {"full, then wait", ENOSPC, eng::Settings::Failure::DiskFull, 1},
      {"read-only, then a change", EROFS, eng::Settings::Failure::ReadOnly, 2},
      {"no permission, then quit", EACCES, eng::Settings::Failure::Permission, 0},
      {"full, then the same value again", ENOSPC, eng::Settings::Failure::DiskFull, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path data = dir / c.name;
    dev::HeadlessServices s;
    eng::Engine engine(s);
    engine.log.quiet = true;
    std::vector<std::string> said;
    engine.log.addListener([&](eng::LogKind k, std::string_view line) {
      if (k == eng::LogKind::Error) said.emplace_back(line);
    });
    engine.settings.setProgress(game::progressKeys());
    engine.settings.open(data.string(), &engine.log);
    engine.settings.set("level", 2);
    dev::failWritesForTests(c.err);
    engine.frame(0.1);
    engine.settings.set("level", 3);
    engine.frame(0.1);
    EXPECT_TRUE(engine.settings.pending());
    EXPECT_EQ(engine.settings.failure(), c.failure);
    EXPECT_EQ(said.size(), 1u) << "reported once";
    EXPECT_FALSE(fs::exists(data / "settings.json"));
    dev::failWritesForTests(0);  // the space is back
    if (c.retry == 0) engine.shutdown();
    if (c.retry == 1)
      for (int f = 0; f < static_cast<int>(eng::kRetrySeconds * 10) + 2; ++f) engine.frame(0.1);
    if (c.retry == 2) {
      engine.settings.set("SoundOn", 1);
      engine.frame(0.1);
    }
    if (c.retry == 3) {
      engine.settings.set("level", 3);
      EXPECT_TRUE(engine.settings.flush());
    }
    EXPECT_FALSE(engine.settings.pending());
    EXPECT_EQ(engine.settings.failure(), eng::Settings::Failure::None);
    ASSERT_TRUE(fs::exists(data / "settings.json"));
    EXPECT_EQ(stored(data).value("level", 0), 3);
  }
}

// In the browser a write reaches the stored copy later, and a change made between frames
// is in memory before it is in the file. A save that starts then stores the file as it
// is: the change it does not hold must not count as stored, or the next write drops it
// as a key another copy deleted.
TEST_F(World, AChangeNotYetInTheFileIsNotTakenAsStored) {
  const fs::path data = dir / "serial";
  Copy tab(data);
  tab.s.keepChangesUntilStored = true;
  tab.s.set("level", 2);
  ASSERT_TRUE(tab.s.flush());
  tab.s.set("SoundOn", 1);  // not written yet
  const unsigned copied = tab.s.changeSerial();  // a save copies the file now...
  tab.s.storedUpTo(copied);                       // ...and says it is stored
  ASSERT_TRUE(tab.s.flush());
  EXPECT_EQ(tab.s.get("SoundOn", -1), 1);
  EXPECT_EQ(stored(data), (nlohmann::json{{"SoundOn", 1}, {"level", 2}}));
}

TEST_F(World, TemporaryFilesLeftByAKilledSaveAreCleanedUp) {
  const fs::path data = dir / "left";
  fs::create_directories(data);
  const fs::path old = data / "settings.json.tmp.123.4", recent = data / "settings.json.tmp.123.5";
  std::ofstream(old) << "{";
  std::ofstream(recent) << "{";
  const utimbuf longAgo{::time(nullptr) - 3600, ::time(nullptr) - 3600};
  ASSERT_EQ(::utime(old.c_str(), &longAgo), 0);
  Copy c(data);
  c.s.set("level", 2);
  ASSERT_TRUE(c.s.flush());
  EXPECT_FALSE(fs::exists(old));
  EXPECT_TRUE(fs::exists(recent)) << "it may be another copy's save in progress";
}

TEST_F(World, SaveFailuresAreShownOncePerCause) {
  NoWriteFailures restore;
  e.settings.open((dir / "notice").string(), &e.log);
  game::SaveNotice& notice = game::SaveNotice::install(e);
  auto shows = [&]() -> std::string { return notice.Shown.get()->enabled() ? notice.Label.get()->text() : ""; };
  run(1);
  EXPECT_EQ(shows(), "") << "nothing to tell";
  struct Step {
    int err;
    const char* says;  // "" : nothing new is shown
  };
  const Step steps[] = {
      {ENOSPC, "the disk is full"},
      {ENOSPC, ""},  // the same cause again is not told again
      {EROFS, "read-only"},
      {EACCES, "may not write"},
      {ENOSPC, ""},
  };
  int value = 0;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.err);
    dev::failWritesForTests(s.err);
    e.settings.set("SoundOn", ++value);
    run(2);  // the save at the end of one frame, the notice in the next
    const std::string said = shows();
    if (*s.says) {
      EXPECT_NE(said.find(s.says), std::string::npos) << said;
    } else {
      EXPECT_EQ(said, "");
    }
    run(static_cast<int>(notice.ShowSeconds * 10) + 1);  // frames of 0.1 s
    EXPECT_EQ(shows(), "") << "the notice goes after a while";
  }
}

TEST(SettingsShared, AHeadlessRunWhoseLastSaveFailedExitsNonZero) {
  NoWriteFailures restore;
  const fs::path root = fs::temp_directory_path() / ("exc-exit-" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  std::ofstream(root / "sound.script") << "0.2 click SoundButton\n0.4 click SoundOnButton\n0.6 quit\n";
  for (int err : {0, ENOSPC}) {
    SCOPED_TRACE(err);
    app::Options o;
    o.headless = true;
    o.script = (root / "sound.script").string();
    o.dataDir = (root / ("data" + std::to_string(err))).string();
    dev::failWritesForTests(err);
    app::Session s(o);
    s.engine().log.quiet = true;
    ASSERT_TRUE(s.start());
    const int code = s.runHeadless();
    dev::failWritesForTests(0);
    EXPECT_EQ(code, err ? 1 : 0);
    EXPECT_EQ(fs::exists(fs::path(o.dataDir) / "settings.json"), err == 0);
  }
  fs::remove_all(root);
}

}  // namespace
}  // namespace enginetest
