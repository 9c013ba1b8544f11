// The README's digging rules are the ones the bucket applies.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "app/session.h"
#include "level_world.h"

namespace {

std::string readme() {
  std::ifstream f(std::string(EXC_TEST_DATA) + "/../../README.md");
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

TEST(Readme, DiggingTextStatesTheBucketsThresholdsAndWhereATipLoses) {
  const std::string text = readme();
  const size_t at = text.find("Digging:");
  ASSERT_NE(at, std::string::npos);
  std::string para = text.substr(at, text.find("\n\n", at) - at);
  for (char& c : para)
    if (c == '\n') c = ' ';

  // The bucket scoops below 20 and tips above 60 on the shipped slider (bucket tests pin
  // both); the README gives them as shares of the slider's travel.
  leveltest::World w;
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  w.gm().CurrentLevel = 1;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  const eng::Slider& top = *w.e->find("SliderToolTop")->getComponent<eng::Slider>();
  const auto share = [&](float v) { return static_cast<int>(std::lround(100 * (v - top.minValue) / (top.maxValue - top.minValue))); };

  std::smatch m;
  ASSERT_TRUE(std::regex_search(para, m, std::regex("below (\\d+) % of its travel, to scoop"))) << para;
  EXPECT_EQ(std::stoi(m[1]), share(20));
  ASSERT_TRUE(std::regex_search(para, m, std::regex("past (\\d+) % of its travel, to tip"))) << para;
  EXPECT_EQ(std::stoi(m[1]), share(60));
  // Only the truck levels lose on a tip elsewhere.
  EXPECT_NE(para.find("In levels 3 to 8"), std::string::npos) << para;
  EXPECT_NE(para.find("in levels 1 and 2 a tip anywhere but the drop area does nothing"), std::string::npos) << para;
}

}  // namespace
