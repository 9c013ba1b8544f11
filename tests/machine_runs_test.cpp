// Whole autoplay runs of every level, watched frame by frame for what the player sees
// of the machines: the view never inside a vehicle nor under the ground, the arm view
// while the arm is worked, the parked excavator while the truck drives, the load in the
// truck's bed, the pile losing a step when scooped.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <vector>

#include "app/autoplay.h"
#include "app/session.h"
#include "shipped_game.h"
#include "game/core/GameManager.h"
#include "game/excavator/PileHeap.h"
#include "game/excavator/TruckLoad.h"
#include "game/excavator/WorkCamera.h"
#include "platform/packages.h"
#include "platform/physics_world.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace {

using eng::GameObject;
using eng::Vec3;

// The part of a vehicle the point is inside, if any: every part is a unit primitive
// scaled by its world matrix, so its box in its own frame is -0.5..0.5.
const GameObject* partAround(const GameObject& root, const Vec3& p) {
  if (!root.activeInHierarchy()) return nullptr;
  if (auto* r = root.getComponent<eng::MeshRenderer>(); r && r->enabled()) {
    const Vec3 local = Vec3(glm::inverse(root.worldMatrix()) * glm::vec4(p, 1));
    if (std::abs(local.x) < 0.5f && std::abs(local.y) < 0.5f && std::abs(local.z) < 0.5f) return &root;
  }
  for (size_t i = 0; i < root.childCount(); ++i)
    if (const GameObject* g = partAround(*root.child(i), p)) return g;
  return nullptr;
}

struct Seen {
  long frames = 0, workFrames = 0, truckDriveFrames = 0, loadedDriveFrames = 0, parkedFrames = 0;
  bool heapShrank = false, poured = false, bedTipped = false;
  std::string problem;
};

class MachineRuns : public ::testing::TestWithParam<int> {};

TEST_P(MachineRuns, WhatThePlayerSeesAlongTheRun) {
  const int level = GetParam();
  testgame::ShippedGame g;
  app::Session& s = g.session;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  app::Autoplayer a(s, {level});
  Seen seen;
  std::vector<eng::CameraKeepOut*> vehicles;
  float heapAtStart = -1;
  for (;;) {
    a.beforeFrame();
    if (a.done() || !s.step(1.0 / 60)) break;
    // From the first physics step on: the world is built then.
    if (e.activeSceneIndex() != 2 || e.time.timeScale() == 0 || e.time.time() < 0.05) continue;
    ++seen.frames;
    const eng::Camera* cam = eng::Camera::main(e);
    ASSERT_NE(cam, nullptr);
    const Vec3 p = cam->gameObject().position();
    std::ostringstream at;
    at << " at t=" << e.time.time() << " camera " << cam->gameObject().name() << " (" << p.x << ", " << p.y << ", " << p.z << ")";
    e.findObjectsOfType(vehicles);
    for (auto* v : vehicles)
      if (const GameObject* part = partAround(v->gameObject(), p); part && seen.problem.empty())
        seen.problem = "inside " + part->path() + at.str();
    Vec3 hit;
    auto* world = eng::PhysicsWorld::of(e);
    const bool ground = world && world->raycast(p + Vec3(0, 0.3f, 0), p - Vec3(0, 60, 0), hit, true);
    if ((!ground || hit.y > p.y - 0.05f || p.y < 0.1f) && seen.problem.empty()) seen.problem = "under the ground" + at.str();
    if (auto* w = e.findObjectOfType<game::WorkCamera>(); w && w->engaged() && cam == w->gameObject().getComponent<eng::Camera>())
      ++seen.workFrames;

    GameObject* crane = e.find("Crane");
    GameObject* parked = e.find("ParkedCrane");
    GameObject* truck = e.find("Truck");
    if (parked) ++seen.parkedFrames;
    if (!crane && truck) {
      // The excavator is put away: its stand-in keeps its place, and the load rides along.
      if (!parked && seen.problem.empty()) seen.problem = "the excavator vanished while the truck drives" + at.str();
      auto* v = truck->getComponent<eng::VehicleController>();
      auto* load = truck->getComponent<game::TruckLoad>();
      if (v && std::abs(v->speed()) > 1 && load->bedState() == game::TruckLoad::Bed::Down) {
        ++seen.truckDriveFrames;
        if (load->showsLoad()) ++seen.loadedDriveFrames;
      }
    }
    if (crane && parked && seen.problem.empty()) seen.problem = "two excavators" + at.str();
    // The first pile of the level: how tall it shows, before and after its scoop.
    std::vector<game::PileHeap*> piles;
    e.findObjectsOfType(piles);
    if (!piles.empty() && piles[0]->heap) {
      const float shown = piles[0]->heap->localScale().y * piles[0]->gameObject().localScale().y;
      if (heapAtStart < 0) heapAtStart = shown;
      if (piles[0]->scoops() > 0 && shown < 0.8f * heapAtStart) seen.heapShrank = true;
    }
    // Sand or bricks pour out where a tip counts: from the bucket, or into the truck's bed.
    std::vector<eng::ParticleSystem*> systems;
    e.findObjectsOfType(systems);
    for (auto* ps : systems)
      if ((ps->gameObject().name() == "Pour" || ps->gameObject().name() == "FillPour") && ps->plays > 0) seen.poured = true;
    if (truck)
      if (auto* load = truck->getComponent<game::TruckLoad>(); load && load->bedState() != game::TruckLoad::Bed::Down)
        seen.bedTipped = true;
  }
  ASSERT_EQ(a.outcomes().size(), 1u);
  EXPECT_TRUE(a.outcomes()[0].won) << a.outcomes()[0].reason;
  EXPECT_EQ(seen.problem, "");
  EXPECT_GT(seen.workFrames, 30) << "the arm view shows while the arm is worked";
  EXPECT_TRUE(seen.heapShrank) << "the scooped pile lost a step";
  EXPECT_TRUE(seen.poured) << "the tip poured its load";
  if (level >= 3) {
    EXPECT_GT(seen.parkedFrames, 0);
    EXPECT_GT(seen.truckDriveFrames, 30);
    EXPECT_EQ(seen.loadedDriveFrames, seen.truckDriveFrames) << "the load stays in the bed while the truck drives";
    EXPECT_TRUE(seen.bedTipped) << "the bed tips at the delivery point";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, MachineRuns, ::testing::Range(1, 9), [](const auto& p) { return "Level" + std::to_string(p.param); });

}  // namespace

