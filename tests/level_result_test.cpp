// Stars for a win against the level's par time, the best rating kept in stored
// progress, and what the result dialogs say.
#include <filesystem>
#include <fstream>
#include <sstream>

#include "game/level/LevelResult.h"
#include "level_world.h"
#include "temp_folder.h"

using leveltest::World;

namespace {

TEST(Stars, ComeFromTheTimeAgainstPar) {
  struct Case {
    double seconds;
    float par;
    int stars;
  } cases[] = {{30, 60, 3}, {60, 60, 3}, {60.05, 60, 2}, {90, 60, 2}, {90.05, 60, 1}, {600, 60, 1}, {500, 0, 3}};
  for (const Case& c : cases) EXPECT_EQ(game::starsFor(c.seconds, c.par), c.stars) << c.seconds << " s, par " << c.par;
  // The shown time never reads as within par when it was not.
  EXPECT_EQ(game::clockText(60.0), "1:00");
  EXPECT_EQ(game::clockText(60.05), "1:01");
  EXPECT_NE(game::winReport(95, 60, 1, 0).find("within 1:30 for two"), std::string::npos);
  EXPECT_NE(game::winReport(70, 60, 2, 3).find("Your best: 3 stars"), std::string::npos);
}

std::string fileText(const std::filesystem::path& p) {
  std::ifstream f(p);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// Wins level 1 of the fixture (two objective steps) after `seconds` of play with par 10 s.
int winLevelOne(World& w, double seconds) {
  w.load(1, [](game::LevelManager& lm) { lm.Levels[0].ParTime = 10; });
  w.seconds(seconds);
  w.send("levelChecking");
  w.send("levelChecking");
  w.seconds(0.3);
  EXPECT_TRUE(w.active("HUD/LevelComplete"));
  return w.lm().stars();
}

TEST(Stars, BestRatingIsStoredAndNeverLowered) {
  const testutil::TempFolder data("stars");
  const auto& dir = data.path();
  {
    World w(dir.string());
    EXPECT_EQ(game::Preferences::Instance().BestStars(1), 0);
    EXPECT_EQ(game::Preferences::Instance().BestTime(1), 0);
    EXPECT_EQ(winLevelOne(w, 12), 2);
    EXPECT_EQ(game::Preferences::Instance().BestStars(1), 2);
    EXPECT_NEAR(game::Preferences::Instance().BestTime(1), 12000, 100);
    EXPECT_EQ(winLevelOne(w, 4), 3);
    EXPECT_EQ(winLevelOne(w, 30), 1);  // a slow replay keeps the best
    EXPECT_EQ(game::Preferences::Instance().BestStars(1), 3);
    EXPECT_NEAR(game::Preferences::Instance().BestTime(1), 4000, 100);
    // Paused time is not play time: the help panel freezes the clock.
    w.load(1, [](game::LevelManager& lm) { lm.Levels[0].ParTime = 10; });
    w.send("help");
    w.seconds(60);
    w.send("HideInstruction");
    w.seconds(2);
    EXPECT_NEAR(w.lm().elapsed(), 2.0, 0.1);
  }
  World restarted(dir.string());
  EXPECT_EQ(game::Preferences::Instance().BestStars(1), 3);
  EXPECT_EQ(game::Preferences::Instance().BestStars(2), 0);
  EXPECT_NEAR(game::Preferences::Instance().BestTime(1), 4000, 100);
  EXPECT_EQ(game::Preferences::Instance().BestTime(2), 0);
}

TEST(Stars, OlderProgressFilesStillRead) {
  const testutil::TempFolder data("stars-old");
  const auto& dir = data.path();
  std::ofstream(dir / "settings.json") << R"({"level": 3, "coins": 5, "SoundOn": 1})";
  World w(dir.string());
  EXPECT_EQ(game::Preferences::Instance().Level(), 3);
  EXPECT_EQ(game::Preferences::Instance().BestStars(3), 0);
  winLevelOne(w, 1);
  w.e->frame(leveltest::kDt);  // settings are written at the end of a frame
  const std::string saved = fileText(dir / "settings.json");
  for (const char* kept : {"\"level\": 3", "\"coins\": 5", "\"SoundOn\": 1", "\"stars1\": 3"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << " in " << saved;
}

TEST(ResultDialogs, LossesKnowWhy) {
  struct Case {
    const char* how;
    game::LossReason why;
  } cases[] = {{"timer", game::LossReason::TimeOut}, {"hazard", game::LossReason::Pit}, {"tip", game::LossReason::WrongTip}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    World w;
    const std::string how = c.how;
    w.load(6, [](game::LevelManager& lm) { lm.Levels[5].LevelTime = 3; });
    if (how == "hazard") {
      w.gm().GameStatus = "Loose";
      w.send("OnLevelCheck");
    } else if (how == "tip") {
      w.gm().GameStatus = "Loose";
      w.send("OnLevelStatus");
    }
    w.seconds(4);
    EXPECT_TRUE(w.active("HUD/LevelFailed"));
    EXPECT_EQ(w.lm().lossReason(), c.why);
    EXPECT_STRNE(game::lossReport(c.why), game::lossReport(game::LossReason::None));
  }
}

}  // namespace
