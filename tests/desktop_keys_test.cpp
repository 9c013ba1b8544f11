// Escape, V and H on the real gameplay screen act through its buttons.
#include <cmath>

#include "app/dev_tools.h"
#include "app/session.h"
#include "game/input/keyboardControls.h"
#include "level_world.h"
#include "platform/keymap.h"

using leveltest::World;

namespace {

// The shipped scenes, not the fixtures.
void shipped(World& w) {
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
}

void tap(World& w, eng::Key k) {
  w.e->input.setKey(k, true);
  w.frame();
  w.e->input.setKey(k, false);
  w.frame();
}

TEST(DesktopKeys, EscapePausesAndResumesButLeavesResultWindowsAlone) {
  World w;
  shipped(w);
  w.gm().CurrentLevel = 1;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  ASSERT_EQ(w.e->time.timeScale(), 1.0f);

  tap(w, eng::Key::Escape);
  EXPECT_TRUE(w.e->find("PauseDialog"));
  EXPECT_EQ(w.e->time.timeScale(), 0.0f);
  tap(w, eng::Key::Escape);
  EXPECT_FALSE(w.e->find("PauseDialog"));
  EXPECT_EQ(w.e->time.timeScale(), 1.0f);

  tap(w, eng::Key::H);  // help freezes play; Escape closes it like its button
  EXPECT_TRUE(w.e->find("Instruction_Panel"));
  tap(w, eng::Key::Escape);
  EXPECT_FALSE(w.e->find("Instruction_Panel"));
  EXPECT_EQ(w.e->time.timeScale(), 1.0f);

  w.e->sendMessage("GameManager", "levelChecking");
  w.e->sendMessage("GameManager", "levelChecking");  // level 1 needs two steps: won
  w.seconds(0.5);
  ASSERT_TRUE(w.e->find("LevelComplete"));
  tap(w, eng::Key::Escape);
  EXPECT_FALSE(w.e->find("PauseDialog"));
  EXPECT_TRUE(w.e->find("LevelComplete"));
}

// A gamepad's Start arrives as Enter, and pauses and resumes as Escape does.
TEST(DesktopKeys, StartPausesAndResumes) {
  World w;
  shipped(w);
  w.gm().CurrentLevel = 1;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  tap(w, eng::Key::Enter);
  EXPECT_TRUE(w.e->find("PauseDialog"));
  EXPECT_EQ(w.e->time.timeScale(), 0.0f);
  tap(w, eng::Key::Enter);
  EXPECT_FALSE(w.e->find("PauseDialog"));
  EXPECT_EQ(w.e->time.timeScale(), 1.0f);
}

TEST(DesktopKeys, VCyclesTheCameras) {
  World w;
  shipped(w);
  w.gm().CurrentLevel = 2;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  const int before = w.lm().switchCount;
  tap(w, eng::Key::V);
  EXPECT_EQ(w.lm().switchCount, before % 3 + 1);
}

}  // namespace

