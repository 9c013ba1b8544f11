// The world's drawing scale against frames that come late or early: it must settle
// near the largest scale that keeps the frame rate, stay inside its limits, and not
// chase noise or stalls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "render/frame_scale.h"

namespace {

using render::FrameScale;

constexpr double kBudget = 1000.0 / 60.0;

struct Frame {
  double intervalMs, workMs;
};

struct Case {
  const char* what;
  // The frame the machine gives at a scale, on frame number n.
  std::function<Frame(float scale, int n)> machine;
  float lowest;           // the least it may go in the second half of the run
  float highest;          // the most it may end at
  double maxLateShare;    // of the second half of the run
};

// A machine whose frames fit the budget only up to `fits`; above it they take two.
Frame gpuBound(float scale, float fits) {
  return scale <= fits ? Frame{kBudget, 0.3 * kBudget} : Frame{2 * kBudget, 0.3 * kBudget};
}

TEST(FrameScale, SettlesNearTheLargestScaleThatKeepsTheFrameRate) {
  const Case cases[] = {
      {"late at every scale: down to the floor", [](float, int) { return Frame{3 * kBudget, kBudget}; }, 0.5f, 0.5f, 1.0},
      {"early at every scale: stays at the ceiling", [](float, int) { return Frame{kBudget, 0.2 * kBudget}; }, 1.0f, 1.0f, 0.0},
      {"fits up to 0.7", [](float s, int) { return gpuBound(s, 0.7f); }, 0.6f, 0.7f, 0.05},
      {"fits up to 0.9", [](float s, int) { return gpuBound(s, 0.9f); }, 0.78f, 0.9f, 0.05},
      {"one late frame in ten is noise", [](float, int n) { return Frame{n % 10 == 0 ? 2 * kBudget : kBudget, 0.2 * kBudget}; }, 1.0f, 1.0f, 0.11},
      {"stalls (a hidden page, a load) are not late frames",
       [](float, int n) { return Frame{n % 200 < 4 ? 2000.0 : kBudget, 0.2 * kBudget}; }, 1.0f, 1.0f, 0.0},
      {"on time with the thread never idle is not early: no rise from where it came down to",
       [](float, int n) { return n < 300 ? Frame{3 * kBudget, kBudget} : Frame{kBudget, 0.9 * kBudget}; }, 0.5f, 0.5f, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FrameScale fs({0.5f, 1.0f});
    constexpr int kFrames = 60 * 60;  // a minute of frames
    int late = 0;
    float least = 1.0f;
    for (int n = 0; n < kFrames; ++n) {
      const Frame f = c.machine(fs.scale(), n);
      if (n >= kFrames / 2 && f.intervalMs > kBudget * FrameScale::kLate && f.intervalMs < FrameScale::kStallMs) ++late;
      const float s = fs.frame(f.intervalMs, f.workMs, kBudget);
      ASSERT_GE(s, 0.5f);
      ASSERT_LE(s, 1.0f);
      if (n >= kFrames / 2) least = std::min(least, s);
    }
    EXPECT_GE(least, c.lowest - 1e-4f);
    EXPECT_LE(fs.scale(), c.highest + 1e-4f);
    EXPECT_LE(static_cast<double>(late) / (kFrames / 2), c.maxLateShare);
  }
}

TEST(FrameScale, KeepsInsideNewLimitsAndIgnoresNonsense) {
  FrameScale fs({0.5f, 1.0f});
  for (int n = 0; n < 600; ++n) fs.frame(3 * kBudget, kBudget, kBudget);
  EXPECT_FLOAT_EQ(fs.scale(), 0.5f);
  fs.setLimits({0.7f, 0.9f});  // the floor came up past the scale
  EXPECT_FLOAT_EQ(fs.scale(), 0.7f);
  fs.setLimits({0.9f, 0.6f});  // a floor above the ceiling is the ceiling
  EXPECT_FLOAT_EQ(fs.scale(), 0.6f);
  fs.setLimits({0.2f, 4.0f});  // never larger than the frame
  for (int n = 0; n < 6000; ++n) fs.frame(kBudget, 0, kBudget);
  EXPECT_FLOAT_EQ(fs.scale(), 1.0f);
  // Late frames with a nonsense interval or budget change nothing.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (int n = 0; n < 600; ++n) {
    for (const double bad : {nan, -1.0, -kBudget}) EXPECT_FLOAT_EQ(fs.frame(bad, 0, kBudget), 1.0f);
    for (const double bad : {nan, -1.0, 0.0}) EXPECT_FLOAT_EQ(fs.frame(kBudget * 3, 0, bad), 1.0f);
  }
}

}  // namespace
