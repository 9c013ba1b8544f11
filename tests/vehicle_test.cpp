// Vehicles driven through the drive input record, on a flat ground.
#include <cmath>

#include "physics_fixture.h"

using namespace eng;

namespace {

std::vector<bool> gGearLog;
void logGear(bool reversing) { gGearLog.push_back(reversing); }

// Heading in degrees, 0 along +Z, positive turning right (towards +X).
float headingOf(const GameObject& o) {
  const Vec3 f = o.forward();
  // With x as the first argument, a forward of (1, 0, 0) gives 90. The result wraps at 180
  // degrees, so comparing headings works only for turns that stay short of that.
  return glm::degrees(std::atan2(f.x, f.z));
}

class VehicleFixture : public physics_test::PhysicsFixture {
 protected:
  DriveInput* input = nullptr;
  void (*savedHook_)(bool) = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    gGearLog.clear();
    // Each SetUp needs a TearDown before the next one; otherwise logGear itself would be saved
    // here and the real hook lost.
    savedHook_ = VehicleController::onReverseChanged;  // the game's hook, put back afterwards
    VehicleController::onReverseChanged = &logGear;
    // The box is 1 m high, so its centre at -0.5 puts the surface at y = 0. Vehicles, also 1 m
    // high, then stand with their centre at 0.5.
    GameObject& g = object("ground", Vec3(0, -0.5f, 0));
    collider(g, ColliderShape::Box, Vec3(400, 1, 400));
    input = object("gameScenario", Vec3(0)).addComponent<DriveInput>();
    // The tests send brakeEnable and brakeDisable to this object by name, so the name must match.
    object("rigid_bike", Vec3(0)).addComponent<BrakeRelay>();
  }
  void TearDown() override {
    VehicleController::onReverseChanged = savedHook_;
    PhysicsFixture::TearDown();
  }
  VehicleController& vehicle(const char* name, DriveKind kind, Vec3 pos) {
    GameObject& v = object(name, pos);
    // 2 m wide, 1 m high and 4 m long: the distances expected in the fence and pushing tests come
    // from this length.
    collider(v, ColliderShape::Box, Vec3(2, 1, 4));
    body(v, 2000);
    auto* c = v.addComponent<VehicleController>();
    c->kind = kind;
    return *c;
  }
  static constexpr float kThrottle = 0.37167448f;  // what the throttle button writes
  static constexpr float kReverseThrottle = 0.958529f;
};

TEST_F(VehicleFixture, TrackedDrivesForwardTurnsOnTheSpotAndBacksUp) {
  VehicleController& v = vehicle("excavator", DriveKind::Tracked, Vec3(0, 0.5f, 0));
  GameObject& o = v.gameObject();
  Rigidbody& rb = *v.body();

  input->Vertical = kThrottle;
  steps(100);
  EXPECT_GT(o.position().z, 8.0f);
  EXPECT_NEAR(o.position().x, 0, 0.05f);
  EXPECT_NEAR(glm::length(rb.velocity()), v.topSpeed, 0.2f) << "speed is read from the body";

  // Let go: it rolls to a stop.
  input->Vertical = 0;
  steps(250);
  EXPECT_LT(glm::length(rb.velocity()), 0.05f);

  // Skid steer: turns in place.
  const Vec3 at = o.position();
  input->Horizontal = 1;
  steps(50);  // one second at 70 degrees per second
  // turnRate is in degrees per second, so after one second from heading 0 the heading should equal
  // its value.
  EXPECT_NEAR(headingOf(o), v.turnRate, 3.0f);
  EXPECT_LT(glm::length(o.position() - at), 0.2f);
  input->Horizontal = 0;

  // Reverse gear, as the driving controls change it.
  EXPECT_TRUE(gGearLog.empty());
  e->sendMessage("rigid_bike", "brakeEnable");
  e->sendMessage("rigid_bike", "brakeEnable");  // sent every frame while held
  EXPECT_TRUE(v.reversing());
  // Two messages, one entry: the hook runs when the gear changes, not for each message.
  EXPECT_EQ(gGearLog, std::vector<bool>{true});
  input->Vertical = kReverseThrottle;
  const Vec3 before = o.position();
  steps(50);
  const Vec3 moved = o.position() - before;
  // The dot product gives the signed distance along the heading. Vertical is positive here too, so
  // the gear, not the sign of the input, decides the direction.
  EXPECT_LT(glm::dot(moved, o.forward()), -1.0f) << "backs up";
  e->sendMessage("rigid_bike", "brakeDisable");
  EXPECT_EQ(gGearLog, (std::vector<bool>{true, false}));
  input->Vertical = kThrottle;
  steps(100);
  EXPECT_GT(glm::dot(rb.velocity(), o.forward()), 1.0f);
  EXPECT_NEAR(o.up().y, 1.0f, 1e-3f) << "never tips";
}

