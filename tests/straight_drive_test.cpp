// The shipped machines in the shipped game, driven with the keys on open flat ground at the
// frame rates people's machines give: a held straight key drives straight.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/session.h"
#include "game/core/GameManager.h"
#include "platform/packages.h"
#include "platform/ui.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using eng::Key;

float headingOf(const eng::GameObject& o) {
  const eng::Vec3 f = o.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

struct Drive {
  const char* vehicle;  // "Crane" or "Truck"
  double fps;
  float swing = 0;  // the swing slider: the boom's weight held off to one side
};

class StraightDrive : public ::testing::TestWithParam<Drive> {};

// South of the yard's fence the ground slab runs on for 230 m with nothing on it.
TEST_P(StraightDrive, HeldForwardWithNoSteerKeepsTheHeadingAndTheLine) {
  const Drive c = GetParam();
  testutil::TempFolder dir;
  ASSERT_FALSE(dir.path().empty());
  game::GameManager::resetForTests();
  app::Options opt;
  opt.headless = true;
  opt.dataDir = dir.str();
  opt.fps = c.fps;
  app::Session s(opt);
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  game::GameManager::Instance().CurrentLevel = 8;
  e.loadScene(2);
  const double dt = 1.0 / c.fps;
  for (double t = 0; t < 1; t += dt) s.step(dt);  // the level has placed its machines
  const bool truck = std::string(c.vehicle) == "Truck";
  eng::VehicleController* v = nullptr;
  std::vector<eng::VehicleController*> all;
  e.findObjectsOfType(all);
  for (eng::VehicleController* x : all)
    if ((x->kind == eng::DriveKind::Wheeled) == truck) v = x;
  ASSERT_NE(v, nullptr);
  eng::GameObject& o = v->gameObject();
  // The truck takes the wheel as at the hand-over: the excavator is put away.
  if (truck) e.find("Crane")->setActive(false);
  o.getComponent<eng::Rigidbody>()->teleport(eng::Vec3(-112, 0.05f, -75), glm::angleAxis(glm::radians(90.0f), eng::Vec3(0, 1, 0)));
  if (c.swing != 0) e.find("SliderToolBase")->getComponent<eng::Slider>()->setValue(c.swing);
  for (double t = 0; t < 1; t += dt) s.step(dt);
  ASSERT_EQ(e.findObjectOfType<eng::VehicleController>(), v);
  const eng::Vec3 from = o.position(), ahead = o.forward(), right(ahead.z, 0, -ahead.x);
  const float heading = headingOf(o);
  ASSERT_NEAR(heading, 90.0f, 0.5f) << "set down on the open ground";
  e.input.setKey(Key::W, true);
  for (double t = 0; t < 18; t += dt) s.step(dt);
  e.input.setKey(Key::W, false);
  const eng::Vec3 to = o.position();
  const float off = std::remainder(headingOf(o) - heading, 360.0f);
  const float sideways = glm::dot(to - from, right);  // positive: off to the right
  const float went = glm::dot(to - from, ahead);
  RecordProperty("heading_off_degrees", std::to_string(off));
  RecordProperty("sideways_metres", std::to_string(sideways));
  EXPECT_GT(went, 30.0f) << "it drove";
  EXPECT_NEAR(off, 0.0f, 0.5f) << "turned with no steer input";
  EXPECT_NEAR(sideways, 0.0f, 0.3f) << "slid off its line";
}

INSTANTIATE_TEST_SUITE_P(Table, StraightDrive,
                         ::testing::Values(Drive{"Crane", 30}, Drive{"Crane", 60}, Drive{"Crane", 144}, Drive{"Crane", 60, 90},
                                           Drive{"Crane", 30, -150}, Drive{"Truck", 30},
                                           Drive{"Truck", 60}, Drive{"Truck", 144}),
                         [](const auto& p) {
                           const Drive& c = p.param;
                           std::string swing = c.swing == 0 ? "" : (c.swing < 0 ? "_swungLeft" : "_swungRight");
                           return std::string(c.vehicle) + "_" + std::to_string(static_cast<int>(c.fps)) + "fps" + swing;
                         });

}  // namespace
