// The player's keys and gamepad buttons: each action of play takes another key or
// button, one another action holds in the same scene is refused with that action's
// name, the choice is stored, read back after a restart and drives, a damaged value
// falls back to the shipped key alone, and the README keeps the shipped keys while the
// on-screen hints follow the player's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/session.h"
#include "game/core/PlayerOptions.h"
#include "game/input/keyboardControls.h"
#include "game/menus/KeysWindow.h"
#include "level_world.h"
#include "platform/keymap.h"

namespace {

namespace fs = std::filesystem;
using eng::Key;
using eng::KeyAction;
using eng::PadButton;
using leveltest::World;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "exc-keys-XXXXXX").string();
    if (!mkdtemp(t.data())) ADD_FAILURE() << "mkdtemp failed";
    path = t;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

// The keymap is the process's: every test starts and ends with the shipped keys.
class PlayerKeys : public ::testing::Test {
 protected:
  void SetUp() override { eng::resetKeys(); }
  void TearDown() override {
    eng::resetKeys();
    eng::setStandInNeutral({0, 0, -1});
  }
};

// The live keymap keeps the rule the shipped one is held to: one meaning a key a scene.
void expectOneMeaningAKey() {
  const auto& m = eng::keymap();
  for (size_t i = 0; i < m.size(); ++i)
    for (size_t j = i + 1; j < m.size(); ++j)
      if (m[i].key == m[j].key && (m[i].scope & m[j].scope)) {
        EXPECT_EQ(m[i].action, m[j].action) << eng::keyLabel(m[i].key) << " means two things";
      }
  const auto& p = eng::padmap();
  for (size_t i = 0; i < p.size(); ++i)
    for (size_t j = i + 1; j < p.size(); ++j)
      if (p[i].button == p[j].button && (p[i].scope & p[j].scope)) {
        EXPECT_EQ(p[i].action, p[j].action) << eng::padLabel(p[i].button) << " means two things";
      }
}

TEST_F(PlayerKeys, AKeyHeldInTheSameSceneIsRefusedNamingItsAction) {
  const std::string readme = eng::keyTableMarkdown();
  struct Case {
    KeyAction action;
    Key key;
    KeyAction holder;  // None: taken
  };
  const Case cases[] = {
      {KeyAction::Brake, Key::K, KeyAction::BoomDown},
      {KeyAction::Brake, Key::Left, KeyAction::SteerLeft},    // the arrows drive in play
      {KeyAction::Camera, Key::Tab, KeyAction::FocusNext},     // Tab chooses buttons in play too
      {KeyAction::Help, Key::F, KeyAction::Screenshot},        // the developer's keys act everywhere
      {KeyAction::DriveForward, Key::Enter, KeyAction::Press},
      {KeyAction::Brake, Key::B, KeyAction::None},
      {KeyAction::ArmPanel, Key::Space, KeyAction::None},      // free once Brake left it
      {KeyAction::DriveForward, Key::T, KeyAction::None},
      {KeyAction::SteerLeft, Key::W, KeyAction::None},         // free once Forward left it
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(eng::actionTitle(c.action)) + " to " + eng::keyLabel(c.key));
    const Key before = eng::keyFor(c.action);
    EXPECT_EQ(eng::remapKey(c.action, c.key), c.holder);
    EXPECT_EQ(eng::keyFor(c.action), c.holder == KeyAction::None ? c.key : before);
    expectOneMeaningAKey();
  }
  EXPECT_EQ(eng::keyFor(KeyAction::DriveForward, 1), Key::Up) << "the second key stays";
  // Keys of the menus are not the player's to move.
  EXPECT_EQ(eng::remapKey(KeyAction::FocusNext, Key::Q), KeyAction::None);
  EXPECT_EQ(eng::keyFor(KeyAction::FocusNext), Key::Tab);
  EXPECT_EQ(eng::keyTableMarkdown(), readme) << "the README's table stays the shipped keys";
  eng::resetKeys();
  EXPECT_EQ(eng::keymap().size(), eng::defaultKeymap().size());
  for (size_t i = 0; i < eng::keymap().size(); ++i) EXPECT_EQ(eng::keymap()[i].key, eng::defaultKeymap()[i].key);
}

TEST_F(PlayerKeys, ButtonsAreTheSameWay) {
  EXPECT_EQ(eng::padAction(PadButton::A, eng::kGameplayScene), KeyAction::Brake);
  EXPECT_EQ(eng::padAction(PadButton::A, eng::kMainMenuScene), KeyAction::Press);
  EXPECT_EQ(eng::remapButton(KeyAction::Brake, PadButton::X), KeyAction::ReverseFlag);
  EXPECT_EQ(eng::remapButton(KeyAction::Camera, PadButton::Start), KeyAction::Press);
  EXPECT_EQ(eng::remapButton(KeyAction::Brake, PadButton::RB), KeyAction::None);
  EXPECT_EQ(eng::padAction(PadButton::RB, eng::kGameplayScene), KeyAction::Brake);
  EXPECT_EQ(eng::padAction(PadButton::A, eng::kGameplayScene), KeyAction::None) << "A is free in play";
  EXPECT_EQ(eng::padAction(PadButton::A, eng::kMainMenuScene), KeyAction::Press) << "and still presses in menus";
  EXPECT_EQ(eng::remapButton(KeyAction::Camera, PadButton::A), KeyAction::None) << "an action with no button takes one";
  EXPECT_EQ(eng::padButtonFor(KeyAction::Camera), PadButton::A);
  expectOneMeaningAKey();
}

