/*
 * Feeds made-up work times to the scaler and reads back its scale: thirty frames make a window,
 * the first slow window takes 1 down to 0.9, and fast windows bring it back up.
 */
#include <gtest/gtest.h>

#include "render/scene_scale.h"

namespace {

void frames(render::SceneScale& s, int n, double work) {
  for (int i = 0; i < n; ++i) s.frame(work, 1.0 / 60);
}

TEST(RenderSceneScale, SlowFramesShrinkTheWorldDownToTheFloorAndRoomBringsItBack) {
  render::SceneScale s;
  frames(s, 29, 0.030);
  EXPECT_FLOAT_EQ(s.scale(), 1.0f) << "no decision before a whole window";
  frames(s, 1, 0.030);
  EXPECT_NEAR(s.scale(), 0.9f, 1e-6);
  frames(s, 30 * 10, 0.030);
  EXPECT_NEAR(s.scale(), render::SceneScale::kMin, 1e-6) << "never below the floor";
  frames(s, 30, 0.012);  // within budget but without clear room: stays
  EXPECT_NEAR(s.scale(), render::SceneScale::kMin, 1e-6);
  frames(s, 30 * 10, 0.005);
  EXPECT_FLOAT_EQ(s.scale(), 1.0f) << "never above full size";
}

TEST(RenderSceneScale, OneSlowFrameInAWindowOfFastOnesChangesNothing) {
  render::SceneScale s;
  s.frame(0.2, 1.0 / 60);  // a hitch (scene load) ...
  // The window's mean is (0.2 + 29 * 0.004) / 30, about 0.0105 s, well under 1/60 s.
  frames(s, 29, 0.004);    // ... averaged with fast frames
  EXPECT_FLOAT_EQ(s.scale(), 1.0f);
}

}  // namespace
