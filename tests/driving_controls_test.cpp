/*
 * Drives one game::keyboardControls component and checks what it leaves in the engine's DriveInput
 * record and which brake calls the bike's BrakeLog counts. A test calls the button methods, or
 * sets keys or acceleration, and then runs frames, because the controls turn held state into
 * values once per frame; releasing race or reverse also acts at once. The Driving fixture creates
 * the hub and the bike and runs one frame beforehand, so a test body starts with the controls
 * already linked to the record.
 */
#include "excavator_fixture.h"
#include "game/input/keyboardControls.h"

namespace testing_excavator {
namespace {

class Driving : public World {
 protected:
  Driving() {
    auto& hub = e.createObject("gameScenario");
    in = hub.addComponent<eng::DriveInput>();
    controls = hub.addComponent<game::keyboardControls>();
    bike = e.createObject("rigid_bike").addComponent<BrakeLog>();
    frames(1);  // start: the controls find the record
  }
  eng::DriveInput* in;
  game::keyboardControls* controls;
  BrakeLog* bike;
};

TEST_F(Driving, ThrottleAndReverseMapToTheKitsValues) {
  controls->raceButtonDown();
  frames(1);
  EXPECT_FLOAT_EQ(in->Vertical, 0.37167448f);
  EXPECT_EQ(bike->disables, 1);
  frames(2);
  EXPECT_EQ(bike->disables, 3);  // every frame, not only on change
  controls->reverseButtonDown();
  frames(1);
  EXPECT_FLOAT_EQ(in->Vertical, 0.958529f);
  EXPECT_EQ(bike->enables, 1);
  EXPECT_EQ(bike->disables, 3);
  // Race is still held here, yet letting go of reverse zeroes Vertical and sends one more disable
  // without a frame being run, which takes the count from 3 to 4.
  controls->reverseButtomup();
  EXPECT_EQ(in->Vertical, 0.0f);
  EXPECT_EQ(bike->disables, 4);
  controls->raceButtonup();
  EXPECT_EQ(in->Vertical, 0.0f);  // at once, before the next frame
}

TEST_F(Driving, ButtonSteeringRampsClampsAndSnapsBack) {
  controls->rightButtonDown();
  frames(3);
  EXPECT_NEAR(in->Horizontal, 0.3f, 1e-5f);
  frames(20);
  EXPECT_EQ(in->Horizontal, 1.0f);
  controls->leftButtonDown();  // both held: +0.1 clamps at 1, then -0.1
  frames(1);
  EXPECT_NEAR(in->Horizontal, 0.9f, 1e-5f);
  frames(1);
  EXPECT_NEAR(in->Horizontal, 0.9f, 1e-5f);
  controls->rightButtomup();
  controls->leftButtomup();
  frames(1);
  EXPECT_EQ(in->Horizontal, 0.0f);
}

TEST_F(Driving, TiltSteeringIgnoresTheButtons) {
  gm().controlNumber = 2;
  struct {
    float x, expect;
  } cases[] = {{0.2f, 0.6f}, {-0.5f, -1}, {0.4f, 1}, {0, 0}};
  // The expected value is three times the tilt, limited to -1..1: 0.2 gives 0.6, while -0.5 gives
  // -1.5 and is cut to -1.
  for (auto c : cases) {
    e.input.setAcceleration({c.x, 0, 0});
    controls->rightButtonDown();
    frames(1);
    EXPECT_NEAR(in->Horizontal, c.expect, 1e-5f) << c.x;
  }
}

TEST_F(Driving, ReverseReleaseBrakesForThreeTenthsOfGameTime) {
  controls->brakeButtonDown();
  controls->reverseButtonDown();
  frames(1);
  controls->reverseButtomup();
  frames(1);
  EXPECT_TRUE(in->rearBrakeOn);
  // Frozen game time holds the pulse.
  e.setTimeScale(0);
  frames(60);
  EXPECT_TRUE(in->rearBrakeOn);
  e.setTimeScale(1);
  // One frame ran before the freeze, so 17/60 = 0.28 s of game time have passed here and 20/60 =
  // 0.33 s after the next three frames, on either side of the 0.3 s limit.
  frames(16);  // 0.27 s
  EXPECT_TRUE(in->rearBrakeOn);
  frames(3);
  // Released although the brake button is still held.
  EXPECT_FALSE(in->rearBrakeOn);
  EXPECT_TRUE(controls->brake == false);
}

TEST_F(Driving, RestartKeysFollowHeldAndPressed) {
  e.input.setKey(eng::Key::R, true);
  e.input.setKey(eng::Key::RightShift, true);
  e.input.setKey(eng::Key::C, true);
  frames(1);
  EXPECT_TRUE(in->restartBike);
  EXPECT_TRUE(in->fullRestartBike);
  EXPECT_TRUE(in->reverse);
  frames(1);
  EXPECT_TRUE(in->restartBike);
  EXPECT_TRUE(in->fullRestartBike);
  EXPECT_FALSE(in->reverse);  // only the frame it went down
  e.input.setKey(eng::Key::R, false);
  frames(1);
  EXPECT_FALSE(in->restartBike);
}

TEST_F(Driving, NoBikeMeansTheBrakeCommandsAreSkipped) {
  e.destroyImmediate(bike->gameObject());
  int errors = 0;
  e.log.addListener([&](eng::LogKind k, std::string_view) { errors += k == eng::LogKind::Error; });
  controls->raceButtonDown();
  controls->reverseButtonDown();
  frames(2);
  controls->reverseButtomup();
  EXPECT_EQ(errors, 0);
  EXPECT_FLOAT_EQ(in->Vertical, 0.0f);
}

}  // namespace
}  // namespace testing_excavator
