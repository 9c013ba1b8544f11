// The Bullet world on a small fixture: bodies, triggers, layers, transforms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "physics_fixture.h"

using namespace eng;
using physics_test::PhysicsFixture;

namespace {

// Writes every trigger callback it gets as "phase:other".
class TriggerLog : public Component {
 public:
  // One list for all three phases, in order of arrival, so a test can check which report came
  // first or last as well as how many there were.
  std::vector<std::string> lines;
  // Makes the receiver switch its own object off from inside the callback, while the step's other
  // reports may still be waiting.
  bool deactivateOnEnter = false;
  void onTriggerEnter(GameObject& o) override {
    lines.push_back("enter:" + o.name());
    if (deactivateOnEnter) gameObject().setActive(false);
  }
  void onTriggerStay(GameObject& o) override { lines.push_back("stay:" + o.name()); }
  void onTriggerExit(GameObject& o) override { lines.push_back("exit:" + o.name()); }
  // Compares whole lines, so the phase and the object's name must both match exactly.
  int count(const std::string& l) const { return static_cast<int>(std::count(lines.begin(), lines.end(), l)); }
  static void describe(TypeBuilder<TriggerLog>&) {}
};
EXC_COMPONENT(TriggerLog)

}  // namespace

TEST_F(PhysicsFixture, BoxFallsAndRestsOnTheGround) {
  ground();
  GameObject& box = object("box", Vec3(0, 3, 0));
  collider(box, ColliderShape::Box, Vec3(1));
  Rigidbody& rb = body(box);
  // 0.2 s of falling. With gravity near 9.8 the speed would be about 2 m/s, well past the 1 m/s
  // asked for below.
  steps(10);
  EXPECT_LT(box.position().y, 3.0f);
  EXPECT_LT(rb.velocity().y, -1.0f);
  // 3 s in all by now, long enough to land and settle. A box of side 1 rests with its centre at
  // 0.5.
  steps(140);
  EXPECT_NEAR(box.position().y, 0.5f, 0.05f);
  EXPECT_NEAR(glm::length(rb.velocity()), 0.0f, 0.05f);
  // The ground has a collider but no Rigidbody, so it is not counted.
  EXPECT_EQ(world->bodyCount(), 1u);
}

TEST_F(PhysicsFixture, ShapesRestAtTheirHeight) {
  struct Case {
    ColliderShape shape;
    Vec3 size;
    float restY;
  };
  // Sizes are full extents and restY is half the height: the capsule's 3 includes its round ends,
  // which puts its centre at 1.5.
  const Case cases[] = {
      {ColliderShape::Sphere, Vec3(1), 0.5f},
      {ColliderShape::Capsule, Vec3(1, 3, 1), 1.5f},  // stands on its end, nothing tips it
      {ColliderShape::Cylinder, Vec3(2, 1, 2), 0.5f},
  };
  ground();
  for (auto& c : cases) {
    GameObject& o = object("thing", Vec3(0, 2, 0));
    collider(o, c.shape, c.size);
    body(o).angularDamping = 0.9f;
    steps(250);
    EXPECT_NEAR(o.position().y, c.restY, 0.08f) << static_cast<int>(c.shape);
    // Each shape drops at the same spot, so the last one must be gone at once or the next would
    // land on it.
    e->destroyImmediate(o);
  }
}

