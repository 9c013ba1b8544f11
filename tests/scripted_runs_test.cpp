// Whole headless runs of the gameplay scene driven by scripts, through the same
// buttons and sliders a player uses. Each script asserts its own outcome with
// expect-* lines; a failed expectation fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <tuple>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/excavator/dropPlayer.h"
#include "game/level/LevelManager.h"
#include "game/services/AdsHandler.h"
#include "platform/ui.h"

namespace {

app::Options headless(const std::string& script) {
  app::Options o;
  o.headless = true;
  o.script = script.empty() ? "" : std::string(EXC_TEST_DATA) + "/" + script;
  return o;  // headless: settings in a fresh folder of the run's own
}

struct Run {
  const char* script;
  const char* why;
};

class ScriptedLoss : public ::testing::TestWithParam<Run> {};

TEST_P(ScriptedLoss, EndsInTheFailedDialog) {
  game::GameManager::resetForTests();
  app::Session s(headless(GetParam().script));
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  EXPECT_EQ(s.runHeadless(), 0) << GetParam().why;
  EXPECT_TRUE(game::GameManager::Instance().lost());
  const auto* lm = s.engine().findObjectOfType<game::LevelManager>();
  ASSERT_NE(lm, nullptr);
  EXPECT_EQ(lm->outcomes(), 1);
  EXPECT_EQ(game::AdsHandler::Instance().interstitialRequests, 1);
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptedLoss,
                         ::testing::Values(Run{"lose_timeout.script", "the countdown runs out"},
                                           Run{"lose_hazard.script", "the excavator drives into a hazard"},
                                           Run{"lose_truck_hazard.script", "the truck drives into a hazard"},
                                           Run{"lose_wrong_tip.script", "sand tipped onto the ground in a truck level"}),
                         [](const auto& p) {
                           std::string n = p.param.script;
                           return n.substr(0, n.find('.'));
                         });

// A new player's first run of level 1 with the keyboard, doing only what the prompts and
// marks say; the script checks the level-complete dialog itself.
TEST(KeyboardRun, LevelOneWinsByFollowingThePrompts) {
  game::GameManager::resetForTests();
  app::Session s(headless("level1_keyboard.script"));
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  game::GameManager::Instance().CurrentLevel = 1;
  s.engine().loadScene(2);
  EXPECT_EQ(s.runHeadless(), 0);
  EXPECT_EQ(game::GameManager::Instance().GameStatus, "win");
}

// The other levels the same way: keys only, steering by the marker's direction as the minimap
// shows it, waiting on the top bar's prompts rather than on times, so a retuned machine or a
// moved target still finishes. Each script ends on the level-complete (or, in level 8, the
// final) dialog. Several frame rates, as a person's own stopping points differ a little from
// run to run: a level that only one exact approach can finish fails here.
class KeyboardLevel : public ::testing::TestWithParam<std::tuple<int, double>> {};

TEST_P(KeyboardLevel, WinsByFollowingThePrompts) {
  const auto [level, fps] = GetParam();
  game::GameManager::resetForTests();
  app::Options o = headless("level" + std::to_string(level) + "_keyboard.script");
  o.fps = fps;
  app::Session s(o);
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  EXPECT_EQ(s.runHeadless(), 0);
  EXPECT_EQ(game::GameManager::Instance().GameStatus, "win");
}

INSTANTIATE_TEST_SUITE_P(Levels, KeyboardLevel,
                         ::testing::Combine(::testing::Values(2, 3, 4, 5, 6, 7, 8), ::testing::Values(30.0, 60.0, 144.0)),
                         [](const auto& p) {
                           return "level" + std::to_string(std::get<0>(p.param)) + "_" +
                                  std::to_string(static_cast<int>(std::get<1>(p.param))) + "fps";
                         });

// A tester's truck stood on the delivery point and "nothing happened until it braked". The
// delivery counts as the truck rolls in, throttle let go and no brake, at every frame rate.
class CoastingDelivery : public ::testing::TestWithParam<double> {};

TEST_P(CoastingDelivery, TheTruckRollingOntoThePointWinsWithoutBraking) {
  game::GameManager::resetForTests();
  app::Options o = headless("level7_coast.script");
  o.fps = GetParam();
  app::Session s(o);
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  EXPECT_EQ(s.runHeadless(), 0);
  EXPECT_EQ(game::GameManager::Instance().GameStatus, "win");
}

INSTANTIATE_TEST_SUITE_P(Rates, CoastingDelivery, ::testing::Values(30.0, 60.0, 144.0),
                         [](const auto& p) { return std::to_string(static_cast<int>(p.param)) + "fps"; });

// Par times and countdowns come from the built-in player's times with a margin (see the
// level files in assets/levels/): it must beat every par, and leave a person at least
// three times its own time on every clock. A retune of the machines that breaks this needs
// new figures.
TEST(Autoplay, BeatsEveryParWithRoomOnTheClock) {
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    game::GameManager::resetForTests();
    app::Session s(headless(""));
    s.engine().log.quiet = true;
    ASSERT_TRUE(s.start());
    const app::LevelOutcome o = app::playLevel(s, n);
    ASSERT_TRUE(o.won) << o.reason;
    const char* fix = "; python3 scripts/level_figures.py build/excavator sets the figures again";
    EXPECT_EQ(o.stars, 3) << o.seconds << " s" << fix;
    const auto* lm = s.engine().findObjectOfType<game::LevelManager>();
    ASSERT_NE(lm, nullptr);
    const game::Level_Data& r = lm->Levels[static_cast<size_t>(n - 1)];
    EXPECT_GT(r.ParTime, 0.0f);
    EXPECT_EQ(lm->outcomes(), 1);
    if (r.isTimeBased) {
      EXPECT_GE(r.LevelTime, 3 * o.seconds) << fix;
    }
  }
}

