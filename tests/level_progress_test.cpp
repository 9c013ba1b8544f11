// Objective steps, the arm panel, the truck takeover and the second-part reset.
#include "level_world.h"

using leveltest::World;

namespace {

using game::LevelManager;

// Level 1 needs two reports, so this one takes Objectives from 2 to 1 and the level goes on. The
// lines before the send dirty the state first, because a check that the panel closed or a flag
// cleared proves little if nothing was set.
TEST(LevelProgress, AStepRetiresTheDestinationAndMovesOn) {
  World w;
  w.load(1);
  w.lm().exacavatorControls();  // panel open, as while digging
  ASSERT_EQ(w.panelX(), LevelManager::kPanelOpenX);
  w.excavatorButton().interactable = true;
  w.gm().isnotInRange = true;  // still standing in the dig zone
  w.must("Cam0").setActive(true);
  eng::GameObject& d0 = w.must(w.dest(1, 0));
  auto* beacon = d0.child(0)->getComponent<eng::ParticleSystem>();
  ASSERT_TRUE(beacon->isPlaying());

  w.send("destinationActivated");

  EXPECT_EQ(w.lm().Objectives, 1);
  EXPECT_TRUE(d0.getComponent<eng::MinimapMarker>()->removed);
  EXPECT_FALSE(beacon->isPlaying());
  EXPECT_FALSE(d0.activeSelf());
  EXPECT_TRUE(w.active(w.dest(1, 1)));
  EXPECT_EQ(w.lm().DestinationCount, 1);
  EXPECT_EQ(w.alert(), "Go to Destination to drop Sand");
  EXPECT_FALSE(w.active("Cam0"));
  EXPECT_FALSE(w.active("Cam1"));
  EXPECT_TRUE(w.active("DriveCamera"));
  EXPECT_EQ(w.panelX(), LevelManager::kPanelClosedX);
  EXPECT_FLOAT_EQ(w.must("HUD/ArmPanel").localPosition().y, LevelManager::kPanelY);
  EXPECT_TRUE(w.driveCanvasOn());
  EXPECT_FALSE(w.lm().controlsActive());
  // PanelToggle shows that a plain close with isnotInRange set leaves the button usable, so a step
  // has to do more than close the panel: it also ends with the flag cleared and the button
  // disabled.
  EXPECT_FALSE(w.excavatorButton().interactable);
  EXPECT_FALSE(w.gm().isnotInRange);
  EXPECT_FALSE(w.gm().isEnableExacavatorControls);
  EXPECT_FALSE(w.gm().GameStatus.has_value());
  EXPECT_TRUE(w.errors.empty());
}

// One message both opens and closes the panel. On closing, isnotInRange decides about the button:
// true, which here means still in the dig zone, keeps it usable, and false disables it.
TEST(LevelProgress, PanelToggle) {
  World w;
  w.load(2);
  w.excavatorButton().interactable = true;
  w.send("exacavatorControls");
  EXPECT_EQ(w.panelX(), LevelManager::kPanelOpenX);
  EXPECT_TRUE(w.driveCanvasOn()) << "the driving buttons stay in use beside the panel";
  EXPECT_TRUE(w.gm().isEnableExacavatorControls);

  // Closing while something stays in the dig zone keeps the button usable.
  w.gm().isnotInRange = true;
  w.send("exacavatorControls");
  EXPECT_EQ(w.panelX(), LevelManager::kPanelClosedX);
  EXPECT_TRUE(w.driveCanvasOn());
  EXPECT_FALSE(w.gm().isEnableExacavatorControls);
  EXPECT_TRUE(w.excavatorButton().interactable);

  w.send("exacavatorControls");
  w.gm().isnotInRange = false;
  w.send("exacavatorControls");
  EXPECT_FALSE(w.excavatorButton().interactable);
}

// Objectives counts 2, 1, 0. The first report moves on to destination 1 and its prompt; the second
// reaches zero and wins. A win skips the advance, so destination 1 stays active and the label
// keeps its text.
TEST(LevelProgress, LastStepWinsAndLeavesTheDestination) {
  World w;
  w.load(1);
  w.send("levelChecking");
  w.send("levelChecking");
  EXPECT_EQ(w.lm().Objectives, 0);
  EXPECT_EQ(w.gm().GameStatus, "win");
  EXPECT_TRUE(w.active(w.dest(1, 1)));
  EXPECT_EQ(w.alert(), "Go to Destination to drop Sand");
  EXPECT_EQ(w.circleScale(), 0.0f);
  EXPECT_EQ(w.fx().oneShots, std::vector<std::string>{"level_complete"});
  EXPECT_FALSE(w.active("Background_SFX"));
}

TEST(LevelProgress, SingleObjectiveIsWonByTheFirstReport) {
  World w;
  w.load(4, [](LevelManager& lm) { lm.Levels[3].Objective = 1; });
  w.send("destinationActivated");
  EXPECT_EQ(w.gm().GameStatus, "win");
  EXPECT_TRUE(w.active(w.dest(4, 0)));
  EXPECT_FALSE(w.active(w.dest(4, 1)));
  EXPECT_EQ(w.alert(), "Go to Destination Point & Pick Bricks");
}

// Levels 1 and 2 have two objectives and are over at the second report. Levels 3 to 8 have three
// or five, so steps remain for the truck to drive.
TEST(LevelProgress, TruckTakesOverOnlyInTruckLevels) {
  for (int level : {1, 2, 3, 4, 5, 6, 7, 8}) {
    SCOPED_TRACE(level);
    World w;
    w.load(level);
    w.send("destinationActivated");  // picked
    w.gm().donewithDroping = true;   // tipped into the truck (or anywhere, in 1 and 2)
    w.send("destinationActivated");
    if (level <= 2) {  // the second report won the level; nobody takes over
      EXPECT_EQ(w.gm().GameStatus, "win");
      EXPECT_TRUE(w.active("Crane"));
      continue;
    }
    EXPECT_FALSE(w.active("Crane"));
    EXPECT_FALSE(w.active("DriveCamera"));
    EXPECT_EQ(w.alert(), "Move Truck to Destination Point");
    eng::GameObject* target = w.must("MiniMap").getComponent<eng::MiniMap>()->followTarget();
    EXPECT_EQ(target, w.at("Level-" + std::to_string(level) + "/Truck"));
    EXPECT_TRUE(w.active(w.dest(level, 2)));
    EXPECT_TRUE(w.gm().donewithDroping);  // cleared only by the reset, a level start or the menu
    EXPECT_TRUE(w.errors.empty());
  }
}

// In the loop above, level 1 was already won when the excavator was checked. Here the flag is set
// before the first report and one objective is left, so the excavator stays because of the level
// and not because of a win.
TEST(LevelProgress, DroppingInLevelOneNeverHandsOver) {
  World w;
  w.load(1);
  w.gm().donewithDroping = true;
  w.send("destinationActivated");
  EXPECT_TRUE(w.active("Crane"));
  EXPECT_EQ(w.alert(), "Go to Destination to drop Sand");
}

// Level 5 up to the truck's first delivery.
void playFirstHalf(World& w, int level) {
  w.load(level);
  w.send("destinationActivated");
  w.gm().donewithDroping = true;
  w.send("destinationActivated");
  w.gm().SecondPart = true;  // the truck delivery trigger sets it before sending the reset
  // Moves the excavator, a slider and the load's renderer off their reset values; otherwise the
  // checks after the reset could pass without it doing anything.
  w.must("Crane").setPosition({40, 0, 40});
  w.must("HUD/ArmPanel/SliderToolTop").getComponent<eng::Slider>()->setValue(80);
  w.must("Crane/level1Mat").getComponent<eng::MeshRenderer>()->setEnabled(true);
}

TEST(LevelProgress, SecondPartResetBringsTheExcavatorBack) {
  World w;
  playFirstHalf(w, 5);
  eng::GameObject& crane = w.must("Crane");
  // This 45 degree turn has to survive the reset, which returns the position to the spawn point
  // but keeps the heading.
  crane.setRotation(eng::eulerToQuat({0, 45, 0}));
  const eng::Quat rotationBefore = crane.rotation();

  w.send("resetAllValues");

  EXPECT_TRUE(crane.activeInHierarchy());
  EXPECT_TRUE(w.active("DriveCamera"));
  EXPECT_NEAR(glm::distance(crane.position(), w.must("Level-5/SpawnPoint").position()), 0.0f, 1e-4f);
  EXPECT_NEAR(std::abs(glm::dot(crane.rotation(), rotationBefore)), 1.0f, 1e-6f);
  EXPECT_EQ(w.slider("SliderToolBase"), 7);
  EXPECT_EQ(w.slider("SliderToolTop"), -4);
  EXPECT_EQ(w.slider("SliderToolMiddle"), 25);
  EXPECT_FALSE(w.active("SandSet"));
  EXPECT_TRUE(w.active("BrickSet"));
  EXPECT_FALSE(w.must("Crane/level1Mat").getComponent<eng::MeshRenderer>()->enabled());
  EXPECT_EQ(w.must("MiniMap").getComponent<eng::MiniMap>()->followTarget(), &crane);
  EXPECT_FALSE(w.gm().donewithDroping);
  // The reset counts as a step too: 5 objectives less two reports leave 3, and the reset makes
  // that 2 while the destination goes from 2 to 3.
  EXPECT_EQ(w.lm().Objectives, 2);
  EXPECT_TRUE(w.active(w.dest(5, 3)));
  EXPECT_EQ(w.alert(), "Go to Destination to Pick Bricks");
  EXPECT_TRUE(w.logged("destination count before level checking2"));

  EXPECT_TRUE(w.gm().SecondPart);
  // SecondPart is cleared with a delay, between 0.55 and 0.65 seconds after the reset, so code
  // running in that gap still sees it set.
  w.seconds(0.55);
  EXPECT_TRUE(w.gm().SecondPart);
  w.seconds(0.1);
  EXPECT_FALSE(w.gm().SecondPart);

  // The brick half: pick, then tip into the truck wins.
  w.send("destinationActivated");
  EXPECT_EQ(w.lm().lastPromptIndex(), 4);
  w.gm().donewithDroping = true;
  w.send("destinationActivated");
  EXPECT_EQ(w.gm().GameStatus, "win");
  EXPECT_TRUE(w.errors.empty());
}

// In the test above the flag was gone by 0.65 seconds. Here the loss arrives first and SecondPart
// is still set after a full second, so the outcome has to drop the waiting call.
TEST(LevelProgress, TheOutcomeCancelsAPendingDisable) {
  World w;
  playFirstHalf(w, 8);
  w.send("resetAllValues");
  w.gm().GameStatus = "Loose";
  w.send("OnLevelStatus");
  w.seconds(1);
  EXPECT_TRUE(w.active("HUD/LevelFailed"));
  EXPECT_TRUE(w.gm().SecondPart);
}

}  // namespace