namespace {

using eng::Key;
using eng::KeyAction;

// The shipped scenes with physics, so vehicles drive.
struct ShippedWorld : World {
  ShippedWorld() : physics(app::physicsFactory()(*e)) { e->physics = physics.get(); }
  ~ShippedWorld() {
    e.reset();  // the scene goes first, telling physics
    physics.reset();
  }
  std::unique_ptr<eng::PhysicsHook> physics;
};

// Level `n` of the shipped gameplay scene, started.
void shippedLevel(World& w, int n) {
  shipped(w);
  w.gm().CurrentLevel = n;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
}

bool driveCanvasOn(World& w) { return w.e->find("DriveCanvas")->getComponent<eng::Canvas>()->enabled(); }
game::keyboardControls& controls(World& w) { return *w.e->findObjectOfType<game::keyboardControls>(); }
eng::Slider& slider(World& w, const char* name) { return *w.e->find(name)->getComponent<eng::Slider>(); }

// One frame as the window gives it: the steering keys also lean the device.
void windowFrame(World& w, int n = 1) {
  for (int i = 0; i < n; ++i) {
    w.e->input.setAcceleration({eng::keyboardLean(w.e->input) * 0.34f, 0.0f, -1.0f});
    w.frame();
  }
}

float headingDegrees(eng::GameObject& o) {
  const eng::Vec3 f = eng::forwardOf(o.rotation());
  return std::atan2(f.x, f.z) * 57.2957795f;
}

TEST(DesktopKeys, DrivingKeysPressTheDrivingButtonsAndLetGoWhenHidden) {
  ShippedWorld w;
  shippedLevel(w, 1);
  game::keyboardControls& c = controls(w);
  w.e->input.setKey(Key::W, true);
  w.frame(2);
  EXPECT_TRUE(c.race);
  EXPECT_TRUE(w.e->find("Throttle")->getComponent<eng::Button>()->pressed());
  w.e->input.setKey(Key::Up, true);  // a second key for the same button
  w.e->input.setKey(Key::W, false);
  w.frame();
  EXPECT_TRUE(c.race);
  w.e->input.setKey(Key::Up, false);
  w.frame();
  EXPECT_FALSE(c.race);

  w.e->input.setKey(Key::W, true);
  w.frame();
  EXPECT_TRUE(c.race);
  w.e->find("DriveCanvas")->getComponent<eng::Canvas>()->setEnabled(false);  // hidden under way
  w.frame();
  w.e->input.setKey(Key::W, false);  // a held button can still be let go
  w.frame();
  EXPECT_FALSE(c.race);
}

// With the arm panel open the driving keys drive at once, through the driving buttons
// beside the panel, and the panel stays open for the next scoop.
TEST(DesktopKeys, DrivingWithTheArmPanelOpenLeavesItOpen) {
  struct Case {
    Key key;
    bool game::keyboardControls::*flag;
  };
  const Case cases[] = {{Key::W, &game::keyboardControls::race},   {Key::Down, &game::keyboardControls::Reverse},
                        {Key::A, &game::keyboardControls::left},   {Key::Right, &game::keyboardControls::right},
                        {Key::Space, &game::keyboardControls::brake}, {Key::K, nullptr},
                        {Key::V, nullptr}};
  for (const Case& k : cases) {
    ShippedWorld w;
    shippedLevel(w, 1);
    w.e->find("Exacavator")->getComponent<eng::Button>()->interactable = true;  // on the mark
    w.send("exacavatorControls");
    w.frame();
    ASSERT_TRUE(w.lm().controlsActive());
    w.e->input.setKey(k.key, true);
    w.frame();
    EXPECT_TRUE(w.lm().controlsActive()) << eng::keyLabel(k.key);
    EXPECT_TRUE(driveCanvasOn(w)) << eng::keyLabel(k.key);
    if (k.flag) {
      EXPECT_TRUE(controls(w).*k.flag) << eng::keyLabel(k.key) << " drives at once";
    }
  }
}

// The result windows by keyboard: Enter presses the window's first choice (the next
// level, or retry), Tab moves the choice round the window's buttons.
TEST(DesktopKeys, ResultWindowsTakeTabAndEnter) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    int scene, level;
  };
  const Case cases[] = {
      {"Enter: the next level", {Key::Enter}, 2, 2},
      {"Tab shows the next level chosen, Enter takes it", {Key::Tab, Key::Enter}, 2, 2},
      {"Tab round to the main menu", {Key::Tab, Key::Tab, Key::Enter}, 0, 1},
      {"left Shift and Tab back to replay", {Key::Tab, Key::LeftShift, Key::Tab, Key::Enter}, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    World w;
    shippedLevel(w, 1);
    w.send("levelChecking");
    w.send("levelChecking");  // level 1 needs two steps: won
    w.seconds(1);  // past the moment the window takes no key
    ASSERT_TRUE(w.e->find("LevelComplete"));
    for (Key k : c.keys) {
      w.e->input.setKey(k, true);
      w.frame();
      if (k != Key::LeftShift) w.e->input.setKey(k, false);
    }
    w.e->input.setKey(Key::LeftShift, false);
    w.frame(2);
    EXPECT_EQ(w.e->activeSceneIndex(), c.scene);
    EXPECT_EQ(w.gm().CurrentLevel, c.level);
    if (c.scene == 2) {
      EXPECT_FALSE(w.e->find("LevelComplete"));
    }
  }
}

TEST(DesktopKeys, ArmKeysMoveTheirSliderOnlyWhileThePanelIsOpen) {
  struct Case {
    Key key;
    const char* slider;
    float sign;
  };
  const Case cases[] = {{Key::U, "SliderToolBase", 1},  {Key::J, "SliderToolBase", -1}, {Key::I, "SliderToolMiddle", 1},
                        {Key::K, "SliderToolMiddle", -1}, {Key::O, "SliderToolTop", 1},  {Key::L, "SliderToolTop", -1}};
  for (const Case& k : cases) {
    ShippedWorld w;
    shippedLevel(w, 1);
    const float before = slider(w, k.slider).value();
    w.e->input.setKey(k.key, true);
    w.frame(5);
    EXPECT_EQ(slider(w, k.slider).value(), before) << eng::keyLabel(k.key) << ": panel closed";
    w.send("exacavatorControls");
    w.frame(5);
    EXPECT_GT((slider(w, k.slider).value() - before) * k.sign, 0.5f) << eng::keyLabel(k.key);
  }
}

// A tap at the full rate jumped the swing past a pile's few degrees; a hold still runs fast.
TEST(DesktopKeys, ATapNudgesASliderAndAHoldRunsAtTheFullRate) {
  const struct {
    double held;
    float least, most;
  } cases[] = {{0.15, 0.5f, 5.0f}, {0.5, 10.0f, 22.0f}, {1.0, 45.0f, 55.0f}};
  for (const auto& c : cases) {
    ShippedWorld w;
    shippedLevel(w, 1);
    w.send("exacavatorControls");
    w.frame(2);
    eng::Slider& s = slider(w, "SliderToolBase");
    s.setValue(-60);
    w.e->input.setKey(Key::U, true);
    w.seconds(c.held);
    w.e->input.setKey(Key::U, false);
    w.frame(2);
    const float moved = s.value() + 60;
    EXPECT_GE(moved, c.least) << c.held << " s";
    EXPECT_LE(moved, c.most) << c.held << " s";
  }
}