namespace {

// Opening the arm panel brings the arm view; the camera button still cycles the side view and
// the view from above (the arm view steps aside for them), and the arm view takes the driving
// view's turn, as the driving view would put the arm under the panel.
TEST(ArmView, OpensWithThePanelAndGivesWayToTheCameraButton) {
  testgame::ShippedGame g;
  ASSERT_TRUE(g.startAtFirstTarget(1));
  eng::Engine& e = g.engine();
  auto frames = [&](int n) { g.frames(n); };
  auto shown = [&] { return eng::Camera::main(e)->gameObject().name(); };
  const std::string driving = shown();
  EXPECT_NE(driving, "WorkCamera");
  auto click = [&](const char* name) {
    GameObject* b = e.find(name);
    ASSERT_NE(b, nullptr) << name;
    e.ui->click(*b);
    frames(2);
  };
  click("Exacavator");
  EXPECT_EQ(shown(), "WorkCamera");
  // It turns with the swing: the view's heading follows the base slider.
  auto heading = [&] {
    const Vec3 f = eng::Camera::main(e)->gameObject().forward();
    return glm::degrees(std::atan2(f.x, f.z));
  };
  const float before = heading();
  e.find("SliderToolBase")->getComponent<eng::Slider>()->setValue(60);
  frames(90);
  EXPECT_GT(heading() - before, 30.0f);
  std::vector<std::string> cycled;
  for (int i = 0; i < 4; ++i) {
    click("CameraButton");
    cycled.push_back(shown());
  }
  EXPECT_EQ(cycled, (std::vector<std::string>{"ArmCamera", "TopCamera", "WorkCamera", "ArmCamera"}));
  click("Exacavator");  // closed
  EXPECT_NE(shown(), "WorkCamera");
  click("Exacavator");  // open again
  EXPECT_EQ(shown(), "WorkCamera");
}

}  // namespace

