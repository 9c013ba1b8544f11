// The view from above says which way the driven machine faces: an arrow over it, turning with
// it, shown only in that view.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/excavator/HeadingMark.h"
#include "game/level/LevelManager.h"
#include "platform/input.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;

float headingOf(const eng::GameObject& o) {
  const eng::Vec3 f = o.forward();
  return glm::degrees(std::atan2(f.x, f.z));
}

TEST(HeadingMark, ArrowOverTheMachineInTheViewFromAbove) {
  testgame::ShippedGame shipped;
  app::Session& s = shipped.session;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  game::GameManager::Instance().CurrentLevel = 4;
  e.loadScene(2);
  for (int i = 0; i < 30; ++i) s.step(1.0 / 60);
  auto* lm = e.find("GameManager")->getComponent<game::LevelManager>();
  lm->cameraSwitch();  // the side view
  lm->cameraSwitch();  // the view from above
  for (int i = 0; i < 30; ++i) s.step(1.0 / 60);
  eng::GameObject* mark = e.find("HeadingMark");
  ASSERT_TRUE(mark);
  eng::GameObject* arrow = mark->getComponent<game::HeadingMark>()->arrow.get();
  eng::GameObject* crane = e.find("Crane");
  ASSERT_TRUE(arrow && crane);
  const auto over = [&] {
    SCOPED_TRACE("");
    EXPECT_TRUE(arrow->activeInHierarchy());
    EXPECT_NEAR(std::remainder(headingOf(*arrow) - headingOf(*crane), 360.0f), 0, 0.5f);
    EXPECT_NEAR(arrow->position().x, crane->position().x, 0.01f);
    EXPECT_NEAR(arrow->position().z, crane->position().z, 0.01f);
    EXPECT_GT(arrow->position().y, crane->position().y + 4);
  };
  over();
  // Turned on the spot, the arrow turns with it.
  const float before = headingOf(*crane);
  e.input.setKey(eng::Key::D, true);
  for (int i = 0; i < 60; ++i) s.step(1.0 / 60);
  e.input.setKey(eng::Key::D, false);
  s.step(1.0 / 60);
  ASSERT_GT(std::abs(std::remainder(headingOf(*crane) - before, 360.0f)), 10.0f);
  over();
  // Any other view: no arrow.
  lm->cameraSwitch();
  s.step(1.0 / 60);
  EXPECT_FALSE(arrow->activeInHierarchy());
}

}  // namespace
