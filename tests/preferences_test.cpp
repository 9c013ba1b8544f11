// The player's stored progress on a data folder of the test's own: what a fresh install
// reads, what each setter writes, and what Reset removes.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>

#include "device/headless.h"
#include "game/core/Preferences.h"
#include "platform/engine.h"
#include "temp_folder.h"

namespace {

using game::Preferences;

// One run of the game on `data`: its own engine and settings, fresh process state.
struct GameRun {
  explicit GameRun(const testutil::TempFolder& data) {
    Preferences::resetForTests();
    engine.log.quiet = true;
    engine.settings.open(data.str(), &engine.log);
  }
  ~GameRun() { Preferences::resetForTests(); }
  dev::HeadlessServices services;
  eng::Engine engine{services};
};

nlohmann::json stored(const testutil::TempFolder& data) {
  std::ifstream in(data / "settings.json");
  if (!in) return nlohmann::json::object();
  return nlohmann::json::parse(in, nullptr, false);
}

TEST(Preferences, AFreshInstallReadsTheDefaultsAndWritesNothing) {
  testutil::TempFolder data("prefs");
  GameRun run(data);
  Preferences& p = Preferences::Instance();
  EXPECT_EQ(p.Level(), 1);
  EXPECT_EQ(p.Coins(), 0);
  EXPECT_EQ(p.RateUs(), 1);
  EXPECT_EQ(p.isRate(), 0);
  EXPECT_EQ(p.RemoveAds(), 0);
  run.engine.frame(0.1);
  EXPECT_FALSE(std::filesystem::exists(data / "settings.json"));
}

// Each setter writes all five keys, the others at their current values, and the file is
// on disk before the frame ends; a restart reads the value back.
TEST(Preferences, EachSetterWritesAllFiveKeysAndFlushes) {
  struct Case {
    const char* key;
    std::function<void(Preferences&)> set;
    std::function<int(Preferences&)> get;
  };
  const Case cases[] = {
      {"level", [](Preferences& p) { p.Level(4); }, [](Preferences& p) { return p.Level(); }},
      {"coins", [](Preferences& p) { p.Coins(5); }, [](Preferences& p) { return p.Coins(); }},
      {"rateUs", [](Preferences& p) { p.RateUs(0); }, [](Preferences& p) { return p.RateUs(); }},
      {"israte", [](Preferences& p) { p.isRate(1); }, [](Preferences& p) { return p.isRate(); }},
      {"ads", [](Preferences& p) { p.RemoveAds(1); }, [](Preferences& p) { return p.RemoveAds(); }},
  };
  const nlohmann::json defaults = {{"level", 1}, {"coins", 0}, {"rateUs", 1}, {"israte", 0}, {"ads", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    testutil::TempFolder data("prefs");
    int value = 0;
    {
      GameRun run(data);
      Preferences& p = Preferences::Instance();
      c.set(p);
      value = c.get(p);
      nlohmann::json want = defaults;
      want[c.key] = value;
      EXPECT_EQ(stored(data), want);  // no frame has ended: flushed by the setter
    }
    GameRun again(data);
    EXPECT_EQ(c.get(Preferences::Instance()), value);
  }
}

// Two copies of the game on one store, each setting its own values: the four values a
// setter writes beside its own are the copy's defaults, never the other copy's loss.
TEST(Preferences, TwoCopiesKeepEachOthersValues) {
  testutil::TempFolder data("prefs");
  GameRun a(data), b(data);  // both read the empty store
  auto current = [](GameRun& run) -> Preferences& {
    run.engine.frame(0.1);  // the engine that ran a frame last is the current one
    return Preferences::Instance();
  };
  current(a).Coins(5);
  current(a).RateUs(0);
  current(b).Level(3);
  current(b).RemoveAds(1);
  current(a).isRate(1);
  const nlohmann::json want = {{"level", 3}, {"coins", 5}, {"rateUs", 0}, {"israte", 1}, {"ads", 1}};
  EXPECT_EQ(stored(data), want);
}

TEST(Preferences, ResetRemovesEveryKeyOfTheGame) {
  testutil::TempFolder data("prefs");
  {
    GameRun run(data);
    run.engine.settings.set("SoundOn", 1);
    Preferences::Instance().Level(4);
    Preferences::Instance().BestStars(2, 3);
    Preferences::Instance().Reset();
    EXPECT_EQ(Preferences::Instance().Level(), 1);
    EXPECT_FALSE(run.engine.settings.has("SoundOn"));
    EXPECT_EQ(Preferences::Instance().BestStars(2), 0);
    EXPECT_EQ(stored(data), nlohmann::json::object());
  }
  GameRun again(data);
  EXPECT_EQ(Preferences::Instance().Level(), 1);
  EXPECT_FALSE(again.engine.settings.has("SoundOn"));
}

}  // namespace