TEST_F(PhysicsFixture, TriggerReportsEnterOnceStayEveryStepExitOnce) {
  world->gravity = Vec3(0);
  GameObject& zone = object("zone", Vec3(0));
  // The zone spans -1 to 1 and the ball's radius is 0.5, so they touch while the ball's centre is
  // between x = -1.5 and 1.5.
  collider(zone, ColliderShape::Box, Vec3(2), true);
  auto* zl = zone.addComponent<TriggerLog>();
  GameObject& ball = object("ball", Vec3(-3, 0, 0));
  collider(ball, ColliderShape::Sphere, Vec3(1));
  Rigidbody& rb = body(ball);
  // Without damping the ball keeps its 5 m/s, which the count of stays below depends on.
  rb.linearDamping = 0;
  auto* bl = ball.addComponent<TriggerLog>();
  rb.setVelocity(Vec3(5, 0, 0));  // 0.1 m per step: crosses 3 m of overlap in ~30 steps
  // 12 m of travel, from x = -3 to about 9, so the ball has left the zone long before the end.
  steps(120);
  EXPECT_EQ(zl->count("enter:ball"), 1);
  EXPECT_EQ(zl->count("exit:ball"), 1);
  const int stays = zl->count("stay:ball");
  // 3 m at 0.1 m per step gives 30; two steps either way allow for where exactly contact begins
  // and ends.
  EXPECT_GE(stays, 28);
  EXPECT_LE(stays, 32);
  EXPECT_EQ(zl->lines.front(), "enter:ball");
  EXPECT_EQ(zl->lines.back(), "exit:ball");
  // The body's object hears of the same contact with the trigger's object.
  EXPECT_EQ(bl->count("enter:zone"), 1);
  // Both sides are told in the same steps, so the counts must be equal and not merely close.
  EXPECT_EQ(bl->count("stay:zone"), stays);
  EXPECT_EQ(bl->count("exit:zone"), 1);
}

TEST_F(PhysicsFixture, TriggerNeedsRealContactNotBoxOverlap) {
  world->gravity = Vec3(0);
  GameObject& zone = object("zone", Vec3(0));
  collider(zone, ColliderShape::Box, Vec3(2), true);
  auto* zl = zone.addComponent<TriggerLog>();
  // The bounding boxes overlap at the corner; the sphere does not reach the box.
  GameObject& ball = object("ball", Vec3(1.42f, 1.42f, 0));
  // The radius is 0.5 and the zone's edge is at (1, 1): 0.42 away on both axes is 0.59 in a
  // straight line, out of reach. The ball's bounding box still starts at 0.92, inside the zone.
  collider(ball, ColliderShape::Sphere, Vec3(1));
  body(ball);
  steps(5);
  EXPECT_TRUE(zl->lines.empty());
  ball.setPosition(Vec3(1.3f, 1.3f, 0));  // 0.42 from the corner: touching
  steps(2);
  EXPECT_EQ(zl->count("enter:ball"), 1);
}

TEST_F(PhysicsFixture, StaticThingsInsideATriggerDoNotCount) {
  ground();
  GameObject& zone = object("zone", Vec3(0, 0.5f, 0));
  // The zone reaches from y = -0.5 to 1.5, so the ground plane and the post both overlap it.
  // Neither has a body, and the zone has none either, so no pair is reported.
  collider(zone, ColliderShape::Box, Vec3(4, 2, 4), true);
  auto* zl = zone.addComponent<TriggerLog>();
  GameObject& post = object("post", Vec3(1, 0.5f, 0));
  collider(post, ColliderShape::Box, Vec3(0.5f));
  steps(5);
  EXPECT_TRUE(zl->lines.empty());
}

TEST_F(PhysicsFixture, ExitWhenTheOtherIsDeactivatedOrDestroyed) {
  world->gravity = Vec3(0);
  GameObject& zone = object("zone", Vec3(0));
  collider(zone, ColliderShape::Box, Vec3(2), true);
  auto* zl = zone.addComponent<TriggerLog>();
  GameObject& ball = object("ball", Vec3(0));
  collider(ball, ColliderShape::Sphere, Vec3(1));
  body(ball);
  auto* bl = ball.addComponent<TriggerLog>();
  steps(3);
  ASSERT_EQ(zl->count("enter:ball"), 1);

  // Switched off between steps, the ball never moves out of the zone; the exit has to come from
  // its disappearance.
  ball.setActive(false);
  steps(3);
  EXPECT_EQ(zl->count("exit:ball"), 1);
  EXPECT_EQ(zl->lines.back(), "exit:ball");
  EXPECT_EQ(bl->count("exit:zone"), 0) << "an inactive object hears nothing";
  const size_t heard = bl->lines.size();

  ball.setActive(true);
  steps(2);
  // Coming back inside the zone starts a new contact with a second enter, rather than carrying on
  // with stays.
  EXPECT_EQ(zl->count("enter:ball"), 2);
  EXPECT_GT(bl->lines.size(), heard);

  e->destroy(ball);
  const size_t before = zl->lines.size();
  steps(1);  // destroyed at the end of this frame, after its stay
  // The two lines are the stay from the step and the exit from the removal, both within one frame.
  // The log reads the ball's name for the exit, so the object must still be readable at that
  // point.
  ASSERT_GE(zl->lines.size(), before + 2);
  EXPECT_EQ(zl->lines.back(), "exit:ball");
  EXPECT_EQ(zl->count("exit:ball"), 2);
  steps(3);
  EXPECT_EQ(zl->lines.back(), "exit:ball");
  // A pair left behind would refer to a destroyed object, and could report another exit in later
  // steps.
  EXPECT_EQ(world->contactPairCount(), 0u);
}