// Stored choices are taken all together: a swap made in two steps reads back whichever
// order the settings list them in; values that are no key, or clash, fall back alone.
TEST_F(PlayerKeys, StoredChoicesReadBackTogetherAndBadOnesFallBackAlone) {
  using C = eng::KeyChoice;
  EXPECT_EQ(eng::setPlayerKeys({C{KeyAction::DriveForward, Key::A}, C{KeyAction::SteerLeft, Key::Q}}), 0);
  EXPECT_EQ(eng::keyFor(KeyAction::DriveForward), Key::A);
  EXPECT_EQ(eng::keyFor(KeyAction::SteerLeft), Key::Q);

  EXPECT_EQ(eng::setPlayerKeys({C{KeyAction::Brake, Key::K}, C{KeyAction::Camera, Key::T}, C{KeyAction::Help, Key::T},
                                C{KeyAction::SetBack, Key::G}, C{KeyAction::FocusNext, Key::Y}}),
            4);
  EXPECT_EQ(eng::keyFor(KeyAction::Brake), Key::Space) << "K is the boom's";
  EXPECT_EQ(eng::keyFor(KeyAction::Camera), Key::V) << "two actions on T: neither";
  EXPECT_EQ(eng::keyFor(KeyAction::Help), Key::H);
  EXPECT_EQ(eng::keyFor(KeyAction::SetBack), Key::G);
  EXPECT_EQ(eng::keyFor(KeyAction::DriveForward), Key::W) << "a new list replaces the old";
  expectOneMeaningAKey();
}

TEST_F(PlayerKeys, HintsNameThePlayersKeys) {
  const std::string go = "GO\n<key><color=#f2b705ff>W / \u2191</color></key>";
  const std::string swing = "<key>J left  /  right U</key>";
  const std::string help = "<color=#f2b705ff>W A S D</color> or arrows drive, <color=#f2b705ff>Space</color> brakes";
  EXPECT_EQ(eng::withPlayerKeys(go), go);
  ASSERT_EQ(eng::remapKey(KeyAction::DriveForward, Key::T), KeyAction::None);
  ASSERT_EQ(eng::remapKey(KeyAction::Brake, Key::B), KeyAction::None);
  ASSERT_EQ(eng::remapKey(KeyAction::SteerLeft, Key::RightControl), KeyAction::None);
  ASSERT_EQ(eng::remapKey(KeyAction::SwingRight, Key::Y), KeyAction::None);
  EXPECT_EQ(eng::withPlayerKeys(go), "GO\n<key><color=#f2b705ff>T / \u2191</color></key>");
  EXPECT_EQ(eng::withPlayerKeys(swing), "<key>J left  /  right Y</key>");
  EXPECT_EQ(eng::withPlayerKeys(help), "<color=#f2b705ff>T Right Ctrl S D</color> or arrows drive, <color=#f2b705ff>B</color> brakes");
  EXPECT_EQ(eng::withPlayerKeys("Swing W and <color=#fff>nothing</color>"), "Swing W and <color=#fff>nothing</color>") << "only highlighted words";
}

// Main menu, settings, keys and buttons: a new key for Forward and a pad button for
// Brake, a refused key; after a restart the level drives on the new key, not the old,
// and its GO button names the new key.
TEST_F(PlayerKeys, ChosenInTheSettingsWindowStoredAndDrivingAfterARestart) {
  TempDir dir;
  const std::string win = "Canvas/KeysDialog/Window/";
  {
    World w(dir.path.string());
    std::string error;
    ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
    ASSERT_TRUE(w.e->loadSceneNow(0));
    w.frame(2);
    w.e->ui->click(w.must("Canvas/SettingsButton"));
    w.frame();
    w.e->ui->click(w.must("Canvas/OptionsDialog/Window/KeysButton"));
    w.frame();
    ASSERT_TRUE(w.active("Canvas/KeysDialog"));
    auto& keys = *w.e->find("Options")->getComponent<game::KeysWindow>();
    auto press = [&](Key k) {
      w.e->input.setKey(k, true);
      w.frame();
      w.e->input.setKey(k, false);
      w.frame();
    };
    w.e->ui->click(w.must(win + "Row4"));  // Brake
    w.frame();
    EXPECT_EQ(keys.waiting(), KeyAction::Brake);
    press(Key::K);
    EXPECT_NE(keys.status().find("Boom down"), std::string::npos) << keys.status();
    EXPECT_EQ(eng::keyFor(KeyAction::Brake), Key::Space);

    w.e->ui->click(w.must(win + "Row4"));
    w.frame();
    eng::notePadPress(PadButton::LB);
    w.frame();
    EXPECT_EQ(eng::padButtonFor(KeyAction::Brake), PadButton::LB);

    w.e->ui->click(w.must(win + "Row0"));  // Forward
    w.frame();
    press(Key::T);
    EXPECT_EQ(keys.waiting(), KeyAction::None);
    EXPECT_EQ(eng::keyFor(KeyAction::DriveForward), Key::T) << keys.status();
    EXPECT_NE(w.must(win + "Row0/Label").getComponent<eng::Text>()->text().find("T"), std::string::npos);
    w.e->ui->click(w.must(win + "DoneButton"));
    w.frame(2);
  }
  eng::resetKeys();  // as a new process starts
  World w(dir.path.string());
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  w.gm().CurrentLevel = 1;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  EXPECT_EQ(eng::keyFor(KeyAction::DriveForward), Key::T);
  EXPECT_EQ(eng::padAction(PadButton::LB, eng::kGameplayScene), KeyAction::Brake);
  auto& c = *w.e->findObjectOfType<game::keyboardControls>();
  w.e->input.setKey(Key::W, true);
  w.frame(2);
  EXPECT_FALSE(c.race) << "the old key no longer drives";
  w.e->input.setKey(Key::W, false);
  w.e->input.setKey(Key::T, true);
  w.frame(2);
  EXPECT_TRUE(c.race) << "the new key drives";
  w.e->input.setKey(Key::T, false);
  w.frame();
  EXPECT_FALSE(c.race);
  EXPECT_EQ(w.must("UI/DriveCanvas/Throttle/Label").getComponent<eng::Text>()->text(), "GO\n<key><color=#f2b705ff>T / \u2191</color></key>");
}