TEST_F(VehicleFixture, BrakeStopsFasterThanCoasting) {
  VehicleController& v = vehicle("truck", DriveKind::Wheeled, Vec3(0, 0.5f, 0));
  input->Vertical = kThrottle;
  steps(100);
  input->Vertical = 0;
  input->rearBrakeOn = true;
  // 40 steps are 0.8 s, just over that stopping time.
  steps(40);  // 12 m/s^2 stops 8 m/s in 0.67 s
  EXPECT_LT(glm::length(v.body()->velocity()), 0.05f);
}

TEST_F(VehicleFixture, WheeledSteersOnlyWhileRolling) {
  VehicleController& v = vehicle("truck", DriveKind::Wheeled, Vec3(0, 0.5f, 0));
  GameObject& o = v.gameObject();
  input->Horizontal = 1;
  steps(50);
  EXPECT_NEAR(headingOf(o), 0, 0.5f) << "steered wheels do not turn a standing truck";
  input->Vertical = kThrottle;
  steps(50);
  EXPECT_GT(headingOf(o), 20.0f);
  EXPECT_GT(o.position().x, 0.5f) << "curves to the right";
  input->Horizontal = -1;
  const float h = headingOf(o);
  steps(25);
  EXPECT_LT(headingOf(o), h);
}

TEST_F(VehicleFixture, OnlyTheFirstActiveVehicleIsDriven) {
  VehicleController& a = vehicle("excavator", DriveKind::Tracked, Vec3(0, 0.5f, 0));
  VehicleController& b = vehicle("truck", DriveKind::Wheeled, Vec3(10, 0.5f, 0));
  EXPECT_TRUE(a.isDriven());
  EXPECT_FALSE(b.isDriven());
  input->Vertical = kThrottle;
  steps(50);
  EXPECT_GT(a.gameObject().position().z, 2.0f);
  EXPECT_NEAR(b.gameObject().position().z, 0, 0.01f) << "the other holds still";
  // Handing over to the truck: the excavator is put away.
  a.gameObject().setActive(false);
  // Asked before any step, so the handover must show as soon as the first vehicle is inactive.
  EXPECT_TRUE(b.isDriven());
  steps(50);
  EXPECT_GT(b.gameObject().position().z, 2.0f);
}

TEST_F(VehicleFixture, ADrivenVehiclePushesAParkedOne) {
  VehicleController& a = vehicle("excavator", DriveKind::Tracked, Vec3(0, 0.5f, 0));
  VehicleController& b = vehicle("truck", DriveKind::Wheeled, Vec3(0, 0.5f, 12));
  steps(150);
  // Makes sure the push below starts against a sleeping body, so that contact has to wake it.
  EXPECT_EQ(world->awakeBodyCount(), 0u) << "held still, both vehicles sleep";
  input->Vertical = kThrottle;
  steps(200);
  EXPECT_GT(b.gameObject().position().z, 12.5f) << "woken and shoved";
  EXPECT_GT(a.gameObject().position().z, 6.0f);
  // Both are 4 m long, so touching end to end puts their centres 4 m apart; 0.1 m of overlap is
  // tolerated.
  EXPECT_LT(a.gameObject().position().z, b.gameObject().position().z - 3.9f) << "never through it";
}

TEST_F(VehicleFixture, FenceStopsTheVehicle) {
  VehicleController& v = vehicle("excavator", DriveKind::Tracked, Vec3(0, 0.5f, 0));
  GameObject& fence = object("fence", Vec3(0, 1, 10));
  collider(fence, ColliderShape::Box, Vec3(10, 2, 0.5f));
  input->Vertical = kThrottle;
  steps(200);
  const float z = v.gameObject().position().z;
  // The fence's near face is at 10 - 0.25 = 9.75 and the vehicle's front is 2 m ahead of its
  // centre, so the centre stops at 7.75, with 0.05 m of slack.
  EXPECT_LT(z, 10 - 0.25f - 2 + 0.05f);
  // The lower bound shows it reached the fence instead of stopping early.
  EXPECT_GT(z, 7.0f);
  EXPECT_NEAR(v.gameObject().up().y, 1.0f, 1e-3f);
}