// With tilt steering chosen the arm keys used to lean the device too: the stopped
// excavator spun while the arm was worked.
TEST(DesktopKeys, ArmKeysDoNotSteerWithTiltSteering) {
  for (Key k : {Key::U, Key::J, Key::I, Key::K, Key::O, Key::L}) {
    ShippedWorld w;
    shippedLevel(w, 1);
    w.send("accelerometer");
    w.send("exacavatorControls");
    eng::GameObject& player = *w.lm().PlayerMain;
    const float before = headingDegrees(player);
    w.e->input.setKey(k, true);
    windowFrame(w, 20);  // one second
    EXPECT_NEAR(headingDegrees(player), before, 1.0f) << eng::keyLabel(k);
  }
  // The steering keys are the ones that lean.
  ShippedWorld w;
  shippedLevel(w, 1);
  w.send("accelerometer");
  eng::GameObject& player = *w.lm().PlayerMain;
  const float before = headingDegrees(player);
  w.e->input.setKey(Key::D, true);
  windowFrame(w, 20);
  EXPECT_GT(std::fabs(headingDegrees(player) - before), 10.0f);
}

// With --dev-tools, I and O used to start and stop timed screenshot runs as well.
TEST(DesktopKeys, ArmKeysTakeNoScreenshotsWithTheDevTools) {
  ShippedWorld w;
  shippedLevel(w, 1);
  app::installDevTools(*w.e);
  w.send("exacavatorControls");
  for (Key k : {Key::I, Key::O, Key::L, Key::K, Key::U, Key::J}) {
    w.e->input.setKey(k, true);
    w.frame(5);
    w.e->input.setKey(k, false);
    w.frame(20);
  }
  EXPECT_TRUE(w.services.captures.empty());
  EXPECT_EQ(w.timeScale(), 1.0f);
}

// Under a result, settings, pause or help window the keys reach only what a pointer
// reaches: help used to open under "Level Failed", and closing it set time running again.
TEST(DesktopKeys, KeysAreBlockedWhereverPointersAre) {
  struct Window {
    const char* name;
    eng::ObjectRef game::LevelManager::*field;
    eng::ObjectRef game::Game_Dialogues::*dialog;
  };
  const Window windows[] = {
      {"LevelFailed", nullptr, &game::Game_Dialogues::LevelFailed},
      {"LevelComplete", nullptr, &game::Game_Dialogues::LevelComplete},
      {"FinalComplete", nullptr, &game::Game_Dialogues::FinalComplete},
      {"SettingsDialog", &game::LevelManager::settingsDiag, nullptr},
      {"PauseDialog", &game::LevelManager::pauseDiag, nullptr},
      {"Instruction_Panel", nullptr, &game::Game_Dialogues::Instruction_Panel},
      {"GameExit", nullptr, &game::Game_Dialogues::GameExit},
      {"LoadingScreen", nullptr, &game::Game_Dialogues::LoadingScreen},
  };
  for (const Window& win : windows) {
    ShippedWorld w;
    shippedLevel(w, 1);
    w.e->find("Exacavator")->getComponent<eng::Button>()->interactable = true;  // as inside a dig zone
    game::LevelManager& lm = w.lm();
    eng::GameObject& d = win.field ? *(lm.*win.field) : *(lm.Game_Elements.*win.dialog);
    d.setActive(true);
    w.e->setTimeScale(0);
    w.frame();
    const int camera = lm.switchCount;

    // What a pointer at each button's centre reaches, the key reaches, and nothing else.
    for (const char* b : {"HelpButton", "CameraButton", "Exacavator", "PauseButton", "Throttle"})
      EXPECT_FALSE(w.e->ui->reachable(*w.e->find(b))) << win.name << ": " << b << " is not covered";
    const bool closesWithEscape = d.name() == "PauseDialog" || d.name() == "Instruction_Panel";
    if (!closesWithEscape) {
      tap(w, Key::Escape);
      EXPECT_FALSE(lm.pauseDiag->activeInHierarchy()) << win.name;
    }
    for (Key k : {Key::H, Key::V, Key::E, Key::W, Key::A}) {
      w.e->input.setKey(k, true);
      w.frame();
      EXPECT_EQ(lm.switchCount, camera) << win.name << " " << eng::keyLabel(k);
      EXPECT_FALSE(lm.controlsActive()) << win.name << " " << eng::keyLabel(k);
      EXPECT_FALSE(controls(w).race || controls(w).left) << win.name << " " << eng::keyLabel(k);
      EXPECT_EQ(w.e->find("Instruction_Panel") != nullptr, d.name() == "Instruction_Panel") << win.name << " " << eng::keyLabel(k);
      EXPECT_EQ(w.timeScale(), 0.0f) << win.name << " " << eng::keyLabel(k);
      w.e->input.setKey(k, false);
      w.frame();
    }
  }
}

}  // namespace
