// The in-level menu: pause, settings with the steering choice, help, the camera cycle.
#include "level_world.h"

using leveltest::World;

namespace {

TEST(InLevelMenu, SteeringChoice) {
  World w;
  w.load(1);
  w.send("setttingsButton");
  EXPECT_EQ(w.timeScale(), 0.0f);
  EXPECT_TRUE(w.active("HUD/SettingsDialog"));
  EXPECT_EQ(w.circleScale(), 0.0f);

  w.send("accelerometer");
  EXPECT_EQ(w.gm().controlNumber, 2);
  // The || inside EXPECT_FALSE demands that both steering buttons are hidden; the && further down
  // demands that both are shown.
  EXPECT_FALSE(w.active("DriveCanvas/Left") || w.active("DriveCanvas/Right"));
  EXPECT_FALSE(w.active("HUD/SettingsDialog"));
  EXPECT_EQ(w.timeScale(), 1.0f);
  EXPECT_EQ(w.circleScale(), 1.0f);

  // Choosing a steering mode closed the dialog and restarted time, so the second choice has to
  // open it again.
  w.send("setttingsButton");
  w.send("manual");
  EXPECT_EQ(w.gm().controlNumber, 1);
  EXPECT_TRUE(w.active("DriveCanvas/Left") && w.active("DriveCanvas/Right"));
  EXPECT_FALSE(w.active("HUD/SettingsDialog"));
  EXPECT_EQ(w.timeScale(), 1.0f);
}

TEST(InLevelMenu, PauseHelpAndResume) {
  World w;
  w.load(4);
  w.send("PauseGame");
  EXPECT_EQ(w.timeScale(), 0.0f);
  EXPECT_TRUE(w.active("HUD/PauseDialog"));
  EXPECT_EQ(w.circleScale(), 0.0f);
  EXPECT_NE(w.e->findObjectOfType<game::AdsHandler>(), nullptr);
  w.send("PauseGame");  // asks again; still exactly one handler
  std::vector<game::AdsHandler*> all;
  w.e->findObjectsOfType(all);
  EXPECT_EQ(all.size(), 1u);

  w.send("help");
  EXPECT_EQ(w.timeScale(), 0.0f);
  EXPECT_TRUE(w.active("HUD/Instruction_Panel"));
  EXPECT_EQ(w.must("HUD/Instruction_Panel/Window/InstructionText").getComponent<eng::Text>()->text(),
            w.lm().Levels[3].Instruction);
  // Without this, an empty panel text would match an empty instruction and the comparison above
  // would prove nothing.
  EXPECT_FALSE(w.lm().Levels[3].Instruction.empty());

  // Closing the help runs time again even under the pause dialog.
  w.send("HideInstruction");
  EXPECT_EQ(w.timeScale(), 1.0f);
  EXPECT_FALSE(w.active("HUD/Instruction_Panel"));
  EXPECT_TRUE(w.active("HUD/PauseDialog"));
  EXPECT_EQ(w.circleScale(), 1.0f);

  // Closing the help already set time running, so it is stopped by hand here; otherwise the check
  // after ResumeGame would pass even if the command did nothing to time.
  w.e->setTimeScale(0);
  w.send("ResumeGame");
  EXPECT_EQ(w.timeScale(), 1.0f);
  EXPECT_FALSE(w.active("HUD/PauseDialog"));
  EXPECT_EQ(w.circleScale(), 1.0f);
}

TEST(InLevelMenu, CameraCycleSkipsTheLastEntry) {
  World w;
  w.load(1);
  const char* cams[] = {"Cam0", "Cam1", "DriveCamera", "Cam3"};
  // One row per press, in the order of cams. Cam3, the last entry, stays on throughout while the
  // first three take turns, and the fourth row equals the first because the cycle has wrapped.
  const bool expected[][4] = {{true, false, false, true}, {false, true, false, true}, {false, false, true, true},
                              {true, false, false, true}};
  for (int press = 0; press < 4; ++press) {
    w.send("cameraSwitch");
    SCOPED_TRACE(press);
    // Presses 0 to 3 give counts 1, 2, 3 and 1 again; the camera shown is entry count - 1.
    EXPECT_EQ(w.lm().switchCount, press % 3 + 1);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(w.active(cams[k]), expected[press][k]) << cams[k];
  }
  EXPECT_TRUE(w.logged("switch count1"));
  EXPECT_TRUE(w.logged("switch count3"));

  // An objective step shows entry 2 and keeps the count: the next press goes on from it.
  w.send("levelChecking");
  EXPECT_TRUE(w.active("DriveCamera"));
  w.send("cameraSwitch");
  // The fourth press left the count at 1 and the objective step did not touch it, so this press
  // makes it 2 and shows entry 1.
  EXPECT_EQ(w.lm().switchCount, 2);
  EXPECT_TRUE(w.active("Cam1"));
}

TEST(InLevelMenu, CameraCycleWithThreeCameras) {
  World w;
  w.load(1, [](game::LevelManager& lm) {
    lm.cameras.pop_back();
    // With the count at 2, the next press reaches 3 and so points at entry 2, which is now the
    // last of three cameras.
    lm.switchCount = 2;
  });
  // Switched off by hand, so that the press turning it on would be noticed.
  w.must("DriveCamera").setActive(false);
  w.send("cameraSwitch");
  EXPECT_EQ(w.lm().switchCount, 3);
  EXPECT_FALSE(w.active("Cam0"));
  EXPECT_FALSE(w.active("Cam1"));
  EXPECT_FALSE(w.active("DriveCamera"));  // the last entry is left as it was
}

}  // namespace