TEST_F(VehicleFixture, RestartsPutTheVehicleBack) {
  VehicleController& v = vehicle("excavator", DriveKind::Tracked, Vec3(0, 0.5f, 0));
  GameObject& spawn = object("spawn", Vec3(20, 0.5f, 5));
  spawn.setLocalEulerAngles(Vec3(0, 90, 0));
  v.spawnPoint = ObjectRef(&spawn);
  GameObject& o = v.gameObject();
  steps(5);
  // Flipped on its roof, half turned.
  o.setRotation(glm::angleAxis(glm::radians(180.0f), Vec3(0, 0, 1)) * glm::angleAxis(glm::radians(30.0f), Vec3(0, 1, 0)));
  steps(1);
  input->restartBike = true;
  steps(1);
  EXPECT_NEAR(o.up().y, 1.0f, 1e-3f);
  steps(60);
  EXPECT_NEAR(o.position().y, 0.5f, 0.05f);
  // The plain restart rights the vehicle where it is: x stays near 0, although the spawn point is
  // at 20.
  EXPECT_NEAR(o.position().x, 0, 0.1f);
  input->restartBike = false;
  // Puts it in reverse first, so the last check proves that the full restart changed the gear.
  e->sendMessage("rigid_bike", "brakeEnable");
  input->fullRestartBike = true;
  steps(1);
  EXPECT_NEAR(o.position().x, 20, 0.05f);
  EXPECT_NEAR(o.position().z, 5, 0.05f);
  EXPECT_NEAR(headingOf(o), 90, 0.5f);
  EXPECT_FALSE(v.reversing()) << "a full restart starts in forward gear";
}

TEST_F(VehicleFixture, DigZoneStopsTheDrivenVehicle) {
  // What the dig zone does at entry: velocity zero on the driven vehicle's body.
  VehicleController& v = vehicle("excavator", DriveKind::Tracked, Vec3(0, 0.5f, 0));
  input->Vertical = kThrottle;
  steps(60);
  input->Vertical = 0;
  // A controller that went on from a remembered speed would undo this on the next step; the check
  // after one step rules that out.
  v.body()->setVelocity(Vec3(0));
  steps(1);
  EXPECT_LT(glm::length(v.body()->velocity()), 0.1f);
}

}  // namespace

namespace {

// The same inputs give the same run, bit for bit (a replay depends on it).
TEST_F(VehicleFixture, SameInputsSameRun) {
  // Builds the same vehicle and crate each time and records six floats per step, 1800 in all. The
  // steering depends only on the step index, so both runs get identical input.
  auto run = [this] {
    VehicleController& v = vehicle("excavator", DriveKind::Tracked, Vec3(0, 0.5f, 0));
    GameObject& crate = object("crate", Vec3(0.5f, 0.5f, 6));
    collider(crate, ColliderShape::Box, Vec3(1));
    body(crate, 50);
    std::vector<float> trace;
    for (int i = 0; i < 300; ++i) {
      input->Vertical = kThrottle;
      input->Horizontal = 0.3f * std::sin(static_cast<float>(i) * 0.05f);
      steps(1);
      const Vec3 p = v.gameObject().position();
      const Vec3 c = crate.position();
      trace.insert(trace.end(), {p.x, p.y, p.z, c.x, c.y, c.z});
    }
    return trace;
  };
  const std::vector<float> a = run();
  // The second run needs a new world; otherwise the first run's vehicle and crate would still be
  // in it.
  TearDown();
  SetUp();
  const std::vector<float> b = run();
  ASSERT_EQ(a.size(), b.size());
  // Exact comparison on purpose: a tolerance would hide small drift.
  EXPECT_TRUE(a == b);
  // Index 5 is the crate's z after the first step and the last element is its z at the end.
  EXPECT_NE(a[5], a[a.size() - 1]) << "the crate was pushed: the run did collide";
}

}  // namespace

#include "platform/scene_file.h"

