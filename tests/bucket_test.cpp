#include "shipped_levels.h"
#include "excavator_fixture.h"
#include "game/excavator/bricksController.h"
#include "game/excavator/hookController.h"

namespace testing_excavator {
namespace {

using eng::Engine;

class Bucket : public World {
 protected:
  Bucket() {
    auto& b = e.createObject("Bucket");
    hook = b.addComponent<game::hookController>();
    bricks = b.addComponent<game::bricksController>();
    load = &e.createObject("BricksLoad");
    load->setActive(false);
    bricks->bricks = load;
    bucket = &b;
  }
  // One physics step with the bucket touching `other`.
  void touch(eng::GameObject& other) { e.sendTrigger(*bucket, other, Engine::TriggerPhase::Stay); }
  void level(int n) { shipped::play(n); }

  eng::GameObject* bucket;
  eng::GameObject* load;
  // Added before the bricks component; the hand-over test relies on this one handling a contact
  // first.
  game::hookController* hook;
  game::bricksController* bricks;
};

// Picking needs a value below 20 and dropping one above 60, with both limits excluded: 19.9 picks
// and 20 does not, 60 does nothing and 60.1 drops.
TEST_F(Bucket, TopSliderThresholdsAreStrict) {
  struct Case {
    const char* tag;
    float topValue;
    bool counts;
  } cases[] = {
      {"sand", 19.9f, true}, {"sand", 20, false}, {"sand", 45, false},
      {"bounds", 60, false}, {"bounds", 60.1f, true}, {"bounds", 20, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " at " + std::to_string(c.topValue));
    director->got.clear();
    // These flags latch once a pick or drop has counted, so without the reset an earlier case
    // could silence a later one.
    hook->once = hook->destCheck = false;
    level(1);
    auto& other = tagged("Other", c.tag);
    top->setValue(c.topValue);
    touch(other);
    EXPECT_EQ(director->count("destinationActivated"), c.counts ? 1 : 0);
    e.destroyImmediate(other);
  }
}

TEST_F(Bucket, SandPickSnapsTheArmShowsTheLoadAndShrinksThePile) {
  level(3);
  auto& lvl = e.createObject("Level-3");
  auto& pileObj = e.createObject("SandPile", &lvl);
  pileObj.setTag("sand");
  e.createObject("Other", &lvl);
  // All three values differ from the 7, -4 and 25 checked below, so the checks fail unless the
  // pick itself moves the sliders.
  top->setValue(5), middle->setValue(44), base->setValue(-90);
  touch(pileObj);
  EXPECT_TRUE(hook->once);
  EXPECT_FLOAT_EQ(base->value(), 7);
  EXPECT_FLOAT_EQ(top->value(), -4);
  EXPECT_FLOAT_EQ(middle->value(), 25);
  EXPECT_TRUE(sandMat->enabled());
  EXPECT_EQ(pileObj.localScale(), eng::Vec3(0.4f));
  EXPECT_EQ(sound->plays, 1);
  EXPECT_EQ(director->got, std::vector<std::string>{"destinationActivated"});
  // The fade starts inside the pick.
  frames(1);
  EXPECT_GT(fade->opacity(), 0.0f);
}

TEST_F(Bucket, OnePickPerAttempt) {
  level(1);
  auto& pileObj = tagged("SandPile", "sand");
  top->setValue(0);
  touch(pileObj);
  // Back under 20, so the slider would allow another pick and only the latch can refuse it.
  top->setValue(0);
  touch(pileObj);
  touch(pileObj);
  EXPECT_EQ(director->count("destinationActivated"), 1);
  EXPECT_EQ(sound->plays, 1);
}

// Every level whose load is sand shows it in the bucket and takes it off the pile scooped,
// whatever its number; another level's pile is left alone.
TEST_F(Bucket, EverySandLevelShowsTheLoadAndShrinksThePileScooped) {
  for (int n : {1, 3, 5, 6, 8}) {
    SCOPED_TRACE("level " + std::to_string(n));
    hook->once = hook->destCheck = false;
    sandMat->setEnabled(false);
    level(n);
    auto& lvl = e.createObject("Level-" + std::to_string(n));
    auto& pileObj = e.createObject("SandPile", &lvl);
    pileObj.setTag("sand");
    auto& lvl9 = e.createObject("Level-9");  // present but not this level's
    auto& other = e.createObject("SandPile", &lvl9);
    top->setValue(0);
    touch(pileObj);
    EXPECT_TRUE(sandMat->enabled());
    EXPECT_EQ(pileObj.localScale(), eng::Vec3(0.4f));
    EXPECT_EQ(other.localScale(), eng::Vec3(1.0f));
    e.destroyImmediate(lvl), e.destroyImmediate(lvl9);
  }
}

TEST_F(Bucket, LevelOneDropOverBoundsCountsWithoutALoad) {
  level(1);
  auto& drop = tagged("DropArea", "bounds");
  // Shown by hand, as no pick runs here; the drop has to hide it.
  sandMat->setEnabled(true);
  top->setValue(80);
  touch(drop);
  touch(drop);
  EXPECT_EQ(director->count("destinationActivated"), 1);
  EXPECT_TRUE(hook->destCheck);
  // Still false: the level 1 drop neither needs nor records a pick.
  EXPECT_FALSE(hook->once);
  EXPECT_FALSE(sandMat->enabled());
  // Bounds count for sand only in level 1.
  director->got.clear();
  // With the latch cleared, the level number is the only thing left to refuse the next touch.
  hook->destCheck = false;
  level(3);
  touch(drop);
  EXPECT_EQ(director->count("destinationActivated"), 0);
}

TEST_F(Bucket, TruckDropMarksTheHandOverAndKeepsTheLoadShown) {
  level(3);
  auto& pileObj = tagged("SandPile", "sand");
  auto& bed = tagged("LoadingArea", "TruckLoadingArea");
  top->setValue(0);
  touch(pileObj);
  top->setValue(75);
  touch(bed);
  touch(bed);
  EXPECT_TRUE(gm().donewithDroping);
  EXPECT_TRUE(sandMat->enabled());
  // One for the pick and one for the drop; the second touch of the bed adds nothing.
  EXPECT_EQ(director->count("destinationActivated"), 2);
  EXPECT_EQ(director->count("OnLevelStatus"), 0);
}

// In the two-part levels both components have a live truck rule and the drop rules
// need no load: only the hand-over, which takes the excavator out of the scene
// inside the first component's callback, keeps the bricks rule from counting too.
TEST_F(Bucket, HandOverStopsTheSecondComponentFromCountingTheSameTip) {
  level(5);
  director->hideOnHandOver = bucket;
  auto& bed = tagged("LoadingArea", "TruckLoadingArea");
  top->setValue(75);
  touch(bed);
  EXPECT_EQ(director->count("destinationActivated"), 1);
  // The first component latches its drop, while the second never gets to set its own flag.
  EXPECT_TRUE(hook->destCheck);
  EXPECT_FALSE(bricks->destCheck);
}

TEST_F(Bucket, WrongTipInATruckLevelLosesOnEveryStep) {
  level(3);
  auto& pileObj = tagged("SandPile", "sand");
  auto& bed = tagged("LoadingArea", "TruckLoadingArea");
  top->setValue(0);
  touch(pileObj);
  top->setValue(70);
  touch(bed);  // the drop counts...
  touch(pileObj);  // ...but the bucket also tips over the pile
  touch(pileObj);
  // Two touches of the pile give two losses: unlike picks and drops, a wrong tip has no latch.
  EXPECT_EQ(director->count("OnLevelStatus"), 2);
  EXPECT_EQ(director->statusAt.back(), "Loose");
  EXPECT_FALSE(sandMat->enabled());
}

// Level 3 does lose once sand has been picked, as the test above shows, so there it is only the
// missing load that prevents the loss.
TEST_F(Bucket, NoWrongTipWithoutALoadOrOutsideTruckLevels) {
  auto& pileObj = tagged("SandPile", "sand");
  top->setValue(70);
  for (int lvl : {1, 2, 3, 4}) {
    level(lvl);
    touch(pileObj);
  }
  EXPECT_EQ(director->count("OnLevelStatus"), 0);
}

TEST_F(Bucket, BricksPickHidesTheStandingBricksAndShowsTheLoad) {
  level(2);
  auto& pileObj = tagged("BrickPile", "bricks");
  auto& bar1 = tagged("Bar1", "brickBar");
  auto& bar2 = tagged("Bar2", "brickBar");
  top->setValue(10);
  touch(pileObj);
  EXPECT_TRUE(load->activeSelf());
  EXPECT_FALSE(bar1.activeSelf());
  EXPECT_FALSE(bar2.activeSelf());
  EXPECT_FLOAT_EQ(top->value(), -4);
  EXPECT_EQ(director->count("destinationActivated"), 1);
  // The bricks sequence waits 0.1 s before it fades in.
  EXPECT_EQ(fade->opacity(), 0.0f);
  auto& drop = tagged("DropArea", "bounds");
  top->setValue(61);
  touch(drop);
  // A drop over bounds hides the bricks at once, whereas the sand stays shown after a truck drop.
  EXPECT_FALSE(load->activeSelf());
  EXPECT_EQ(director->count("destinationActivated"), 2);
}

TEST_F(Bucket, BricksWrongTipLosesThroughBothComponentsInTwoPartLevels) {
  level(8);
  auto& sandPile = tagged("SandPile", "sand");
  auto& brickPile = tagged("BrickPile", "bricks");
  top->setValue(0);
  touch(sandPile);
  top->setValue(0);
  touch(brickPile);
  top->setValue(65);
  touch(brickPile);
  // Both losses come from the single touch at 65, one from each component.
  EXPECT_EQ(director->count("OnLevelStatus"), 2);
  EXPECT_FALSE(load->activeSelf());
}

}  // namespace
}  // namespace testing_excavator

