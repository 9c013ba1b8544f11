// Whole headless runs of the gameplay scene driven by scripts, through the same
// buttons and sliders a player uses. Each script asserts its own outcome with
// expect-* lines; a failed expectation fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/excavator/dropPlayer.h"

namespace {

app::Options headless(const std::string& script) {
  app::Options o;
  o.headless = true;
  o.script = script.empty() ? "" : std::string(EXC_TEST_DATA) + "/" + script;
  o.dataDir = (std::filesystem::temp_directory_path() / "excavator-scripted-runs").string();
  return o;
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
}

INSTANTIATE_TEST_SUITE_P(Scripts, ScriptedLoss,
                         ::testing::Values(Run{"lose_timeout.script", "the countdown runs out"},
                                           Run{"lose_hazard.script", "the excavator drives into a hazard"},
                                           Run{"lose_wrong_tip.script", "sand tipped onto the ground in a truck level"}),
                         [](const auto& p) {
                           std::string n = p.param.script;
                           return n.substr(0, n.find('.'));
                         });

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