namespace {

// The machines as the levels have them: heavy, with their tuning from the prefabs.
TEST_F(VehicleFixture, TheMachinesCarryTheirWeight) {
  struct Case {
    const char* prefab;
    float top[2];     // top speed range, m/s
    float toTop[2];   // seconds to 90 % of it from a standstill
  } cases[] = {{"excavator", {2.5f, 3.5f}, {1.0f, 2.5f}}, {"truck", {8, 13}, {2.5f, 6}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prefab);
    std::vector<LoadError> errors;
    GameObject* o = instantiatePrefab(*e, c.prefab, nullptr, errors);
    ASSERT_TRUE(o && errors.empty());
    o->setPosition(Vec3(0, 0.05f, 0));
    auto* v = o->getComponent<VehicleController>();
    steps(10);
    input->Vertical = kThrottle;
    float reached = -1;
    for (int i = 1; i <= 400; ++i) {
      steps(1);
      if (reached < 0 && v->speed() >= 0.9f * v->topSpeed) reached = 0.02f * static_cast<float>(i);
    }
    EXPECT_GE(v->topSpeed, c.top[0]);
    EXPECT_LE(v->topSpeed, c.top[1]);
    EXPECT_NEAR(v->speed(), v->topSpeed, 0.05f);
    EXPECT_GE(reached, c.toTop[0]);
    EXPECT_LE(reached, c.toTop[1]);
    // No instant turns: the turn winds up. Let go, it stops at once: a turn running on after
    // the stick is let go carries the machine off its line.
    input->Horizontal = 1;
    steps(5);
    const float early = std::abs(v->yawRate());
    steps(100);
    const float full = std::abs(v->yawRate());
    input->Horizontal = 0;
    steps(5);
    EXPECT_LT(early, 0.5f * full);
    EXPECT_GT(full, 0.0f);
    EXPECT_LT(std::abs(v->yawRate()), 0.01f * full) << "still turning 0.1 s after the stick is let go";
    e->destroyImmediate(*o);
    input->Vertical = 0;
  }
}

// The body stays upright; what shows leans with the ground and nods with the throttle.
TEST_F(VehicleFixture, TheBodyLeansWithTheGroundAndTheThrottle) {
  struct Case {
    const char* what;
    Vec3 bump;       // a block under one probe point, or none
    float throttle;  // held from the start
    int steps;
    float noseUp, rightUp;  // expected sign of forward().y and right().y, 0 for level
  } cases[] = {
      {"flat and still", Vec3(0), 0, 60, 0, 0},
      {"front on a block", Vec3(0, 0, 3), 0, 60, 1, 0},
      {"right side on a block", Vec3(1.5f, 0, 0), 0, 60, 0, 1},
      {"pulling away", Vec3(0), kThrottle, 15, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets a fresh world and input record, so no block or throttle carries over. The
    // last SetUp is matched by the TearDown the framework runs.
    TearDown();
    SetUp();
    VehicleController& v = vehicle("machine", DriveKind::Tracked, Vec3(0, 0.5f, 0));
    GameObject& look = object("Look", Vec3(0, 0.5f, 0), &v.gameObject());
    v.tiltNode = look.ref();
    // The same offsets as the blocks in the table, 1.5 m to the side and 3 m ahead. Both lie
    // outside the vehicle's box, which reaches 1 m and 2 m, so a block is met by a probe and not
    // by the body.
    v.tiltProbe = Vec2(1.5f, 3);
    v.pitchPerAcceleration = 1.5f;
    v.acceleration = 3;
    v.tiltSmoothing = 20;
    if (c.bump != Vec3(0)) {
      GameObject& block = object("block", c.bump + Vec3(0, -0.1f, 0));
      collider(block, ColliderShape::Box, Vec3(0.6f, 1, 0.6f));  // its top 0.4 m above the ground
    }
    input->Vertical = c.throttle;
    steps(c.steps);
    const float up = look.forward().y, side = look.right().y;
    // Values under 0.01 count as level. For a unit vector that is a tilt of about 0.6 degrees.
    auto sign = [](float x) { return std::abs(x) < 0.01f ? 0.0f : (x > 0 ? 1.0f : -1.0f); };
    EXPECT_EQ(sign(up), c.noseUp) << up;
    EXPECT_EQ(sign(side), c.rightUp) << side;
    EXPECT_LT(std::abs(v.gameObject().up().y - 1), 1e-3f) << "the body itself stays upright";
  }
}

}  // namespace

namespace {

// The truck's wheels roll with its speed, and only the front pair turns with the steering.
TEST_F(VehicleFixture, TruckWheelsRollAndTheFrontPairSteers) {
  std::vector<LoadError> errors;
  GameObject* truck = instantiatePrefab(*e, "truck", nullptr, errors);
  ASSERT_TRUE(truck && errors.empty());
  truck->setPosition(Vec3(0, 0.05f, 0));
  GameObject* front = truck->findChild("Chassis/WheelPivotL0");
  GameObject* rear = truck->findChild("Chassis/WheelPivotL2");
  ASSERT_TRUE(front && rear);
  input->Vertical = kThrottle;
  input->Horizontal = 1;
  steps(60);
  // Uses the local rotation, so the truck's own change of heading does not count as steering.
  auto yaw = [](const GameObject* o) {
    const Vec3 f = o->localRotation() * Vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
  };
  EXPECT_GT(yaw(front), 20.0f) << "steered right";
  EXPECT_NEAR(yaw(rear), 0.0f, 1e-3f);
  // The pivot carries the steering and its first child the rolling, so the two are checked on
  // separate nodes.
  const Quat rolled = front->child(0)->localRotation();
  steps(5);
  // q and -q are the same rotation, hence the absolute value. A dot product below 0.9999 means a
  // turn of more than about 1.6 degrees.
  EXPECT_LT(std::abs(glm::dot(rolled, front->child(0)->localRotation())), 0.9999f) << "still rolling";
  input->Horizontal = 0;
  steps(60);
  EXPECT_NEAR(yaw(front), 0.0f, 1.0f) << "back straight";
}

}  // namespace
