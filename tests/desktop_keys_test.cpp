// Escape, V and H on the real gameplay screen act through its buttons.
#include "app/session.h"
#include "level_world.h"

using leveltest::World;

namespace {

// The shipped scenes, not the fixtures.
void shipped(World& w) {
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
}

void tap(World& w, eng::Key k) {
  w.e->input.setKey(k, true);
  w.frame();
  w.e->input.setKey(k, false);
  w.frame();
}

TEST(DesktopKeys, EscapePausesAndResumesButLeavesResultWindowsAlone) {
  World w;
  shipped(w);
  w.gm().CurrentLevel = 1;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  ASSERT_EQ(w.e->time.timeScale(), 1.0f);

  tap(w, eng::Key::Escape);
  EXPECT_TRUE(w.e->find("PauseDialog"));
  EXPECT_EQ(w.e->time.timeScale(), 0.0f);
  tap(w, eng::Key::Escape);
  EXPECT_FALSE(w.e->find("PauseDialog"));
  EXPECT_EQ(w.e->time.timeScale(), 1.0f);

  tap(w, eng::Key::H);  // help freezes play; Escape closes it like its button
  EXPECT_TRUE(w.e->find("Instruction_Panel"));
  tap(w, eng::Key::Escape);
  EXPECT_FALSE(w.e->find("Instruction_Panel"));
  EXPECT_EQ(w.e->time.timeScale(), 1.0f);

  w.e->sendMessage("GameManager", "levelChecking");
  w.e->sendMessage("GameManager", "levelChecking");  // level 1 needs two steps: won
  w.seconds(0.5);
  ASSERT_TRUE(w.e->find("LevelComplete"));
  tap(w, eng::Key::Escape);
  EXPECT_FALSE(w.e->find("PauseDialog"));
  EXPECT_TRUE(w.e->find("LevelComplete"));
}

TEST(DesktopKeys, VCyclesTheCameras) {
  World w;
  shipped(w);
  w.gm().CurrentLevel = 2;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  const int before = w.lm().switchCount;
  tap(w, eng::Key::V);
  EXPECT_EQ(w.lm().switchCount, before % 3 + 1);
}

}  // namespace