TEST(Autoplay, WinsATwoPartLevelThroughTheButtons) {
  game::GameManager::resetForTests();
  app::Session s(headless(""));
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  const app::LevelOutcome o = app::playLevel(s, 5);
  EXPECT_TRUE(o.won) << o.reason;
  // The second part brought the excavator back: the truck's first delivery reset the level.
  EXPECT_FALSE(game::GameManager::Instance().SecondPart);
}

}  // namespace

namespace {

TEST(ScriptActions, ExpectationsNameTheFailingLine) {
  struct Case {
    const char* script;
    const char* error;
  } cases[] = {
      {"0 level 2\n0.2 expect-active D0 1\n0.3 expect-active D1 1\n", ":3: expect-active: \"D1\" is inactive"},
      {"0 level 1\n0.2 expect-text Alert Go to Destination Point & Pick Bricks\n",
       ":2: expect-text: expected \"Go to Destination Point & Pick Bricks\", found \"Go to Destination Point & Pick Sand\""},
      {"0 level 9\n", ":1: level: level takes a number from 1 to 8"},
      {"0 level 1\n0.2 teleport Crane Nowhere\n", ":2: teleport: no object named \"Nowhere\""},
      {"0 level 1\n0.2 steer-to Nowhere\n", ":2: steer-to: no active object named \"Nowhere\""},
      {"0 level 1\n0.2 wait-active LevelComplete yes\n", ":2: wait-active: wait-active takes 0 or 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    game::GameManager::resetForTests();
    app::Session s(headless(""));
    s.engine().log.quiet = true;
    std::string errors;
    s.engine().log.addListener([&](eng::LogKind k, std::string_view l) {
      if (k == eng::LogKind::Error) errors += std::string(l) + "\n";
    });
    ASSERT_TRUE(s.start());
    app::Script script;
    std::string err;
    ASSERT_TRUE(script.parse(c.script, "t.script", err)) << err;
    bool ok = true;
    for (int f = 0; f < 60 && ok && !script.finished(); ++f) {
      ok = script.advance(s.engine(), err);
      s.engine().frame(1.0 / 60);
    }
    EXPECT_FALSE(ok);
    EXPECT_NE(err.find(c.error), std::string::npos) << err;
  }
}

TEST(ScriptActions, TeleportAndDriveReachTheMarker) {
  game::GameManager::resetForTests();
  app::Session s(headless(""));
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  app::Script script;
  std::string err;
  // Teleport next to the dig spot, then drive the last metres through the buttons.
  ASSERT_TRUE(script.parse("0 level 1\n0.2 teleport Crane SpawnPoint\n0.3 drive D0\n0.4 expect-active Exacavator 1\n"
                           "0.4 expect-text Alert Use Excavator Controls to Pick Sand\n",
                           "t.script", err));
  bool ok = true;
  for (int f = 0; f < 60 * 30 && ok && !script.finished(); ++f) {
    ok = script.advance(s.engine(), err);
    s.engine().frame(1.0 / 60);
  }
  EXPECT_TRUE(ok) << err;
  EXPECT_TRUE(script.finished());
  auto* b = s.engine().find("Exacavator")->getComponent<eng::Button>();
  EXPECT_TRUE(b->interactable);
}

}  // namespace
