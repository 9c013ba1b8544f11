// A player who holds the drive key a moment after the machine reaches its work mark: the
// mark stops it, and it stays on the mark until the key is let go and pressed again.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "game/core/GameManager.h"
#include "platform/packages.h"
#include "platform/ui.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;
using eng::Key;

struct Late {
  int level;
  double fps;
  double heldOn;  // seconds the key stays down after the machine is on the mark
};

class MarkHold : public ::testing::TestWithParam<Late> {};

// The ring of stops is crossed along a chord, as a machine passing the heap on its way in.
TEST_P(MarkHold, AKeyHeldOnTheMarkDoesNotCarryTheMachineOff) {
  const Late c = GetParam();
  testgame::ShippedGame shipped(0, c.fps);
  app::Session& s = shipped.session;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  game::GameManager& gm = game::GameManager::Instance();
  gm.CurrentLevel = c.level;
  e.loadScene(2);
  const double dt = 1.0 / c.fps;
  for (double t = 0; t < 1; t += dt) s.step(dt);  // the level has placed its machines
  eng::GameObject* crane = e.find("Crane");
  eng::GameObject* mark = e.find("D0");
  ASSERT_TRUE(crane && mark);
  eng::GameObject* zone = mark->findChild("Zone");
  ASSERT_NE(zone, nullptr);
  const eng::Vec3 target = zone->position();
  eng::Vec3 out = mark->position() - target;
  out.y = 0;
  out = glm::normalize(out);
  const eng::Vec3 across(out.z, 0, -out.x);
  const float heading = std::atan2(across.x, across.z);
  const eng::Vec3 start = target + out * 7.2f - across * 6.0f + eng::Vec3(0, mark->position().y - target.y, 0);
  crane->getComponent<eng::Rigidbody>()->teleport(start, glm::angleAxis(heading, eng::Vec3(0, 1, 0)));
  for (double t = 0; t < 1; t += dt) s.step(dt);
  ASSERT_FALSE(gm.isnotInRange) << "starts off the mark";
  auto* button = e.find("Exacavator")->getComponent<eng::Button>();

  e.input.setKey(Key::W, true);
  double t = 0;
  for (; t < 10 && !button->interactable; t += dt) s.step(dt);
  ASSERT_TRUE(button->interactable) << "reached the mark";
  const eng::Vec3 arrived = crane->position();
  for (double held = 0; held < c.heldOn; held += dt) s.step(dt);
  e.input.setKey(Key::W, false);
  for (double settle = 0; settle < 2; settle += dt) s.step(dt);
  const float past = glm::dot(crane->position() - arrived, across);
  RecordProperty("metres_past_arrival", std::to_string(past));
  EXPECT_LT(past, 0.3f) << "rolled on";
  EXPECT_TRUE(gm.isnotInRange) << "left the mark";
  EXPECT_TRUE(button->interactable);

  // Pressed again, the key drives on: the mark holds nobody who means to go.
  e.input.setKey(Key::W, true);
  for (double more = 0; more < 1.5; more += dt) s.step(dt);
  e.input.setKey(Key::W, false);
  EXPECT_GT(glm::dot(crane->position() - arrived, across), 1.0f) << "drives on when pressed again";
}

INSTANTIATE_TEST_SUITE_P(Table, MarkHold,
                         ::testing::Values(Late{1, 30, 1.0}, Late{1, 144, 2.5}, Late{5, 60, 2.5}, Late{8, 60, 1.0},
                                           Late{8, 144, 2.5}, Late{3, 30, 2.5}),
                         [](const auto& p) {
                           return "level" + std::to_string(p.param.level) + "_" + std::to_string(static_cast<int>(p.param.fps)) +
                                  "fps_held" + std::to_string(static_cast<int>(p.param.heldOn * 10)) + "tenths";
                         });

}  // namespace
