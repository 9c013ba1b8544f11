// A scoop or tip that misses says why on screen, in the real gameplay scene, through the
// buttons and sliders a player uses; a tip that lands still counts as before.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/script.h"
#include "app/session.h"
#include "shipped_game.h"
#include "game/core/GameManager.h"
#include "platform/ui.h"

namespace {

// Picks the level's load at D0, then works the arm at D1 as `rest` says.
std::string afterPick(int level, const std::string& rest) {
  return "0 level " + std::to_string(level) +
         "\n0.3 drive D0\n0.4 click Exacavator\n0.5 slider SliderToolBase 0\n0.6 slider SliderToolTop 0\n"
         "0.7 slider SliderToolMiddle 10\n0.9 expect-active D1 1\n1.0 drive D1\n1.1 click Exacavator\n" +
         rest;
}

TEST(BucketFeedback, AMissSaysWhyAndLosesNothing) {
  struct Case {
    const char* what;
    std::string script;
  } cases[] = {
      {"scoop with the bucket high above the pile",
       "0 level 1\n0.3 drive D0\n0.4 click Exacavator\n0.5 slider SliderToolMiddle 50\n0.6 slider SliderToolTop 0\n"
       "1.5 expect-text BucketHintText Scooped the air: lower the boom until the bucket is in the pile\n"
       "1.5 expect-active D0 1\n"
       // Lowered into the pile with the bucket still curled, it picks.
       "1.6 slider SliderToolMiddle 10\n2.0 expect-active D1 1\n"},
      {"scoop with the pile out of reach",
       "0 level 2\n0.3 drive D0\n0.4 click Exacavator\n0.5 teleport Crane SpawnPoint\n0.6 slider SliderToolTop 0\n"
       "1.5 expect-text BucketHintText Out of reach: drive closer to the pile\n"},
      {"bucket high above the drop area",
       afterPick(1, "1.2 slider SliderToolMiddle 50\n1.3 slider SliderToolTop 85\n2.2 expect-text BucketHintText Tipped in the "
                    "air: bring the bucket over the drop area first\n2.2 expect-active D1 1\n"
                    // Swung over the pad and lowered, the same tip counts and wins.
                    "2.3 slider SliderToolTop 40\n2.35 slider SliderToolBase 70\n2.4 slider SliderToolMiddle 25\n"
                    "2.5 slider SliderToolTop 85\n"
                    "3.0 expect-active LevelComplete 1\n")},
      {"drop area out of reach",
       afterPick(1, "1.2 teleport Crane SpawnPoint\n1.3 slider SliderToolTop 85\n2.2 expect-text BucketHintText Out of reach: "
                    "drive closer to the drop area\n2.2 expect-active LevelFailed 0\n")},
      {"bucket high above the truck",
       afterPick(3, "1.2 slider SliderToolMiddle 50\n1.3 slider SliderToolTop 85\n2.2 expect-text BucketHintText Tipped in the "
                    "air: bring the bucket over the truck's bed first\n2.2 expect-active LevelFailed 0\n"
                    "2.2 expect-active Crane 1\n")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testgame::ShippedGame g;
    app::Session& s = g.session;
    ASSERT_TRUE(s.start());
    app::Script script;
    std::string err;
    ASSERT_TRUE(script.parse(c.script, "tip.script", err)) << err;
    bool ok = true;
    for (int f = 0; f < 60 * 60 && ok && !script.finished(); ++f) {
      ok = script.advance(s.engine(), err);
      s.step(1.0 / 60);
    }
    EXPECT_TRUE(ok) << err;
    EXPECT_TRUE(script.finished());
  }
}

}  // namespace

namespace {

// The bucket slider's marks sit where the bucket rules start scooping (below 20) and tipping (above 60).
TEST(BucketFeedback, BucketSliderMarksSitAtTheThresholds) {
  testgame::ShippedGame g(1);
  app::Session& s = g.session;
  ASSERT_TRUE(s.start());
  s.engine().loadScene(2);
  s.step(1.0 / 60);
  eng::GameObject* top = s.engine().find("SliderToolTop");
  ASSERT_NE(top, nullptr);
  auto* slider = top->getComponent<eng::Slider>();
  for (auto [mark, value] : {std::pair{"ScoopMark", 20.0f}, {"TipMark", 60.0f}}) {
    eng::GameObject* m = top->findChild(mark);
    ASSERT_NE(m, nullptr) << mark;
    auto* r = m->getComponent<eng::RectTransform>();
    const float at = (value - slider->minValue) / (slider->maxValue - slider->minValue);
    EXPECT_FLOAT_EQ(r->anchorMin.x, at) << mark;
    EXPECT_FLOAT_EQ(r->anchorMax.x, at) << mark;
  }
}

}  // namespace