namespace testing_excavator {
namespace {

TEST_F(Bucket, FadeRunsInThenOutAndNeverStaysDarkWhenTheBucketGoes) {
  level(1);
  auto& pileObj = tagged("SandPile", "sand");
  top->setValue(0);
  touch(pileObj);
  frames(30);  // 0.5 s: faded in
  EXPECT_EQ(fade->opacity(), 1.0f);
  frames(90);  // past 0.9 s + 0.8 s
  EXPECT_EQ(fade->opacity(), 0.0f);

  // Again, but the excavator leaves the scene while the screen is dark.
  auto& b2 = e.createObject("Bucket2");
  auto* hook2 = b2.addComponent<game::hookController>();
  // Sent directly because touch() always uses the fixture's bucket. The slider still stands at -4
  // from the first pick, and the new component has its own unset latch, so the same pile can be
  // picked again.
  e.sendTrigger(b2, pileObj, eng::Engine::TriggerPhase::Stay);
  ASSERT_TRUE(hook2->once);
  frames(30);
  EXPECT_EQ(fade->opacity(), 1.0f);
  b2.setActive(false);
  frames(60);
  // Checked 1.5 s after the pick, sooner than the 1.7 s allowed for above, and with the object
  // that began the fade inactive.
  EXPECT_EQ(fade->opacity(), 0.0f);
}

}  // namespace
}  // namespace testing_excavator
