// The shipped machines in the shipped game, driven with the keys on open flat ground at the
// frame rates people's machines give: a held straight key drives straight, and a turn stops
// when its steer key is let go.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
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

// The level-8 site with one of its machines set down on the open ground south of the yard's
// fence (the slab runs on for 230 m with nothing on it), heading east, and driven.
class OpenGround {
 public:
  void setUp(const char* vehicle, double fps, float swing = 0) {
    ASSERT_FALSE(dir_.path().empty());
    game::GameManager::resetForTests();
    app::Options opt;
    opt.headless = true;
    opt.dataDir = dir_.str();
    opt.fps = fps;
    dt_ = 1.0 / fps;
    s_ = std::make_unique<app::Session>(opt);
    s_->engine().log.quiet = true;
    ASSERT_TRUE(s_->start());
    eng::Engine& e = s_->engine();
    game::GameManager::Instance().CurrentLevel = 8;
    e.loadScene(2);
    run(1);  // the level has placed its machines
    const bool truck = std::string(vehicle) == "Truck";
    std::vector<eng::VehicleController*> all;
    e.findObjectsOfType(all);
    for (eng::VehicleController* x : all)
      if ((x->kind == eng::DriveKind::Wheeled) == truck) v_ = x;
    ASSERT_NE(v_, nullptr);
    // The truck takes the wheel as at the hand-over: the excavator is put away.
    if (truck) e.find("Crane")->setActive(false);
    v_->gameObject().getComponent<eng::Rigidbody>()->teleport(eng::Vec3(-112, 0.05f, -75),
                                                             glm::angleAxis(glm::radians(90.0f), eng::Vec3(0, 1, 0)));
    if (swing != 0) e.find("SliderToolBase")->getComponent<eng::Slider>()->setValue(swing);
    run(1);
    ASSERT_EQ(e.findObjectOfType<eng::VehicleController>(), v_);
    ASSERT_NEAR(headingOf(v_->gameObject()), 90.0f, 0.5f) << "set down on the open ground";
  }
  void run(double seconds) {
    for (double t = 0; t < seconds; t += dt_) s_->step(dt_);
  }
  eng::Engine& engine() { return s_->engine(); }
  eng::GameObject& vehicle() { return v_->gameObject(); }

 private:
  testutil::TempFolder dir_;
  std::unique_ptr<app::Session> s_;
  eng::VehicleController* v_ = nullptr;
  double dt_ = 1.0 / 60;
};

struct Drive {
  const char* vehicle;  // "Crane" or "Truck"
  double fps;
  float swing = 0;  // the swing slider: the boom's weight held off to one side
};

class StraightDrive : public ::testing::TestWithParam<Drive> {};

TEST_P(StraightDrive, HeldForwardWithNoSteerKeepsTheHeadingAndTheLine) {
  const Drive c = GetParam();
  OpenGround g;
  ASSERT_NO_FATAL_FAILURE(g.setUp(c.vehicle, c.fps, c.swing));
  eng::Engine& e = g.engine();
  eng::GameObject& o = g.vehicle();
  const eng::Vec3 from = o.position(), ahead = o.forward(), right(ahead.z, 0, -ahead.x);
  const float heading = headingOf(o);
  e.input.setKey(Key::W, true);
  g.run(18);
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


struct Steer {
  const char* vehicle;  // "Crane" or "Truck"
  double fps;
  bool drive;     // forward held throughout (the truck's wheels turn it only while it rolls)
  bool reverse;   // the other steer key pressed as this one is let go, instead of none
};

class SteerRelease : public ::testing::TestWithParam<Steer> {};

// A turn held long enough to reach its full rate, then let go (or the other key pressed): once
// the steer input no longer asks for the turn, the heading stays where it was. Before, the turn
// wound down at the rate it wound up, 7-8 degrees on, 8-9 from the key.
TEST_P(SteerRelease, TheTurnStopsWhenTheSteerKeyIsLetGo) {
  const Steer c = GetParam();
  OpenGround g;
  ASSERT_NO_FATAL_FAILURE(g.setUp(c.vehicle, c.fps));
  eng::Engine& e = g.engine();
  eng::GameObject& o = g.vehicle();
  const float start = headingOf(o);
  if (c.drive) {
    e.input.setKey(Key::W, true);
    g.run(2.5);  // the truck is past the speed of its full turn
  }
  e.input.setKey(Key::D, true);
  g.run(1.5);
  e.input.setKey(Key::D, false);
  if (c.reverse) e.input.setKey(Key::A, true);
  const float released = headingOf(o);
  // The key reaches the machine through the drive buttons and their controls a frame or two
  // later, as every key does; from then on the turn is the machine's own.
  const eng::DriveInput* in = e.find("gameScenario")->getComponent<eng::DriveInput>();
  bool seen = false;
  float let = released, runOn = 0, total = 0;  // degrees on to the right: from the input letting go, from the key
  const double frame = 1.0 / c.fps;
  for (double t = 0; t < 2.0; t += frame) {
    g.run(frame);
    const float h = headingOf(o);
    if (!seen && in->Horizontal <= 0) seen = true, let = h;  // the other key ramps down through 0
    if (seen) runOn = std::max(runOn, std::remainder(h - let, 360.0f));
    total = std::max(total, std::remainder(h - released, 360.0f));
  }
  const float after = std::remainder(headingOf(o) - let, 360.0f);
  e.input.setKey(Key::A, false);
  e.input.setKey(Key::W, false);
  RecordProperty("degrees_after_the_input", std::to_string(runOn));
  RecordProperty("degrees_after_the_key", std::to_string(total));
  ASSERT_TRUE(seen) << "the steer input never let go";
  EXPECT_GT(std::remainder(released - start, 360.0f), 20.0f) << "the held key turned it";
  EXPECT_LT(runOn, 1.0f) << "the turn ran on after the steer was let go";
  if (c.reverse)
    EXPECT_LT(after, -1.0f) << "the other key turns it back";
  else
    EXPECT_NEAR(after, 0.0f, 1.0f) << "no steer key, no turn";
}

INSTANTIATE_TEST_SUITE_P(Table, SteerRelease,
                         ::testing::Values(Steer{"Crane", 30, false, false}, Steer{"Crane", 60, false, false},
                                           Steer{"Crane", 144, false, false}, Steer{"Crane", 60, true, false},
                                           Steer{"Crane", 60, false, true}, Steer{"Truck", 30, true, false},
                                           Steer{"Truck", 60, true, false}, Steer{"Truck", 144, true, false},
                                           Steer{"Truck", 60, true, true}),
                         [](const auto& p) {
                           const Steer& c = p.param;
                           return std::string(c.vehicle) + "_" + std::to_string(static_cast<int>(c.fps)) + "fps" +
                                  (c.drive ? "_driving" : "") + (c.reverse ? "_reversed" : "");
                         });

}  // namespace
