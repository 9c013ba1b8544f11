// Broken level data or a missing scene object: one error naming it, then the main menu.
#include "level_world.h"

using leveltest::World;

namespace {

// Counts logged errors that mention LevelManager, so a case can demand exactly one from the
// director and separately check what it names.
int directorErrors(World& w) { return w.errorsMentioning("LevelManager"); }

TEST(LevelFaults, StartWithBrokenDataGoesBackToTheMenu) {
  struct Case {
    const char* name;
    int level;
    // Runs between the scene load and the first frame, so the director's start already meets the
    // damage. The two level-number cases leave it empty because the number itself is the fault.
    void (*breakIt)(World&);
    const char* mentions;
  };
  // Level numbers count from 1 and Levels from 0: level 3 is Levels[2]. Dropping the last of its
  // three destinations leaves entries 0 and 1, so the error names entry 2.
  const Case cases[] = {
      {"level past the table", 9, [](World&) {}, "level 9 is not in the level table"},
      {"level zero", 0, [](World&) {}, "level 0 is not in the level table"},
      {"destination missing", 3, [](World& w) { w.lm().Levels[2].LevelDestinations.pop_back(); }, "destination entry 2"},
      {"destination reference empty", 4, [](World& w) { w.lm().Levels[3].LevelDestinations[0] = eng::ObjectRef(); }, "destination entry 0"},
      {"spawn point empty", 2, [](World& w) { w.lm().Levels[1].SpawnPoint = eng::ObjectRef(); }, "SpawnPoint"},
      {"no Alert label", 1, [](World& w) { w.must("HUD/Alert").setName("Alert (old)"); }, "\"Alert\""},
      {"no Crane", 5, [](World& w) { w.must("Crane").setName("Digger"); }, "\"Crane\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    World w;
    w.gm().CurrentLevel = c.level;
    ASSERT_TRUE(w.e->loadSceneNow(2));
    c.breakIt(w);
    w.frame();
    EXPECT_EQ(directorErrors(w), 1);
    EXPECT_EQ(w.errorsMentioning(c.mentions), 1) << (w.errors.empty() ? "" : w.errors.front());
    EXPECT_EQ(w.e->activeSceneIndex(), 0);
    w.frame(3);
    EXPECT_EQ(w.e->activeSceneIndex(), 0);
  }
}

TEST(LevelFaults, ABrokenStartBuildsNothing) {
  World w;
  w.gm().CurrentLevel = 3;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.lm().Levels[2].LevelDestinations.pop_back();
  // Taken before the start, so any move of the crane by a start that fails shows up.
  const eng::Vec3 craneAt = w.must("Crane").position();
  w.lm().start();  // what the first frame runs; inspected before the menu replaces the scene
  EXPECT_TRUE(w.lm().faulted());
  EXPECT_EQ(w.must("Crane").position(), craneAt);
  EXPECT_FALSE(w.active("Level-3"));
  EXPECT_FALSE(w.active(w.dest(3, 0)));
  EXPECT_FALSE(w.lm().isInvoking("GameTimer"));
  // This frame carries out the return to the menu and must not report the fault again.
  w.frame();
  EXPECT_EQ(directorErrors(w), 1);
  EXPECT_EQ(w.e->activeSceneIndex(), 0);
}

TEST(LevelFaults, AMissingObjectDuringPlayIsReportedOnce) {
  World w;
  w.load(3);
  // The object still exists, but a lookup by its old name now fails. Renaming after the load lets
  // the start succeed first, so the fault comes up during play, and four commands may add only one
  // error.
  w.must("HUD/Exacavator").setName("Digger button");
  w.send("levelChecking");
  w.send("levelChecking");
  w.send("exacavatorControls");
  w.send("PauseGame");
  EXPECT_EQ(directorErrors(w), 1);
  EXPECT_EQ(w.errorsMentioning("\"Exacavator\""), 1);
  w.frame();
  EXPECT_EQ(w.e->activeSceneIndex(), 0);
}

TEST(LevelFaults, AFaultInsideALeavingCommandStillEndsAtTheMenu) {
  for (const char* command : {"NextLevel", "RetryLevel"}) {
    SCOPED_TRACE(command);
    World w;
    w.load(4, [](game::LevelManager& lm) { lm.Game_Elements.LoadingScreen = eng::ObjectRef(); });
    w.must("HUD/ArmPanel/SliderToolTop").setName("Top slider");
    w.send(command);
    EXPECT_EQ(directorErrors(w), 1);
    // Still 4: NextLevel must not advance to 5 once the fault is found.
    EXPECT_EQ(w.gm().CurrentLevel, 4);
    w.frame();
    EXPECT_EQ(w.e->activeSceneIndex(), 0);
  }
}

TEST(LevelFaults, AChainLongerThanItsDestinationsIsCaughtAtStart) {
  World w;
  // Level 1 has two destinations, entries 0 and 1, so a third objective needs entry 2.
  w.load(1, [](game::LevelManager& lm) { lm.Levels[0].Objective = 3; });
  EXPECT_EQ(w.errorsMentioning("level 1 has no destination entry 2"), 1);
  EXPECT_EQ(w.e->activeSceneIndex(), 0);
}

}  // namespace
