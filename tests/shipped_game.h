#pragma once
// The shipped game, headless, stepped at 60 frames a second: for tests that play the real
// scenes through the player's buttons and sliders. A headless run keeps its settings in a
// fresh folder of its own under $TMPDIR, removed when it ends.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/session.h"
#include "game/core/GameManager.h"
#include "platform/engine.h"
#include "platform/packages.h"
#include "platform/ui.h"

namespace testgame {

class ShippedGame {
 public:
  // `fps`, when given, is the headless run's fixed frame rate (its script and timer steps).
  explicit ShippedGame(int level = 0, double fps = 0) : session(options(level, fps)) {
    session.engine().log.quiet = true;
  }

  app::Session session;

  eng::Engine& engine() { return session.engine(); }
  void frames(int n) {
    for (int i = 0; i < n; ++i) session.step(1.0 / 60);
  }
  eng::Slider* slider(const char* name) { return engine().find(name)->getComponent<eng::Slider>(); }
  // Starts `level` with the excavator set down at its first target, settled.
  bool startAtFirstTarget(int level) {
    if (!session.start()) return false;
    game::GameManager::Instance().CurrentLevel = level;
    engine().loadScene(2);
    frames(3);
    parkAt("D0");
    frames(20);
    return true;
  }
  // Sets the excavator down at a marker's pose, as if it had been driven there.
  void parkAt(const char* marker) {
    eng::GameObject* m = engine().find(marker);
    ASSERT_NE(m, nullptr) << marker;
    engine().find("Crane")->getComponent<eng::Rigidbody>()->teleport(m->position(), m->rotation());
  }

 private:
  static app::Options options(int level, double fps) {
    game::GameManager::resetForTests();
    app::Options o;
    o.headless = true;
    if (level > 0) o.level = level;
    if (fps > 0) o.fps = fps;
    return o;
  }
};

}  // namespace testgame
