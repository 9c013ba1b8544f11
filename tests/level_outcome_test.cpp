// The countdown, the result check, the outcome sequence and the result dialogs' commands.
#include <unistd.h>

#include <filesystem>

#include "level_world.h"

using leveltest::World;

namespace {

using game::LevelManager;

const eng::Color kRed{1, 0, 0, 1};

// A timed level whose countdown starts at `seconds`.
void loadTimed(World& w, float seconds, int level = 6) {
  // Levels counts from 0 and level numbers from 1, so level 6 is entry 5. The time has to be set
  // during the load: the first tick is already taken when load returns, so a start of 20 shows as
  // 00:19.
  w.load(level, [seconds, level](LevelManager& lm) { lm.Levels[static_cast<size_t>(level - 1)].LevelTime = seconds; });
}

TEST(Countdown, WarnsInTheLastFifteenSecondsAndLosesAtZero) {
  World w;
  loadTimed(w, 20);
  struct Tick {
    const char* shown;
    bool red;
  };
  // Nineteen rows, each checked and then played for one second, so the last wait takes 00:01 to
  // 00:00. The warning begins with 15 on the display, not below it.
  const Tick ticks[] = {{"00:19", false}, {"00:18", false}, {"00:17", false}, {"00:16", false}, {"00:15", true},
                        {"00:14", true},  {"00:13", true},  {"00:12", true},  {"00:11", true},  {"00:10", true},
                        {"00:09", true},  {"00:08", true},  {"00:07", true},  {"00:06", true},  {"00:05", true},
                        {"00:04", true},  {"00:03", true},  {"00:02", true},  {"00:01", true}};
  for (const Tick& t : ticks) {
    SCOPED_TRACE(t.shown);
    EXPECT_EQ(w.timerText().text(), t.shown);
    EXPECT_EQ(w.timerText().color == kRed, t.red);
    EXPECT_EQ(w.active("CoundDownSFX"), t.red);
    EXPECT_FALSE(w.gm().lost());
    w.seconds(1);
  }
  // The loss is decided on the tick that reaches zero, with its status and jingle, while the
  // dialog, the frozen time and the end of the timer follow 0.2 s later.
  EXPECT_EQ(w.timerText().text(), "00:00");
  EXPECT_EQ(w.gm().GameStatus, "Loose");
  EXPECT_FALSE(w.active("CoundDownSFX"));
  EXPECT_EQ(w.fx().oneShots, std::vector<std::string>{"level_failed"});
  EXPECT_FALSE(w.active("Background_SFX"));
  EXPECT_EQ(w.circleScale(), 0.0f);
  EXPECT_FALSE(w.active("HUD/LevelFailed"));
  w.seconds(0.2);
  EXPECT_TRUE(w.active("HUD/LevelFailed"));
  EXPECT_EQ(w.timeScale(), 0.0f);
  EXPECT_FALSE(w.lm().isInvoking("GameTimer"));
  EXPECT_EQ(game::Preferences::Instance().Level(), 1);  // a loss unlocks nothing
}

// One second is gone at the first tick, so 75 shows as 74 seconds, 01:14, and 120 as 01:59. Only
// the first row spells out std::pair: the list takes its type from it and the other rows convert.
TEST(Countdown, ShowsMinutesAndSecondsAfterTheFirstTick) {
  for (auto [seconds, shown] : {std::pair{75.0f, "01:14"}, {120.0f, "01:59"}, {180.0f, "02:59"}, {5.0f, "00:04"}}) {
    World w;
    loadTimed(w, seconds, 7);
    EXPECT_EQ(w.timerText().text(), shown) << seconds;
  }
}

TEST(Countdown, StandsStillAfterAWin) {
  World w;
  loadTimed(w, 20, 8);
  // 20 less the tick taken on loading less seven more leaves 12, already inside the warning.
  w.seconds(7);  // 00:12
  ASSERT_EQ(w.timerText().text(), "00:12");
  ASSERT_TRUE(w.active("CoundDownSFX"));
  // Level 8 has five steps, and the fifth report completes them.
  for (int i = 0; i < 5; ++i) w.send("levelChecking");
  EXPECT_EQ(w.gm().GameStatus, "win");
  EXPECT_EQ(w.fx().oneShots, std::vector<std::string>{"level_complete"});
  w.seconds(0.15);
  EXPECT_TRUE(w.lm().isInvoking("GameTimer"));  // the outcome waits 0.2 s
  w.seconds(0.1);
  EXPECT_FALSE(w.lm().isInvoking("GameTimer"));
  EXPECT_FALSE(w.active("CoundDownSFX"));
  EXPECT_TRUE(w.active("HUD/FinalComplete"));
  EXPECT_EQ(w.timerText().text(), "00:12");
  // This is the running count, not the starting time loadTimed put into Levels. Only 0.25 s passed
  // since the last tick, so the next was not yet due when the sequence cancelled the timer.
  EXPECT_EQ(w.lm().LevelTime, 12.0f);
}

TEST(Countdown, AFractionalTimeIsNeverLost) {
  World w;
  loadTimed(w, 2.5f);
  // Steps of one second take 2.5 to 1.5, 0.5 and then below zero without meeting it. The display
  // stops at 00:00 and no loss is declared, so a level to be lost on time needs a whole number of
  // seconds.
  w.seconds(6);
  EXPECT_EQ(w.timerText().text(), "00:00");
  EXPECT_FALSE(w.gm().GameStatus.has_value());
  EXPECT_FALSE(w.active("HUD/LevelFailed"));
}

TEST(Outcome, TriggerReportsGoStraightToTheSequence) {
  World w;
  w.load(3);
  w.gm().GameStatus = "Loose";
  w.send("OnLevelStatus");
  w.seconds(0.15);
  EXPECT_FALSE(w.active("HUD/LevelFailed"));
  w.seconds(0.1);
  EXPECT_TRUE(w.active("HUD/LevelFailed"));
  // A loss sent with OnLevelStatus plays no jingle, unlike the countdown's, which plays
  // level_failed.
  EXPECT_TRUE(w.fx().oneShots.empty());
  EXPECT_EQ(w.circleScale(), 1.0f);
  EXPECT_EQ(w.timeScale(), 0.0f);
  // The interstitial is asked of the persistent ad handler, which exists from then on.
  auto* ads = w.e->findObjectOfType<game::AdsHandler>();
  ASSERT_NE(ads, nullptr);
  EXPECT_TRUE(ads->gameObject().persistent());
}

TEST(Outcome, ResultCheckWithObjectivesLeftAndNoLossDoesNothingMore) {
  for (const char* status : {"", "win", "Win", "loose"}) {
    SCOPED_TRACE(status);
    World w;
    w.load(2);
    // The first row leaves the status unset. None of the four starts an outcome here, because
    // level 2 still has its objectives open and "loose" without its capital is not a loss.
    if (*status) w.gm().GameStatus = status;
    w.send("OnLevelCheck");
    w.seconds(1);
    EXPECT_EQ(w.circleScale(), 0.0f);
    EXPECT_TRUE(w.fx().oneShots.empty());
    EXPECT_TRUE(w.active("Background_SFX"));
    EXPECT_FALSE(w.active("HUD/LevelComplete") || w.active("HUD/LevelFailed"));
    EXPECT_EQ(w.timeScale(), 1.0f);
  }
}

TEST(Outcome, EveryStatusButLooseIsAWin) {
  for (const char* status : {"", "win", "Win", "loose"}) {
    SCOPED_TRACE(status);
    World w;
    w.load(2);
    if (*status) w.gm().GameStatus = status;
    // The same four statuses as above, but this command does not ask whether objectives are left,
    // so each of them, unset included, opens the win dialog.
    w.send("OnLevelStatus");
    w.seconds(0.25);
    EXPECT_TRUE(w.active("HUD/LevelComplete"));
    EXPECT_FALSE(w.active("HUD/LevelFailed"));
  }
}

// A pick's fade runs on game time, which the result freezes: the result must not stay
// veiled, whether the fade was coming on, at black or going off when the level ended.
TEST(Outcome, TheResultLiftsAPickFade) {
  struct Case {
    const char* status;
    const char* dialog;
    bool fadesOut;  // the fade out is queued behind the fade in
    double before;  // seconds of fade before the report
  };
  // With a fade in of 0.4 s, a report at 0.2 s catches it halfway and one at 1.0 s at full black.
  // In the third case the fade out starts at 0.4 s, so 0.8 s is halfway through its 0.8 s.
  for (const Case& c : {Case{"win", "HUD/LevelComplete", false, 0.2}, Case{"win", "HUD/LevelComplete", false, 1.0},
                        Case{"Loose", "HUD/LevelFailed", true, 0.8}}) {
    SCOPED_TRACE(std::string(c.status) + " after " + std::to_string(c.before) + " s");
    World w;
    w.load(2);
    auto* fade = w.e->createObject("ScreenFade").addComponent<eng::ScreenFade>();
    fade->fadeIn(0.4f);
    if (c.fadesOut) fade->fadeOut(0.8f);
    w.seconds(c.before);
    ASSERT_GT(fade->opacity(), 0.0f);
    w.gm().GameStatus = c.status;
    w.send("OnLevelStatus");
    w.seconds(0.25);
    ASSERT_TRUE(w.active(c.dialog));
    ASSERT_EQ(w.timeScale(), 0.0f);
    // Time scale is 0 here, so a fade left to game time would keep its opacity through these two
    // seconds.
    w.seconds(2);
    EXPECT_EQ(fade->opacity(), 0.0f);
    EXPECT_FALSE(fade->busy());
  }
}

// Several rules may report one end: the truck's delivery and its marker in one contact, a
// wrong tip on every physics step until time stops, a pit the truck rolls into just after
// its win. The first report decides; the level ends once, with one jingle, one outcome
// sequence, one interstitial request and one unlock.
TEST(Outcome, ALevelEndsOnceWhateverReportsItAfterwards) {
  struct Report {
    const char* status;  // written before the command, as the rules do; "" leaves it
    const char* command;
    double after;        // seconds of play after it
  };
  struct Case {
    const char* name;
    std::vector<Report> reports;
    const char* dialog;
    std::vector<std::string> jingles;
    game::LossReason why;
  };
  const Case cases[] = {
      {"delivery and its marker",
       {{"", "levelChecking", 0}, {"", "levelChecking", 0}, {"win", "OnLevelStatus", 0}, {"Win", "levelChecking", 0}},
       "HUD/LevelComplete", {"level_complete"}, game::LossReason::None},
      {"marker, then the delivery",
       {{"", "levelChecking", 0}, {"", "levelChecking", 0}, {"Win", "levelChecking", 0}, {"win", "OnLevelStatus", 0}},
       "HUD/LevelComplete", {"level_complete"}, game::LossReason::None},
      {"a wrong tip on every step",
       {{"Loose", "OnLevelStatus", 0.05}, {"Loose", "OnLevelStatus", 0.05}, {"Loose", "OnLevelStatus", 0.05}},
       "HUD/LevelFailed", {}, game::LossReason::WrongTip},
      {"a pit after the win",
       {{"win", "OnLevelStatus", 0.1}, {"Loose", "OnLevelCheck", 0}}, "HUD/LevelComplete", {"level_complete"},
       game::LossReason::None},
      {"a pit, then a wrong tip",
       {{"Loose", "OnLevelCheck", 0.05}, {"Loose", "OnLevelStatus", 0}}, "HUD/LevelFailed", {"level_failed"},
       game::LossReason::Pit},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    game::Preferences::Instance().Level(3);
    w.load(3);
    const int asked = game::AdsHandler::Instance().interstitialRequests;
    for (const Report& r : c.reports) {
      // The status is overwritten even after the level has ended, as a later rule would do; the
      // outcome must still be that of the first report. A wait of 0 sends the next report at once,
      // and the 0.05 s waits keep the repeats inside the 0.2 s before the dialog.
      if (*r.status) w.gm().GameStatus = r.status;
      w.send(r.command);
      w.seconds(r.after);
    }
    w.seconds(0.5);
    EXPECT_TRUE(w.active(c.dialog));
    EXPECT_FALSE(w.active(c.dialog == std::string("HUD/LevelFailed") ? "HUD/LevelComplete" : "HUD/LevelFailed"));
    EXPECT_EQ(w.gm().lost(), c.why != game::LossReason::None);
    EXPECT_EQ(w.fx().oneShots, c.jingles);
    EXPECT_EQ(w.lm().outcomes(), 1);
    EXPECT_EQ(w.lm().lossReason(), c.why);
    EXPECT_EQ(game::AdsHandler::Instance().interstitialRequests - asked, 1);
    EXPECT_EQ(game::Preferences::Instance().Level(), c.why == game::LossReason::None ? 4 : 3);
  }
}

// Progress rises only when the level won is the highest one unlocked: 3 won with 3 stored gives 4,
// 2 replayed with 3 stored leaves 3, and 8 stays 8 as the last level.
TEST(Outcome, AWinUnlocksOnlyTheNextLevelOnce) {
  struct Case {
    int level, storedBefore, storedAfter;
    const char* dialog;
  };
  const Case cases[] = {{3, 3, 4, "HUD/LevelComplete"}, {2, 3, 3, "HUD/LevelComplete"},
                        {8, 8, 8, "HUD/FinalComplete"}, {1, 1, 2, "HUD/LevelComplete"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    World w;
    game::Preferences::Instance().Level(c.storedBefore);
    w.load(c.level);
    w.gm().GameStatus = "win";
    w.send("OnLevelStatus");
    w.seconds(0.25);
    EXPECT_EQ(game::Preferences::Instance().Level(), c.storedAfter);
    EXPECT_EQ(w.e->settings.get("level", 1), c.storedAfter);
    EXPECT_TRUE(w.active(c.dialog));
  }
}

TEST(Outcome, ProgressSurvivesARestart) {
  const std::string dir = ::testing::TempDir() + "level-progress-" + std::to_string(::getpid());
  // The process id in the name keeps parallel runs apart, and clearing the folder first removes
  // what an earlier run may have left, which would otherwise be read as progress.
  std::filesystem::remove_all(dir);
  {
    World w(dir);
    game::Preferences::Instance().Level(3);
    w.load(3);
    w.gm().GameStatus = "win";
    w.send("OnLevelStatus");
    w.seconds(0.25);
    ASSERT_EQ(game::Preferences::Instance().Level(), 4);
  }
  World again(dir);  // a new process: fresh game state, stored progress read back
  EXPECT_EQ(game::GameManager::Instance().CurrentLevel, 1);
  EXPECT_EQ(game::Preferences::Instance().Level(), 4);
  std::filesystem::remove_all(dir);
}

TEST(ResultDialogs, NextLevelLoadsTheFollowingLevel) {
  World w;
  w.load(4);
  w.e->setTimeScale(0);
  w.send("NextLevel");
  EXPECT_EQ(w.slider("SliderToolBase"), 4);
  EXPECT_EQ(w.slider("SliderToolTop"), 40);
  EXPECT_EQ(w.slider("SliderToolMiddle"), 25);
  EXPECT_EQ(w.timeScale(), 1.0f);
  // The level number moves at once, while the scene changes only with the frames below.
  EXPECT_EQ(w.gm().CurrentLevel, 5);
  EXPECT_TRUE(w.active("HUD/LoadingScreen"));
  w.frame(2);  // the load happens at the end of the frame, the new director starts in the next
  EXPECT_EQ(w.e->activeSceneIndex(), 2);
  EXPECT_EQ(w.lm().current(), 5);
  EXPECT_TRUE(w.active("Level-5"));
  EXPECT_FALSE(w.active("HUD/LoadingScreen"));
}

TEST(ResultDialogs, NextLevelOnTheLastLevelStays) {
  World w;
  w.load(8);
  w.e->setTimeScale(0);
  w.send("NextLevel");
  EXPECT_EQ(w.timeScale(), 1.0f);
  EXPECT_EQ(w.gm().CurrentLevel, 8);
  EXPECT_FALSE(w.active("HUD/LoadingScreen"));
  // The frames below are as many as a load takes in the test above, so finding the same object
  // afterwards shows that the scene was kept.
  eng::GameObject* director = w.at("GameManager");
  w.frame(2);
  EXPECT_EQ(w.at("GameManager"), director);  // nothing was reloaded
}

TEST(ResultDialogs, RetryKeepsTheLevelAndMainMenuLeaves) {
  World w;
  w.load(6);
  // Chosen before the retry, so that the 1 checked after the reload shows the control choice
  // outlasting the scene.
  w.lm().accelerometer();
  w.e->setTimeScale(0);
  w.send("RetryLevel");
  EXPECT_EQ(w.timeScale(), 1.0f);
  EXPECT_TRUE(w.active("HUD/LoadingScreen"));
  w.frame(2);
  EXPECT_EQ(w.lm().current(), 6);
  EXPECT_EQ(w.gm().controlNumber, 1);

  // All three flags are raised by hand so that MainMenu has something to clear.
  w.gm().donewithDroping = w.gm().isEnableExacavatorControls = w.gm().isnotInRange = true;
  w.e->setTimeScale(0);
  w.send("MainMenu");
  EXPECT_FALSE(w.gm().donewithDroping || w.gm().isEnableExacavatorControls || w.gm().isnotInRange);
  EXPECT_TRUE(w.active("HUD/LoadingScreen"));
  w.frame();
  EXPECT_EQ(w.e->activeSceneIndex(), 0);
  EXPECT_EQ(w.timeScale(), 0.0f);  // the main menu sets it back itself
}

}  // namespace
