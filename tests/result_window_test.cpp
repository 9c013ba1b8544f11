// The result windows on a phone: a tap or a key meant for driving, landing as the window
// shows, presses none of its buttons; a deliberate one a moment later does. While a result
// shows, the arm panel, its button and the work labels are neither drawn nor taken.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/session.h"
#include "level_world.h"
#include "platform/keymap.h"

using leveltest::World;

namespace {

constexpr eng::Vec2 kPhone{844 * 3, 390 * 3};

void shippedLevel(World& w, int level) {
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  w.gm().CurrentLevel = level;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.e->ui->screenSize = kPhone;
  w.frame(2);
}

eng::Vec2 centre(World& w, const std::string& name) {
  eng::GameObject* o = w.e->find(name);
  EXPECT_NE(o, nullptr) << name;
  return o ? w.e->ui->screenRect(*o).center() : eng::Vec2(-1);
}

// Ends level 1 won, or lost to a pit, and steps up to the frame its window shows in.
void endLevel(World& w, bool won, const char* dialog) {
  if (won) {
    w.send("levelChecking");
    w.send("levelChecking");  // level 1 needs two steps
  } else {
    w.gm().GameStatus = "Loose";
    w.send("OnLevelCheck");
  }
  for (int f = 0; f < 20 && !w.e->find(dialog); ++f) w.frame();
  ASSERT_TRUE(w.e->find(dialog));
}

TEST(ResultWindows, IgnorePressesForAMomentAfterTheyShow) {
  struct Case {
    const char* what;
    bool won;
    // Seconds after the window shows: the finger goes down at `down` on `downOn` and comes
    // up at `up` on `upOn` (down < 0: it went down before the window showed, `upOn` the same).
    double down, up;
    const char* downOn;
    const char* upOn;
    bool pressed;
  };
  const Case cases[] = {
      {"a tap on Next Level at once", true, 0, 0.05, "NextLevelButton", "NextLevelButton", false},
      {"a tap on Next Level within the grace", true, 0.4, 0.45, "NextLevelButton", "NextLevelButton", false},
      {"a press on Next Level at once, let go after the grace", true, 0.05, 1.0, "NextLevelButton", "NextLevelButton", false},
      {"a tap on Next Level after the grace", true, 0.6, 0.65, "NextLevelButton", "NextLevelButton", true},
      {"a finger on GO since before, lifted on Next Level", true, -0.1, 1.0, "Throttle", "NextLevelButton", false},
      {"a tap on GO after the grace: the window's buttons stand clear of it", true, 1.0, 1.05, "Throttle", "Throttle", false},
      {"a tap on Retry at once", false, 0, 0.05, "RetryButton", "RetryButton", false},
      {"a tap on Retry after the grace", false, 0.6, 0.65, "RetryButton", "RetryButton", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    shippedLevel(w, 1);
    const char* dialog = c.won ? "LevelComplete" : "LevelFailed";
    eng::Ui& ui = *w.e->ui;
    const eng::Vec2 go = centre(w, "Throttle");
    if (c.down < 0) {
      ui.pointer(1, go, 0);
      w.frame();
    }
    endLevel(w, c.won, dialog);
    const double shown = w.e->time.unscaledTime();
    // Positions are read once the window shows; a pointer event queued now acts in the next frame.
    const eng::Vec2 downAt = centre(w, c.downOn), upAt = centre(w, c.upOn);
    auto until = [&](double t) {
      while (w.e->time.unscaledTime() + leveltest::kDt < shown + t + 1e-6) w.frame();
    };
    if (c.down >= 0) {
      until(c.down);
      ui.pointer(1, downAt, 0);
      w.frame();
    }
    until(c.up);
    ui.pointer(1, upAt, 2);
    w.frame(2);
    const bool left = c.won ? w.gm().CurrentLevel == 2 : w.e->find(dialog) == nullptr;
    EXPECT_EQ(left, c.pressed) << (c.won ? "level now " + std::to_string(w.gm().CurrentLevel) : std::string("retry"));
    if (!c.pressed) {
      EXPECT_TRUE(w.e->find(dialog)) << "the window is still up";
    }
  }
}

TEST(ResultWindows, IgnoreEnterForAMomentAfterTheyShow) {
  for (const double after : {0.05, 0.4, 0.7}) {
    SCOPED_TRACE(after);
    World w;
    shippedLevel(w, 1);
    endLevel(w, true, "LevelComplete");
    w.seconds(after - leveltest::kDt);
    w.e->input.setKey(eng::Key::Enter, true);
    w.frame();
    w.e->input.setKey(eng::Key::Enter, false);
    w.frame(2);
    EXPECT_EQ(w.gm().CurrentLevel, after > 0.5 ? 2 : 1);
  }
}

// What the arm panel open and the work labels would leave showing round a result window.
TEST(ResultWindows, HideTheArmPanelItsButtonAndTheWorkLabels) {
  for (const bool won : {true, false}) {
    SCOPED_TRACE(won ? "won" : "lost");
    World w;
    shippedLevel(w, 1);
    if (won) w.send("levelChecking");  // the first step closes the panel; one more wins
    w.e->find("Exacavator")->getComponent<eng::Button>()->interactable = true;
    w.send("exacavatorControls");
    w.frame();
    ASSERT_TRUE(w.lm().controlsActive());
    eng::Ui& ui = *w.e->ui;
    const std::vector<std::string> hud{"ArmPanel", "SliderToolBase", "SliderToolMiddle", "SliderToolTop", "Exacavator", "WorkGuide", "BucketHint"};
    auto drawn = [&](const std::string& name) {
      bool seen = false;
      ui.forEachVisible([&](const eng::Ui::Visit& v) { seen = seen || v.object->name() == name; });
      return seen;
    };
    for (const std::string& n : hud) ASSERT_TRUE(drawn(n)) << n << " before the end";
    ASSERT_TRUE(ui.reachable(*w.e->find("SliderToolBase")));
    const eng::Vec2 swing = centre(w, "SliderToolBase");

    if (won) {
      w.send("levelChecking");
    } else {
      w.gm().GameStatus = "Loose";
      w.send("OnLevelCheck");
    }
    const char* dialog = won ? "LevelComplete" : "LevelFailed";
    for (int f = 0; f < 20 && !w.e->find(dialog); ++f) w.frame();
    ASSERT_TRUE(w.e->find(dialog));
    w.seconds(1);
    for (const std::string& n : hud) {
      EXPECT_FALSE(drawn(n)) << n << " shows round the result";
      EXPECT_FALSE(ui.reachable(*w.e->find(n))) << n;
    }
    // A drag across where the swing slider stood moves nothing.
    const float before = w.e->find("SliderToolBase")->getComponent<eng::Slider>()->value();
    ui.pointer(1, swing, 0);
    ui.pointer(1, swing + eng::Vec2(200, 0), 1);
    ui.pointer(1, swing + eng::Vec2(200, 0), 2);
    w.frame();
    EXPECT_EQ(w.e->find("SliderToolBase")->getComponent<eng::Slider>()->value(), before);

    // Closed, the window gives them back as they were.
    w.e->find(dialog)->setActive(false);
    for (const std::string& n : hud) EXPECT_TRUE(drawn(n)) << n << " after the window closed";
  }
}

}  // namespace
