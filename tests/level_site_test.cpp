// Levels that exist only as data: a level file outside the game is built into its site when
// the level loads and won by the built-in player, and a broken one is refused naming its field.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/core/Preferences.h"
#include "game/level/LevelSite.h"
#include "platform/render_model.h"
#include "run_binary.h"
#include "temp_folder.h"

namespace {

const std::string kFixtures = std::string(EXC_TEST_DATA) + "/../fixtures";

app::Options headless(const std::string& dataDir) {
  app::Options o;
  o.headless = true;
  o.dataDir = dataDir;
  return o;
}

// Renderers a site draws at once: an inactive destination is shown one at a time.
int shownRenderers(const eng::json& o, bool top = true) {
  if (!top && o.value("active", true) == false) return 0;
  int n = 0;
  if (o.contains("components"))
    for (const eng::json& c : o["components"]) n += c.value("type", "") == "MeshRenderer";
  if (o.contains("children"))
    for (const eng::json& c : o["children"]) n += shownRenderers(c, false);
  return n;
}

// Software rendering still has to hold its frame rate: every site, its furthest-dressed
// theme included, stays within what the renderer was measured with.
TEST(LevelSite, EverySiteStaysWithinTheRenderersBudget) {
  std::vector<std::string> files;
  for (int n = 1; n <= 8; ++n) files.push_back(std::string(EXC_ASSET_DIR) + "/levels/level_" + std::to_string(n) + ".json");
  files.push_back(kFixtures + "/level_9.json");
  for (const std::string& f : files) {
    SCOPED_TRACE(f);
    eng::json site;
    std::vector<eng::LoadError> errors;
    ASSERT_TRUE(game::buildLevelSiteFromFile(f, "Level", site, errors)) << errors.front().text();
    int destination = 0;
    for (const eng::json& c : site["children"])
      if (c.value("name", "") == "Destinations") destination = shownRenderers(c["children"][0], true);
    EXPECT_GT(destination, 0);
    EXPECT_LE(shownRenderers(site) + destination, 300);
  }
}

struct FileRun {
  const char* file;
  const char* what;
};

class PlayedLevelFile : public ::testing::TestWithParam<FileRun> {};

// No code knows these levels: the director builds each from its file and the built-in player
// wins it from the layout alone. Nothing of it is stored as progress.
TEST_P(PlayedLevelFile, IsWonByTheBuiltInPlayer) {
  testutil::TempFolder dir("exc-level-site");
  game::GameManager::resetForTests();
  game::GameManager::Instance().PlayedLevelFile = kFixtures + "/" + GetParam().file;
  app::Session s(headless(dir.path().string()));
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  const app::LevelOutcome o = app::playLevel(s, app::kFileLevel);
  EXPECT_TRUE(o.won) << GetParam().what << ": " << o.reason;
  EXPECT_EQ(game::GameManager::Instance().CurrentLevel, 9) << "the level after the table's eight";
  EXPECT_EQ(game::Preferences::Instance().Level(), 1) << "a played file unlocks nothing";
  EXPECT_EQ(game::Preferences::Instance().BestStars(9), 0);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, PlayedLevelFile,
                         ::testing::Values(FileRun{"level_9.json", "a ninth level, sand onto a drop area"},
                                           FileRun{"level_3_bricks.json", "level 3's truck level made a brick level"}),
                         [](const auto& p) {
                           std::string n = p.param.file;
                           return n.substr(0, n.find('.'));
                         });

// From the command line as a player would: the file is played, and a broken one is named
// with its field and nothing is played.
TEST(LevelSite, LevelFileOptionPlaysTheFileOrNamesItsFault) {
  testutil::TempFolder dir("exc-level-option");
  int code = 0;
  std::string out = testgame::runBinary("--headless --autoplay --level-file " + kFixtures + "/level_9.json", code);
  EXPECT_EQ(code, 0) << out;
  EXPECT_NE(out.find("level_9.json: won in"), std::string::npos) << out;

  std::ifstream in(kFixtures + "/level_9.json");
  eng::json j = eng::json::parse(in);
  j["layout"]["pits"][0]["at"] = {4, 7};  // on the road to the pile
  const auto broken = dir / "broken.json";
  std::ofstream(broken) << j.dump();
  out = testgame::runBinary("--headless --trace --autoplay --level-file " + broken.string(), code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find(broken.string() + ": /layout/pits/0/at: a pit on a road the level needs"), std::string::npos) << out;
  EXPECT_NE(out.find("back to the main menu"), std::string::npos) << out;

  out = testgame::runBinary("--headless --level 2 --level-file " + broken.string(), code);
  EXPECT_EQ(code, 2) << out;
}

}  // namespace
