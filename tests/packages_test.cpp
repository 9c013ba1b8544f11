// Follow camera, minimap markers and the screen fade on the engine's frames.
#include <cmath>

#include "physics_fixture.h"

using namespace eng;

namespace {

class PackagesFixture : public physics_test::PhysicsFixture {};

TEST_F(PackagesFixture, FadeRunsQueuedRequestsInOrder) {
  GameObject& o = object("Fade", Vec3(0));
  auto* f = o.addComponent<ScreenFade>();
  f->fadeIn(0.4f);
  f->fadeOut(0.8f);
  // 0.1 s frames: up in four, then down in eight; time left over carries on.
  const float want[] = {0.25f, 0.5f, 0.75f, 1.0f, 0.875f, 0.75f, 0.625f, 0.5f, 0.375f, 0.25f, 0.125f, 0.0f, 0.0f};
  for (float w : want) {
    e->frame(0.1);
    EXPECT_NEAR(f->opacity(), w, 1e-4f);
  }
  EXPECT_FALSE(f->busy());
}

TEST_F(PackagesFixture, FadeRequestedWhileFrozenWaitsForGameTime) {
  auto* f = object("Fade", Vec3(0)).addComponent<ScreenFade>();
  e->frame(0.1);
  e->setTimeScale(0);
  f->fadeIn(0.5f);
  for (int i = 0; i < 5; ++i) e->frame(0.1);
  EXPECT_EQ(f->opacity(), 0.0f);
  e->setTimeScale(1);
  e->frame(0.1);
  EXPECT_NEAR(f->opacity(), 0.2f, 1e-4f);
  for (int i = 0; i < 4; ++i) e->frame(0.1);
  EXPECT_NEAR(f->opacity(), 1.0f, 1e-4f);
  // A zero-length request jumps; the next one starts from there with the whole frame.
  f->fadeOut(0);
  f->fadeIn(0.2f);
  e->frame(0.1);
  EXPECT_NEAR(f->opacity(), 0.5f, 1e-4f);
  e->frame(0.1);
  EXPECT_NEAR(f->opacity(), 1.0f, 1e-4f);
  f->fadeOut(0);
  e->frame(0.1);
  EXPECT_EQ(f->opacity(), 0.0f);
}

TEST_F(PackagesFixture, FollowCameraStaysBehindAboveAndOverTheGround) {
  GameObject& g = object("ground", Vec3(0));
  collider(g, ColliderShape::Plane, Vec3(1));
  GameObject& hill = object("hill", Vec3(0, 4, -9));  // a bank right behind the vehicle
  collider(hill, ColliderShape::Box, Vec3(20, 8, 4));
  GameObject& car = object("car", Vec3(0, 0.5f, 0));
  GameObject& cam = object("DriveCamera", Vec3(50, 50, 50));
  auto* fc = cam.addComponent<FollowCamera>();
  fc->target = ObjectRef(&car);
  fc->distance = 8;
  fc->height = 3;
  e->frame(0.02);
  // Joins at once, behind the target (it faces +Z) and lifted over the bank.
  EXPECT_NEAR(cam.position().z, -8, 1e-3f);
  EXPECT_GE(cam.position().y, 8.0f + fc->groundClearance - 1e-3f);
  EXPECT_GT(glm::dot(cam.forward(), car.position() - cam.position()), 0.0f) << "looks at the target";

  // The target turns around: the camera swings over smoothly, not in one frame.
  car.setLocalEulerAngles(Vec3(0, 180, 0));
  e->frame(0.02);
  EXPECT_LT(cam.position().z, 0.0f);
  for (int i = 0; i < 200; ++i) e->frame(0.02);
  EXPECT_NEAR(cam.position().z, 8, 0.05f);
  EXPECT_NEAR(cam.position().y, 3.5f, 0.05f);
  // A restart far away: no flight across the map.
  car.setPosition(Vec3(100, 0.5f, 100));
  e->frame(0.02);
  EXPECT_NEAR(cam.position().x, 100, 0.05f);
  EXPECT_NEAR(cam.position().z, 108, 0.05f);
}

// A keep-out box on a turned part of a machine: points just inside its faces and
// corners count, points just outside do not, wherever the box sits.
TEST_F(PackagesFixture, KeepOutBoxesHoldWhatIsInsideThemOnly) {
  GameObject& machine = object("machine", Vec3(30, 1, -12));
  machine.setLocalEulerAngles(Vec3(0, 35, 0));
  GameObject& arm = object("arm", Vec3(0), &machine);
  arm.setLocalPosition(Vec3(2, 1, 0));
  arm.setLocalEulerAngles(Vec3(20, -70, 10));
  auto* box = arm.addComponent<CameraKeepOut>();
  box->size = Vec3(2, 1, 6);
  box->center = Vec3(1, 0.5f, 2);
  e->frame(0.02);
  const float margin = 0.3f;
  const Vec3 h = box->size * 0.5f + Vec3(margin);
  const Vec3 corners[] = {{1, 1, 1}, {-1, 1, 1}, {1, -1, -1}, {-1, -1, 1}, {1, 0, 0}, {0, 0, -1}};
  for (const Vec3& c : corners) {
    SCOPED_TRACE(testing::Message() << c.x << " " << c.y << " " << c.z);
    auto at = [&](float k) { return arm.position() + arm.rotation() * (box->center + c * h * k); };
    EXPECT_TRUE(box->contains(at(0.99f), margin));
    EXPECT_FALSE(box->contains(at(1.01f), margin));
    EXPECT_FALSE(box->contains(at(5.0f), margin));
  }
  EXPECT_TRUE(box->contains(arm.position() + arm.rotation() * box->center, margin));
}

TEST_F(PackagesFixture, FollowCameraFollowsTheDrivenVehicle) {
  GameObject& car = object("car", Vec3(5, 0.5f, 5));
  collider(car, ColliderShape::Box, Vec3(1));
  body(car);
  car.addComponent<VehicleController>();
  GameObject& cam = object("DriveCamera", Vec3(0));
  auto* fc = cam.addComponent<FollowCamera>();
  e->frame(0.02);
  EXPECT_EQ(fc->followed(), &car);
  EXPECT_NEAR(cam.position().x, 5, 0.05f);
}

// A container between the camera and the truck: the camera comes in front of it, the truck's own
// body never counts, and once the way is clear it goes back out.
TEST_F(PackagesFixture, FollowCameraKeepsTheVehicleInSight) {
  ground();
  GameObject& truck = object("truck", Vec3(0, 0.9f, 0));
  collider(truck, ColliderShape::Box, Vec3(2.6f, 1.8f, 6.4f));
  body(truck);
  GameObject& box = object("container", Vec3(0, 1.5f, -7));
  collider(box, ColliderShape::Box, Vec3(6, 3, 2));
  GameObject& cam = object("DriveCamera", Vec3(0));
  auto* fc = cam.addComponent<FollowCamera>();
  fc->target = ObjectRef(&truck);
  fc->distance = 12;
  fc->height = 2;
  fc->lookHeight = 1;
  fc->keepInSight = true;
  e->frame(0.02);
  EXPECT_GT(cam.position().z, -6.0f) << "in front of the container";
  EXPECT_LT(cam.position().z, -3.2f) << "not inside the truck";
  box.setActive(false);
  for (int i = 0; i < 300; ++i) e->frame(0.02);
  EXPECT_NEAR(cam.position().z, -12, 0.05f);
  // Without it the same camera stays behind the container.
  box.setActive(true);
  fc->keepInSight = false;
  for (int i = 0; i < 10; ++i) e->frame(0.02);
  EXPECT_NEAR(cam.position().z, -12, 0.05f);
}

TEST_F(PackagesFixture, MinimapListsLiveMarkers) {
  auto* map = object("MiniMap", Vec3(0)).addComponent<MiniMap>();
  auto* a = object("destination 0", Vec3(0)).addComponent<MinimapMarker>();
  auto* b = object("destination 1", Vec3(0)).addComponent<MinimapMarker>();
  GameObject& c = object("destination 2", Vec3(0));
  c.addComponent<MinimapMarker>();
  c.setActive(false);
  std::vector<MinimapMarker*> shown;
  map->markers(shown);
  EXPECT_EQ(shown, (std::vector<MinimapMarker*>{a, b}));
  a->remove();
  map->markers(shown);
  EXPECT_EQ(shown, std::vector<MinimapMarker*>{b});
}

}  // namespace