// A damaged file (a value that is no number) keeps the player's good keys; a stored key
// that is no key, a button out of range and a key another action holds each fall back
// to the shipped one alone. Reset puts every key back, the stored ones too.
TEST_F(PlayerKeys, DamagedValuesFallBackAloneAndResetRestoresTheShippedKeys) {
  TempDir dir;
  std::ofstream(dir.path / "settings.json")
      << "{\"KeyDriveForward\": 99999, \"PadBrake\": 40, \"KeyBrake\": 66, \"KeyHelp\": 75, \"KeyCamera\": \"x\", \"PadPause\": 5}";
  World w(dir.path.string());
  EXPECT_TRUE(fs::exists(dir.path / "settings.json.damaged"));
  EXPECT_EQ(game::readPlayerKeys(w.e->settings), 3);
  EXPECT_EQ(eng::keyFor(KeyAction::DriveForward), Key::W);
  EXPECT_EQ(eng::padButtonFor(KeyAction::Brake), PadButton::A);
  EXPECT_EQ(eng::keyFor(KeyAction::Brake), Key::B);
  EXPECT_EQ(eng::keyFor(KeyAction::Help), Key::H) << "K is the boom's";
  EXPECT_EQ(eng::keyFor(KeyAction::Camera), Key::V);
  EXPECT_EQ(eng::padButtonFor(KeyAction::Pause), PadButton::RB);

  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  ASSERT_TRUE(w.e->loadSceneNow(0));
  w.frame(2);
  EXPECT_EQ(eng::keyFor(KeyAction::Brake), Key::B) << "the scene read the same";
  auto& keys = *w.e->find("Options")->getComponent<game::KeysWindow>();
  keys.Open();
  keys.Reset();
  EXPECT_EQ(eng::keyFor(KeyAction::Brake), Key::Space);
  EXPECT_EQ(eng::padButtonFor(KeyAction::Pause), PadButton::B);
  EXPECT_EQ(w.e->settings.get("KeyBrake"), static_cast<int>(Key::Space));
  EXPECT_EQ(w.e->settings.get("PadPause"), static_cast<int>(PadButton::B));
  EXPECT_FALSE(w.e->settings.has("KeyCamera")) << "what was never chosen stays unwritten";
  eng::setPlayerKeys({});
  EXPECT_EQ(game::readPlayerKeys(w.e->settings), 0) << "every stored value is a shipped key now";
  expectOneMeaningAKey();
}

// The keyboard's tilt stand-in leans from the straight ahead the player set: at rest it
// steers straight, leaning steers both ways, whatever the hold.
TEST_F(PlayerKeys, TheTiltStandInFollowsTheNeutral) {
  for (const eng::Vec3 n : {eng::Vec3{0, 0, -1}, eng::Vec3{0, -0.8f, -0.6f}, eng::Vec3{-1, 0, 0}, eng::Vec3{0.3f, -0.9f, 0.2f}}) {
    SCOPED_TRACE(std::to_string(n.x) + ", " + std::to_string(n.y) + ", " + std::to_string(n.z));
    game::TiltCalibration t;
    t.neutral = n;
    eng::setStandInNeutral(n);
    EXPECT_NEAR(t.steer(eng::standInReading(0)), 0, 1e-5f);
    EXPECT_NEAR(t.steer(eng::standInReading(1)), 1, 1e-5f) << "a full lean is full lock, as before";
    EXPECT_NEAR(t.steer(eng::standInReading(-1)), -1, 1e-5f);
    EXPECT_GT(t.steer(eng::standInReading(0.2f)), 0.1f);
  }
}

}  // namespace