TEST_F(PhysicsFixture, ReceiverDeactivatedDuringReportsHearsNoMore) {
  world->gravity = Vec3(0);
  GameObject& zone = object("zone", Vec3(0));
  collider(zone, ColliderShape::Box, Vec3(2), true);
  auto* zl = zone.addComponent<TriggerLog>();
  zl->deactivateOnEnter = true;
  GameObject& ball = object("ball", Vec3(0));
  collider(ball, ColliderShape::Sphere, Vec3(1));
  body(ball);
  auto* bl = ball.addComponent<TriggerLog>();
  steps(4);
  // The whole list is compared: four steps of overlap must add no stay, and switching the zone off
  // must not send it an exit.
  EXPECT_EQ(zl->lines, std::vector<std::string>{"enter:ball"});
  // The zone went before the ball was told of it: the ball hears neither enter nor exit.
  EXPECT_TRUE(bl->lines.empty());
}

TEST_F(PhysicsFixture, LayersAndMasksFilterContacts) {
  world->gravity = Vec3(0);
  GameObject& zone = object("zone", Vec3(0));
  // The zone reaches from -2 to 2 and holds both spheres, so the mask alone decides which one it
  // reports.
  collider(zone, ColliderShape::Box, Vec3(4), true).mask = {"Player"};
  auto* zl = zone.addComponent<TriggerLog>();
  GameObject& player = object("player", Vec3(-1, 0, 0));
  collider(player, ColliderShape::Sphere, Vec3(1)).layer = "Player";
  body(player);
  GameObject& crate = object("crate", Vec3(1, 0, 0));
  collider(crate, ColliderShape::Sphere, Vec3(1)).layer = "Crates";
  body(crate);
  // A trigger that sees only crates, on the player's side.
  GameObject& picker = object("picker", Vec3(0, 0, 0));
  // With a radius of 1.5 the picker touches the player at x = -1 as well as the crate at x = 1.
  Collider& pc = collider(picker, ColliderShape::Sphere, Vec3(3), true);
  pc.layer = "Sensors";
  pc.mask = {"Crates"};
  auto* pl = picker.addComponent<TriggerLog>();
  steps(3);
  EXPECT_EQ(zl->count("enter:player"), 1);
  EXPECT_EQ(zl->count("enter:crate"), 0);
  EXPECT_EQ(pl->count("enter:crate"), 1);
  EXPECT_EQ(pl->count("enter:player"), 0);
  EXPECT_EQ(pl->count("enter:zone"), 0) << "two static triggers never meet";
}

