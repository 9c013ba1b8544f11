// Level start, destination prompts and dig-zone prompts of the level director.
#include "level_world.h"

using leveltest::World;

namespace {

struct StartCase {
  int level;
  const char* prompt;
  bool sandSet, brickSet;
  bool timed;
  int objectives;
  const char* timerAfterFirstTick;  // null: not a timed level
};

// Levels 6 to 8 are timed. 02:59 is three minutes with one second gone: the first tick has run by
// the time load returns.
const StartCase kStarts[] = {
    {1, "Go to Destination Point & Pick Sand", true, false, false, 2, nullptr},
    {2, "Go to Destination Point & Pick Bricks", false, true, false, 2, nullptr},
    {3, "Go to Destination Point & Pick Sand", true, false, false, 3, nullptr},
    {4, "Go to Destination Point & Pick Bricks", false, true, false, 3, nullptr},
    {5, "Go to Destination Point & Pick Sand", true, false, false, 5, nullptr},
    {6, "Go to Destination Point & Pick Sand", true, false, true, 3, "02:59"},
    {7, "Go to Destination Point & Pick Bricks", false, true, true, 3, "02:29"},
    {8, "Go to Destination Point & Pick Sand", true, false, true, 5, "03:59"},
};

TEST(LevelStart, BuildsTheLevelTheGameStateNames) {
  for (const StartCase& c : kStarts) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    World w;
    // Leftovers of an earlier level must not leak into this one.
    auto& gm = w.gm();
    // These values differ from what the start must leave behind, such as controlNumber 2 against 1
    // and time scale 0 against 1, so a skipped reset shows up. gm is taken before load and read
    // after it, which relies on load keeping the same object.
    gm.controlNumber = 2;
    gm.donewithDroping = gm.isEnableExacavatorControls = gm.isnotInRange = gm.SecondPart = true;
    gm.GameStatus = "Loose";
    w.e->setTimeScale(0);
    w.load(c.level);

    EXPECT_EQ(gm.controlNumber, 1);
    EXPECT_FALSE(gm.donewithDroping || gm.isEnableExacavatorControls || gm.isnotInRange || gm.SecondPart);
    EXPECT_FALSE(gm.GameStatus.has_value());
    EXPECT_EQ(w.lm().current(), c.level);
    EXPECT_FALSE(w.lm().faulted());

    const std::string lvl = "Level-" + std::to_string(c.level);
    eng::GameObject& spawn = w.must(lvl + "/SpawnPoint");
    eng::GameObject& crane = w.must("Crane");
    EXPECT_NEAR(glm::distance(crane.position(), spawn.position()), 0.0f, 1e-4f);
    // A quaternion and its negative are the same turn, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(crane.rotation(), spawn.rotation())), 1.0f, 1e-5f);

    for (int n = 1; n <= 8; ++n) EXPECT_EQ(w.active("Level-" + std::to_string(n)), n == c.level) << n;
    EXPECT_TRUE(w.active(w.dest(c.level, 0)));
    EXPECT_FALSE(w.active(w.dest(c.level, 1)));
    EXPECT_EQ(w.alert(), c.prompt);
    EXPECT_EQ(w.lm().lastPromptIndex(), 0);
    EXPECT_EQ(w.active("SandSet"), c.sandSet);
    EXPECT_EQ(w.active("BrickSet"), c.brickSet);
    EXPECT_EQ(w.lm().Objectives, c.objectives);

    EXPECT_EQ(w.lm().timerEnabled(), c.timed);
    EXPECT_EQ(w.active("HUD/Timer"), c.timed);
    EXPECT_EQ(w.lm().isInvoking("GameTimer"), c.timed);
    if (c.timed) {
      EXPECT_EQ(w.timerText().text(), c.timerAfterFirstTick);
    }

    EXPECT_EQ(w.timeScale(), 1.0f);
    EXPECT_FALSE(w.active("HUD/Instruction_Panel"));
    EXPECT_EQ(w.circleScale(), 1.0f);
    EXPECT_EQ(w.lm().crane(), &crane);
    EXPECT_EQ(w.lm().driveCamera(), w.at("DriveCamera"));
    EXPECT_EQ(w.lm().StartLevel, 1);
    EXPECT_TRUE(w.logged("Current" + std::to_string(c.level)));
    EXPECT_TRUE(w.logged("objectives total" + std::to_string(c.objectives)));
    // The streamed front() is evaluated only when the expectation fails, and errors then has an
    // entry, so it is not called on an empty list.
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
  }
}

