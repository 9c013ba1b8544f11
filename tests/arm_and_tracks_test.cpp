#include "excavator_fixture.h"
#include "game/excavator/TexturePan.h"
#include "game/excavator/craneControls.h"
#include "game/excavator/spining.h"
#include "platform/scene_file.h"

namespace testing_excavator {
namespace {

class Arm : public World {
 protected:
  Arm() {
    std::vector<eng::LoadError> errors;
    crane = eng::instantiatePrefab(e, "excavator", nullptr, errors);
    for (auto& err : errors) ADD_FAILURE() << err.text();
    e.createObject("CraneControls").addComponent<game::craneControls>();
    frames(1);
  }
  eng::Vec3 bucketAt(float c, float b, float a) {
    base->setValue(c), middle->setValue(b), top->setValue(a);
    frames(1);
    return e.find("Bucket")->position();
  }
  eng::GameObject* crane = nullptr;
};

TEST_F(Arm, SlidersSwingRaiseAndTipTheBucket) {
  ASSERT_NE(crane, nullptr);
  // The base swings about the body's up axis, to the right for positive values.
  const eng::Vec3 ahead = bucketAt(0, 10, 0), right = bucketAt(90, 10, 0), left = bucketAt(-90, 10, 0);
  EXPECT_GT(ahead.z, 4.5f);
  EXPECT_NEAR(ahead.x, 0.55f, 0.05f);
  EXPECT_GT(right.x, 4.0f);
  EXPECT_LT(left.x, -3.0f);
  EXPECT_NEAR(ahead.y, right.y, 0.01f);  // a swing keeps the height
  // The middle slider raises the boom: low values bring the bucket down to the ground.
  float last = -1e9f;
  for (float b = 0; b <= 50; b += 5) {
    const float y = bucketAt(0, b, 0).y;
    EXPECT_GT(y, last) << b;
    last = y;
  }
  EXPECT_LT(bucketAt(0, 0, 0).y, 0.5f);
  EXPECT_GT(bucketAt(0, 50, 0).y, 3.0f);
  // The carrying pose holds the bucket clear of the ground, ahead of the cab.
  const eng::Vec3 carry = bucketAt(7, 25, -4);
  EXPECT_GT(carry.y, 1.8f);
  // The top slider tips the bucket forward: its up axis leans ahead as the value rises.
  bucketAt(0, 30, -4);
  const float curled = e.find("Bucket")->up().z;
  bucketAt(0, 30, 80);
  const float tipped = e.find("Bucket")->up().z;
  EXPECT_GT(tipped, curled + 0.4f);
}

// The swing turns the whole upper structure on the undercarriage: cab, house,
// counterweight and boom go round the swing centre together; the tracks stay.
TEST_F(Arm, SwingTurnsTheHouseOnTheTracks) {
  const char* upper[] = {"Cab", "CabGlassFront", "Counterweight", "EngineHood", "Boom", "Bucket"};
  const char* lower[] = {"TrackLeft", "TrackRight", "IdlerLeft", "SprocketRight", "CarBody"};
  auto where = [&](const char* n) { return e.find(n)->position(); };
  bucketAt(0, 25, 0);
  const eng::Vec3 pivot = e.find("ToolBase")->position();
  std::vector<eng::Vec3> upper0, lower0;
  for (const char* n : upper) upper0.push_back(where(n));
  for (const char* n : lower) lower0.push_back(where(n));
  for (float c : {90.f, -45.f, 180.f}) {
    SCOPED_TRACE(c);
    bucketAt(c, 25, 0);
    // A positive swing turns to the right: about +Y in this left-handed world.
    const eng::Quat turn = eng::eulerToQuat({0, c, 0});
    for (size_t i = 0; i < std::size(upper); ++i) {
      const eng::Vec3 want = pivot + turn * (upper0[i] - pivot);
      EXPECT_LT(glm::length(where(upper[i]) - want), 0.01f) << upper[i];
    }
    for (size_t i = 0; i < std::size(lower); ++i) EXPECT_LT(glm::length(where(lower[i]) - lower0[i]), 1e-4f) << lower[i];
  }
  // The cab turned away from the boom's side when the boom swung round behind.
  bucketAt(180, 25, 0);
  EXPECT_LT(where("Cab").z, e.find("Crane")->position().z);
}

// The rams stay pinned at both ends through every pose, so they stretch as the joints open.
TEST_F(Arm, RamsReachTheirPinsAndStretchWithTheJoints) {
  struct {
    const char* ram;
    const char* pin;
    float b, a;
  } poses[] = {{"BoomRam", "BoomRamEnd", 0, 0}, {"BoomRam", "BoomRamEnd", 50, 0},
               {"BucketRam", "BucketLink", 25, -10}, {"BucketRam", "BucketLink", 25, 90}};
  float length[4];
  for (size_t i = 0; i < std::size(poses); ++i) {
    SCOPED_TRACE(poses[i].ram);
    bucketAt(20, poses[i].b, poses[i].a);
    eng::GameObject* ram = e.find(poses[i].ram);
    eng::GameObject* rod = ram->child(1);
    // The rod's far end: half its length along the ram beyond its centre.
    const eng::Vec3 tip = rod->position() + ram->forward() * (rod->localScale().y / 2);
    EXPECT_LT(glm::length(tip - e.find(poses[i].pin)->position()), 0.02f);
    length[i] = glm::length(tip - ram->position());
  }
  EXPECT_GT(std::abs(length[1] - length[0]), 0.3f) << "the boom ram follows the boom";
  EXPECT_GT(std::abs(length[3] - length[2]), 0.2f) << "the bucket ram follows the bucket";
}

TEST_F(Arm, ReachAtGroundHeightMatchesTheWorkSpots) {
  // The shipped level files put each target 5.8 m ahead of its work spot.
  float best = 1e9f, reach = 0;
  for (float b = 0; b <= 30; b += 0.5f) {
    const eng::Vec3 p = bucketAt(0, b, 0);
    if (std::abs(p.y - 0.8f) < best) best = std::abs(p.y - 0.8f), reach = p.z;
  }
  EXPECT_NEAR(reach, 5.8f, 0.6f);
}

TEST_F(Arm, JointsAreClampedToTheirRanges) {
  struct {
    const char* slider;
    float value;
    const char* joint;
    eng::Vec3 euler;
  } cases[] = {
      {"SliderToolTop", -20, "tooltop", {0, 0, -10}},
      {"SliderToolTop", 120, "tooltop", {0, 0, 90}},
      {"SliderToolMiddle", -5, "toolMiddle", {270, 180, 0}},
      {"SliderToolMiddle", 60, "toolMiddle", {270, 180, 50}},
      {"SliderToolBase", 300, "ToolBase", {270, 0, 200}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(std::string(c.slider) + " " + std::to_string(c.value));
    auto* s = e.find(c.slider)->getComponent<eng::Slider>();
    s->minValue = -400, s->maxValue = 400;
    s->setValue(c.value);
    frames(1);
    const eng::Quat want = eng::eulerToQuat(c.euler);
    EXPECT_GT(std::abs(glm::dot(e.find(c.joint)->localRotation(), want)), 0.9999f);
  }
}

TEST_F(Arm, MovingFlagFollowsTheDrivenVehiclesSpeed) {
  auto* body = crane->getComponent<eng::Rigidbody>();
  struct {
    eng::Vec3 v;
    bool moving;
  } cases[] = {{{0.3f, 0, 0}, false}, {{0, 0, 0.31f}, true}, {{0, 0, 0}, false}, {{0.2f, 0, 0.25f}, true}};
  // Read straight after the write: a frame would let the idle vehicle brake itself.
  auto* arm = e.find("CraneControls")->getComponent<game::craneControls>();
  for (auto& c : cases) {
    body->setVelocity(c.v);
    arm->update();
    EXPECT_EQ(gm().startWheelSpining, c.moving) << c.v.x << " " << c.v.z;
  }
}

TEST_F(Arm, TracksScrollWithTheClockAndTheGear) {
  auto* track = e.find("TrackLeft")->getComponent<eng::MeshRenderer>();
  auto* body = crane->getComponent<eng::Rigidbody>();
  frames(30);
  EXPECT_EQ(track->material.offset, eng::Vec2(0, 0));
  body->setVelocity({0, 0, 2});
  frames(2);  // the moving flag may reach the tracks one frame late
  const float t = static_cast<float>(e.time.time());
  EXPECT_NEAR(track->material.offset.y, -0.3f * t, 1e-5f);  // forward scrolls negatively
  // The gear hook of the vehicle package sets the direction.
  crane->getComponent<eng::VehicleController>()->setReverse(true);
  EXPECT_TRUE(gm().wheelSpiningDirecton);
  frames(1);
  EXPECT_NEAR(track->material.offset.y, 0.3f * static_cast<float>(e.time.time()), 1e-5f);
  // Frozen time: no scroll even though the flag is set.
  e.setTimeScale(0);
  const eng::Vec2 held = track->material.offset;
  frames(20);
  EXPECT_EQ(track->material.offset, held);
  e.setTimeScale(1);
  // Stopped: the texture keeps its last offset.
  body->setVelocity({0, 0, 0});
  frames(2);
  const eng::Vec2 stopped = track->material.offset;
  frames(5);
  EXPECT_EQ(track->material.offset, stopped);
  crane->getComponent<eng::VehicleController>()->setReverse(false);
  EXPECT_FALSE(gm().wheelSpiningDirecton);
}

TEST_F(Arm, ScenerySurfacesPanAlways) {
  auto& water = e.createObject("Water");
  auto* r = water.addComponent<eng::MeshRenderer>();
  water.addComponent<game::TexturePan>()->scrollSpeed = 0.5f;
  frames(10);
  EXPECT_NEAR(r->material.mainTextureOffset().y, 0.5f * static_cast<float>(e.time.time()), 1e-5f);
}

}  // namespace
}  // namespace testing_excavator