TEST_F(PhysicsFixture, ChildColliderBelongsToTheBodyAndFollowsItsPose) {
  ground();
  GameObject& truck = object("truck", Vec3(0, 0.5f, 0));
  collider(truck, ColliderShape::Box, Vec3(2, 1, 4));
  body(truck, 100).freezeRotationXZ = true;
  auto* tl = truck.addComponent<TriggerLog>();
  GameObject& arm = object("arm", Vec3(0, 0.5f, 3), &truck);
  GameObject& bucket = object("bucket", Vec3(0, 1.5f, 4), &arm);
  // Replaces the world position given above. The arm is at (0, 0.5, 3), so the bucket ends up at
  // (0, 0.5, 5), touching the underside of the pile, while the truck's own box ends at z = 2.
  bucket.setLocalPosition(Vec3(0, 0, 2));
  collider(bucket, ColliderShape::Sphere, Vec3(0.6f), true);
  auto* bkl = bucket.addComponent<TriggerLog>();
  GameObject& pile = object("pile", Vec3(0, 1, 5));
  collider(pile, ColliderShape::Box, Vec3(1));  // static, touched only by the bucket
  steps(5);
  // The bucket has a collider but no Rigidbody of its own; it joins the truck's body instead of
  // adding one.
  EXPECT_EQ(world->bodyCount(), 1u);
  EXPECT_EQ(bkl->count("enter:pile"), 1);
  EXPECT_EQ(tl->count("enter:pile"), 1) << "the body's object hears its part's contacts";
  EXPECT_EQ(bkl->count("enter:truck"), 0) << "never the own body";
  // Posing the arm (no physics of its own) takes the bucket out of the pile.
  arm.setLocalRotation(glm::angleAxis(glm::radians(-60.0f), Vec3(1, 0, 0)));
  // The turn swings the bucket up and back to about (0, 2.2, 4), clear of the pile's top at 1.5
  // and its near face at z = 4.5.
  steps(2);
  EXPECT_EQ(bkl->count("exit:pile"), 1);
  // A solid child collider also moves with the body: the truck rests on it.
  EXPECT_NEAR(truck.position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsFixture, MovingTheTransformMovesTheBody) {
  ground();
  GameObject& box = object("box", Vec3(0, 0.5f, 0));
  collider(box, ColliderShape::Box, Vec3(1));
  Rigidbody& rb = body(box);
  steps(5);
  // The height stays at resting level, so the box has no fall to make and x and z can be checked
  // closely.
  box.setPosition(Vec3(10, 0.5f, -4));
  steps(3);
  EXPECT_NEAR(box.position().x, 10, 1e-3f);
  EXPECT_NEAR(box.position().z, -4, 1e-3f);
  rb.teleport(Vec3(-2, 3, 0), Quat(1, 0, 0, 0));
  steps(1);
  EXPECT_NEAR(box.position().x, -2, 1e-3f);
  // One step of falling costs a few millimetres; the wide limit just tells the new height from the
  // old 0.5.
  EXPECT_GT(box.position().y, 2.5f);
}

TEST_F(PhysicsFixture, SetVelocityZeroStops) {
  world->gravity = Vec3(0);
  GameObject& box = object("box", Vec3(0));
  collider(box, ColliderShape::Box, Vec3(1));
  Rigidbody& rb = body(box);
  rb.linearDamping = 0;
  rb.setVelocity(Vec3(3, 0, 0));
  steps(10);
  // 10 steps of 0.02 s at 3 m/s make 0.6 m.
  EXPECT_NEAR(box.position().x, 0.6f, 1e-3f);
  EXPECT_NEAR(rb.velocity().x, 3, 1e-3f);
  rb.setVelocity(Vec3(0));
  steps(10);
  EXPECT_NEAR(box.position().x, 0.6f, 1e-3f);
  EXPECT_EQ(rb.velocity(), Vec3(0));
}

TEST_F(PhysicsFixture, KinematicBodyFollowsItsObject) {
  world->gravity = Vec3(0);
  GameObject& door = object("door", Vec3(0));
  collider(door, ColliderShape::Box, Vec3(1));
  body(door).isKinematic = true;
  GameObject& zone = object("zone", Vec3(5, 0, 0));
  collider(zone, ColliderShape::Box, Vec3(1), true);
  auto* zl = zone.addComponent<TriggerLog>();
  steps(2);
  EXPECT_TRUE(zl->lines.empty());
  door.setPosition(Vec3(5, 0, 0));
  steps(2);
  EXPECT_EQ(zl->count("enter:door"), 1);
  // Compared exactly: the step must not write a position of its own back to a kinematic object.
  EXPECT_EQ(door.position(), Vec3(5, 0, 0));
}

TEST_F(PhysicsFixture, NoStepWhileGameTimeIsFrozen) {
  ground();
  GameObject& box = object("box", Vec3(0, 3, 0));
  collider(box, ColliderShape::Box, Vec3(1));
  body(box);
  steps(2);
  const float y = box.position().y;
  e->setTimeScale(0);
  steps(10);
  // Frames still run with 0.02 s each, but at time scale 0 none of it reaches the simulation, so
  // even the falling box keeps the very same height.
  EXPECT_EQ(box.position().y, y);
}

TEST_F(PhysicsFixture, RaycastHitsStaticGroundNotTriggers) {
  ground();
  GameObject& zone = object("zone", Vec3(0, 1, 0));
  collider(zone, ColliderShape::Box, Vec3(4), true);
  Vec3 hit;
  ASSERT_TRUE(world->raycast(Vec3(0, 10, 0), Vec3(0, -10, 0), hit));
  // The zone's top is at y = 3, so a ray that stopped at triggers would report 3 instead of the
  // ground's 0.
  EXPECT_NEAR(hit.y, 0, 1e-4f);
}

TEST_F(PhysicsFixture, TriggersMeetWhenOneMovesWithABody) {
  world->gravity = Vec3(0);
  GameObject& area = object("bounds", Vec3(0, 0, 4));
  collider(area, ColliderShape::Box, Vec3(2), true);
  auto* al = area.addComponent<TriggerLog>();
  GameObject& crane = object("crane", Vec3(0));
  body(crane).isKinematic = true;
  GameObject& bucket = object("bucket", Vec3(0, 0, 1), &crane);
  // The bucket's front is at z = 1.25 and the area begins at z = 3, so they start apart. The crane
  // has no collider itself; its body carries the bucket.
  collider(bucket, ColliderShape::Sphere, Vec3(0.5f), true);
  auto* cl = crane.addComponent<TriggerLog>();
  steps(2);
  EXPECT_TRUE(al->lines.empty());
  // Takes the bucket along to z = 3.5, inside the area.
  crane.setPosition(Vec3(0, 0, 2.5f));
  steps(2);
  EXPECT_EQ(al->count("enter:bucket"), 1);
  EXPECT_EQ(cl->count("enter:bounds"), 1) << "the bucket's body hears it too";
}

TEST_F(PhysicsFixture, ABodylessColliderMovedByTheGameCountsAsMoving) {
  GameObject& zone = object("zone", Vec3(0));
  collider(zone, ColliderShape::Box, Vec3(2), true);
  auto* zl = zone.addComponent<TriggerLog>();
  GameObject& marker = object("marker", Vec3(5, 0, 0));
  collider(marker, ColliderShape::Box, Vec3(1));
  steps(2);
  // Two static colliders would go unreported, so the enter below shows that moving the transform
  // changed how the marker is treated.
  marker.setPosition(Vec3(0.5f, 0, 0));
  steps(2);
  EXPECT_EQ(zl->count("enter:marker"), 1);
  // Something else appears: the world is rebuilt, the marker stays inside.
  GameObject& other = object("other", Vec3(-20, 0, 0));
  collider(other, ColliderShape::Box, Vec3(1));
  // Read before stepping, because the new collider is taken in during the steps that follow.
  const uint64_t builds = world->rebuildCount();
  steps(2);
  EXPECT_GT(world->rebuildCount(), builds);
  EXPECT_EQ(zl->count("exit:marker"), 0);
  EXPECT_EQ(zl->count("enter:marker"), 1);
}

TEST_F(PhysicsFixture, ABodyPutAwayComesBackAtRest) {
  world->gravity = Vec3(0);
  GameObject& box = object("box", Vec3(0));
  collider(box, ColliderShape::Box, Vec3(1));
  Rigidbody& rb = body(box);
  rb.linearDamping = 0;
  rb.setVelocity(Vec3(2, 0, 0));
  steps(5);
  box.setActive(false);
  steps(5);
  // An inactive object's body is out of the simulation, though its Rigidbody component can still
  // be asked.
  EXPECT_FALSE(rb.simulated());
  box.setActive(true);
  steps(5);
  EXPECT_TRUE(rb.simulated());
  EXPECT_EQ(rb.velocity(), Vec3(0));
  // 5 steps at 2 m/s gave 0.2 m. Staying there shows no drift while inactive and no leftover speed
  // afterwards.
  EXPECT_NEAR(box.position().x, 0.2f, 1e-4f);
}

TEST_F(PhysicsFixture, SceneFileBuildsTheWorldAndAReloadStartsAfresh) {
  const std::string file = std::string(EXC_TEST_DATA) + "/physics_scene.json";
  // The second pass loads the same file over the world the first one left; the exact counts would
  // show anything kept from it.
  for (int load = 0; load < 2; ++load) {
    ASSERT_TRUE(e->loadSceneFile(file)) << load;
    // One step lets the world take in the loaded objects before they are counted.
    steps(1);
    EXPECT_EQ(world->bodyCount(), 1u);
    EXPECT_EQ(world->colliderCount(), 5u);
    GameObject* ex = e->find("excavator");
    ASSERT_TRUE(ex);
    steps(300);
    // Drove out of the spawn, through the zone and up to the fence, and stopped there.
    EXPECT_GT(ex->position().z, 8.0f) << load;
    // The bound comes to 9.8, so together with the 8.0 above it the machine must stop within the
    // same 1.8 m on both loads.
    EXPECT_LT(ex->position().z, 12 - 0.25f - 2 + 0.05f) << load;
    EXPECT_NEAR(ex->position().y, 0.75f, 0.05f);
  }
}

TEST(PhysicsSetup, EverySessionGetsAWorld) {
  ASSERT_TRUE(app::physicsFactory());
  // Checked first, since a session without a factory would have nothing to build its world with.
  app::Options o;
  app::Session s(o);
  EXPECT_TRUE(PhysicsWorld::of(s.engine()));
}

TEST_F(PhysicsFixture, EnablingAndDisablingAColliderCounts) {
  world->gravity = Vec3(0);
  GameObject& zone = object("zone", Vec3(0));
  Collider& zc = collider(zone, ColliderShape::Box, Vec3(2), true);
  // Off before the first step, so the overlap with the ball is there from the start but must not
  // be reported.
  zc.setEnabled(false);
  auto* zl = zone.addComponent<TriggerLog>();
  GameObject& ball = object("ball", Vec3(0));
  collider(ball, ColliderShape::Sphere, Vec3(1));
  body(ball);
  steps(3);
  EXPECT_TRUE(zl->lines.empty());
  zc.setEnabled(true);
  steps(2);
  EXPECT_EQ(zl->count("enter:ball"), 1);
  // Just the collider goes; the zone's object stays active and therefore still hears the exit,
  // unlike a deactivated object.
  zc.setEnabled(false);
  steps(2);
  EXPECT_EQ(zl->count("exit:ball"), 1);
  EXPECT_EQ(zl->lines.back(), "exit:ball");
}

TEST_F(PhysicsFixture, ABodyAtRestSleepsYetStaysInItsTrigger) {
  ground();
  GameObject& zone = object("zone", Vec3(0, 1, 0));
  collider(zone, ColliderShape::Box, Vec3(4, 2, 4), true);
  auto* zl = zone.addComponent<TriggerLog>();
  GameObject& box = object("box", Vec3(0, 0.5f, 0));
  collider(box, ColliderShape::Box, Vec3(1));
  Rigidbody& rb = body(box);
  steps(200);
  EXPECT_EQ(world->awakeBodyCount(), 0u);
  // One stay for each of the 200 steps: the first step sends a stay along with its enter, and
  // sleeping must not end the contact or silence it.
  EXPECT_EQ(zl->count("stay:box"), 200);
  EXPECT_EQ(zl->count("exit:box"), 0);
  // Setting a velocity has to wake the sleeping body. The box is clear of the zone once its centre
  // passes z = 2.5.
  rb.setVelocity(Vec3(0, 0, 10));
  steps(25);
  EXPECT_EQ(world->awakeBodyCount(), 1u);
  EXPECT_EQ(zl->count("exit:box"), 1);
  // Moved by its transform while asleep: it wakes and falls from there.
  steps(200);
  ASSERT_EQ(world->awakeBodyCount(), 0u);
  box.setPosition(Vec3(0, 3, 0));
  steps(10);
  // 0.2 s of falling at about 9.8 takes off some 0.2 m; a body still asleep would hang at 3.
  EXPECT_LT(box.position().y, 2.9f);
}