TEST(LevelStart, OpensOnTheRecordsCameraView) {
  // 0 keeps the scene's view; n is the camera button's n-th view (cameras entry n - 1).
  const struct {
    int startCamera;
    bool active[3];
  } cases[] = {{0, {false, false, true}}, {1, {true, false, false}}, {2, {false, true, false}}, {3, {false, false, true}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.startCamera);
    World w;
    w.load(4, [&](game::LevelManager& lm) {
      lm.Levels[3].StartCamera = c.startCamera;
      // Lights the third camera alone, as the scene's own view. Rows 0 and 3 expect the same
      // camera for different reasons: 0 leaves this choice as it is, 3 selects it.
      for (int k = 0; k < 3; ++k) lm.cameras[static_cast<size_t>(k)]->setActive(k == 2);
    });
    for (int k = 0; k < 3; ++k) EXPECT_EQ(w.lm().cameras[static_cast<size_t>(k)]->activeSelf(), c.active[k]) << k;
    EXPECT_EQ(w.lm().driveCamera(), w.at("DriveCamera"));
    // The button goes on from there.
    w.send("cameraSwitch");
    // View n is entry n - 1, so the next view is entry n, wrapped by the modulo: 2 goes to entry 2
    // and 3 wraps to entry 0. A start value of 0 also goes to entry 0, the button's first view.
    EXPECT_EQ(w.lm().cameras[static_cast<size_t>(c.startCamera % 3)]->activeSelf(), true);
    EXPECT_TRUE(w.errors.empty()) << w.errors.front();
  }
}

// DestinationCount is the index the level opens at, so 1 skips the pick and starts at the drop.
// Level 3 otherwise has three objectives, which from entry 1 would run on to entry 3; two end at
// entry 2.
TEST(LevelStart, AuthoredDestinationCountPicksTheFirstDestination) {
  World w;
  w.load(3, [](game::LevelManager& lm) {
    lm.DestinationCount = 1;
    lm.Levels[2].Objective = 2;  // the chain then needs entries 1 and 2
  });
  EXPECT_TRUE(w.errors.empty()) << w.errors.front();
  EXPECT_FALSE(w.active(w.dest(3, 0)));
  EXPECT_TRUE(w.active(w.dest(3, 1)));
  EXPECT_EQ(w.alert(), "Go to Destination to drop Sand");
  EXPECT_EQ(w.lm().lastPromptIndex(), 1);
}

struct PromptCase {
  int level, index;
  const char* text;  // null: the label keeps its text
};

TEST(LevelPrompts, DestinationPromptByLevelAndIndex) {
  const PromptCase cases[] = {
      {1, 1, "Go to Destination to drop Sand"},        {6, 0, "Go to Destination Point & Pick Sand"},
      {7, 0, "Go to Destination Point & Pick Bricks"}, {4, 1, "Go to Destination to drop Bricks"},
      {5, 2, "Go to Destination Point & Pick Bricks"}, {8, 3, "Go to Destination to Pick Bricks"},
      {5, 4, "Go to Destination to drop Bricks"},      {2, 2, nullptr},
      {1, -1, nullptr},                                {3, 2, nullptr},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.index));
    World w;
    w.load(c.level);
    // The level start has already written a prompt, so a marker text is needed to tell a label
    // left alone from one written again.
    w.must("HUD/Alert").getComponent<eng::Text>()->setText("before");
    w.send("Notifications", eng::Arg::of(c.index));
    EXPECT_EQ(w.alert(), c.text ? c.text : "before");
    // The index is remembered even when it has no text for the level, -1 included.
    EXPECT_EQ(w.lm().lastPromptIndex(), c.index);
    EXPECT_TRUE(w.errors.empty());
  }
}

// The wording depends on the level as well as the index: index 1 is a plain drop in levels 1 and 2
// but a drop into the truck in 6 and 7. Index 3 of level 8 is still a pick.
TEST(LevelPrompts, DigZonePromptByLevelAndLastIndex) {
  const PromptCase cases[] = {
      {1, 0, "Use Excavator Controls to Pick Sand"},   {1, 1, "Use Excavator Controls to Drop Sand"},
      {2, 1, "Use Excavator Controls to Drop Bricks"}, {6, 1, "Use Excavator Controls to Drop Sand into Truck"},
      {7, 1, "Use Excavator Controls to Drop Bricks into Truck"},
      {8, 2, "Use Excavator Controls to Pick Bricks"}, {8, 3, "Use Excavator Controls to Pick Bricks"},
      {5, 4, "Use Excavator Controls to Drop Bricks into Truck"},
      {4, 2, nullptr},                                 {3, 5, nullptr},
      {1, -1, nullptr},
  };
  for (const PromptCase& c : cases) {
    SCOPED_TRACE(std::to_string(c.level) + "/" + std::to_string(c.index));
    World w;
    w.load(c.level);
    w.lm().Notifications(c.index);  // sets the index the dig-zone prompt reads
    // Has to come after Notifications, which can write its own prompt over the marker.
    w.must("HUD/Alert").getComponent<eng::Text>()->setText("before");
    w.send("alertForPickingSand");
    EXPECT_EQ(w.alert(), c.text ? c.text : "before");
  }
}

// Level start has left the last index at 0, so no Notifications call is needed first. The dig-zone
// prompt replaces the label's text but must not lose which destination is current, or the old
// prompt could not come back.
TEST(LevelPrompts, LeavingADigZoneRestoresTheDestinationPrompt) {
  World w;
  w.load(3);
  w.send("alertForPickingSand");
  EXPECT_EQ(w.alert(), "Use Excavator Controls to Pick Sand");
  w.send("callCurrentNotification");
  EXPECT_EQ(w.alert(), "Go to Destination Point & Pick Sand");
}

}  // namespace
