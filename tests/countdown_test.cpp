// The countdown ticks on whole seconds of game time, whatever the frame rate.
#include "app/session.h"
#include "level_world.h"

namespace {

TEST(Countdown, TicksLandOnWholeSecondsOfGameTime) {
  for (int fps : {4, 7, 60}) {
    SCOPED_TRACE(std::to_string(fps) + " frames a second");
    leveltest::World w;
    std::string error;
    ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
    w.gm().CurrentLevel = 6;  // a level against the clock
    ASSERT_TRUE(w.e->loadSceneNow(2));
    const double dt = 1.0 / fps;
    std::vector<double> ticks;
    float left = -1;
    for (int i = 0; i < fps * 5; ++i) {
      w.e->frame(dt);
      if (w.lm().LevelTime != left) {
        left = w.lm().LevelTime;
        ticks.push_back(w.e->time.time());
      }
    }
    ASSERT_GE(ticks.size(), 4u);
    for (size_t k = 1; k < ticks.size(); ++k) {
      // Tick k runs in the first frame whose game time reaches k seconds after the first tick.
      EXPECT_GE(ticks[k] - ticks[0], static_cast<double>(k) - 1e-6) << "tick " << k;
      EXPECT_LT(ticks[k] - ticks[0], static_cast<double>(k) + dt) << "tick " << k;
    }
  }
}

}  // namespace