namespace {

// Lowered onto the sand pile, the bucket picks where its shell meets the heap's surface:
// it neither sinks into the heap nor scoops from the air above it.
TEST(Piles, TheBucketMeetsTheHeapAtItsSurface) {
  testgame::ShippedGame g;
  ASSERT_TRUE(g.startAtFirstTarget(1));
  eng::Engine& e = g.engine();
  auto frames = [&](int n) { g.frames(n); };
  e.ui->click(*e.find("Exacavator"));
  auto slider = [&](const char* n) { return g.slider(n); };
  slider("SliderToolBase")->setValue(0);
  slider("SliderToolTop")->setValue(0);
  slider("SliderToolMiddle")->setValue(35);
  frames(5);
  GameObject* heap = e.find("SandMound");
  ASSERT_NE(heap, nullptr);
  const float top = heap->position().y + heap->localScale().y * heap->parent()->localScale().y / 2;
  auto* sand = e.find("level1Mat")->getComponent<eng::MeshRenderer>();
  float shellBottom = -1;
  for (float b = 35; b >= 0 && shellBottom < 0; b -= 0.25f) {
    const float lowest = e.find("BucketShell")->position().y - 0.06f;  // its floor, half its thickness down
    slider("SliderToolMiddle")->setValue(b);
    frames(1);
    if (sand->enabled()) shellBottom = lowest;
  }
  ASSERT_GT(shellBottom, 0.0f) << "the bucket never picked";
  EXPECT_GT(shellBottom, top - 0.15f) << "sank into the heap";
  EXPECT_LT(shellBottom, top + 0.2f) << "picked from the air";
}

}  // namespace

namespace {

// The menu's backdrop shows the levels' excavator and truck, standing still: nothing of
// theirs drives, falls, films or answers to the player's tag.
TEST(MenuBackdrop, ShowsTheLevelsModelsWithoutTheirBehaviour) {
  testgame::ShippedGame g;
  ASSERT_TRUE(g.session.start());
  g.frames(3);
  eng::Engine& e = g.engine();
  std::vector<eng::Camera*> cameras;
  e.findObjectsOfType(cameras);
  EXPECT_EQ(cameras.size(), 1u);
  std::vector<eng::Rigidbody*> bodies;
  e.findObjectsOfType(bodies);
  EXPECT_TRUE(bodies.empty());
  std::vector<eng::VehicleController*> drives;
  e.findObjectsOfType(drives);
  EXPECT_TRUE(drives.empty());
  EXPECT_EQ(e.findWithTag("Player"), nullptr);

  GameObject* excavator = e.find("ParkedExcavator");
  GameObject* truck = e.find("ParkedTruck");
  ASSERT_NE(excavator, nullptr);
  ASSERT_NE(truck, nullptr);
  EXPECT_NE(excavator->findChild("Chassis/ArmMount/ToolBase/BaseFrame/BoomRam"), nullptr);
  GameObject* load = truck->findChild("Chassis/BedPivot/LoadSand");
  ASSERT_NE(load, nullptr);
  EXPECT_TRUE(load->activeInHierarchy());
}

}  // namespace

namespace {

// The parked excavator is scenery to look at, not a wall: the truck drives on where the
// excavator stopped across its path (the machine is put away at the hand-over).
TEST(ParkedExcavator, NeverBlocksTheTruck) {
  testgame::ShippedGame g;
  app::Session& s = g.session;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  app::Autoplayer a(s, {3});
  for (int f = 0; f < 60 * 300 && !(e.find("ParkedCrane") && e.find("Truck")); ++f) {
    a.beforeFrame();
    if (a.done() || !s.step(1.0 / 60)) break;
  }
  GameObject* parked = e.find("ParkedCrane");
  GameObject* truck = e.find("Truck");
  ASSERT_TRUE(parked && truck);
  // Set the parked machine square across the truck's way, just ahead of its nose.
  const Vec3 ahead = truck->position() + truck->forward() * 6.5f;
  parked->setPosition(Vec3(ahead.x, parked->position().y, ahead.z));
  g.frames(2);
  eng::Engine::FindCache cache;
  GameObject* go = e.findPath("DriveCanvas/Throttle", cache);
  ASSERT_NE(go, nullptr);
  const Vec3 from = truck->position();
  ASSERT_TRUE(e.ui->press(*go));
  g.frames(4 * 60);
  e.ui->release(*go);
  const Vec3 moved = truck->position() - from;
  EXPECT_GT(glm::length(Vec3(moved.x, 0, moved.z)), 8.0f) << "the truck drove on past the parked excavator";
}

}  // namespace
