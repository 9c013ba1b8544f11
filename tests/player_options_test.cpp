// The player's options: stored with the settings, read back after a restart, applied to
// the engine and the HUD, kept through a damaged settings file, and laid out for either hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/session.h"
#include "game/core/PlayerOptions.h"
#include "game/level/MarkerStyle.h"
#include "game/menus/OptionsWindow.h"
#include "level_world.h"
#include "platform/keymap.h"
#include "platform/render_model.h"

namespace {

namespace fs = std::filesystem;
using game::PlayerOptions;
using leveltest::World;

// A fresh folder of the test's own under $TMPDIR, removed at the end.
struct TempDir {
  fs::path path;
  TempDir() {
    std::string t = (fs::temp_directory_path() / "exc-options-XXXXXX").string();
    if (!mkdtemp(t.data())) ADD_FAILURE() << "mkdtemp failed";
    path = t;
  }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

void writeFile(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

float volume(const eng::Engine& e, eng::SoundGroup g) { return e.volumes[static_cast<size_t>(g)]; }

// Loads a shipped scene (0 main menu, 2 gameplay at level 1).
void loadShipped(World& w, int scene) {
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  w.gm().CurrentLevel = 1;
  ASSERT_TRUE(w.e->loadSceneNow(scene));
  w.frame(2);
}

game::OptionsWindow& window(World& w) { return *w.e->find("Options")->getComponent<game::OptionsWindow>(); }

// A tipped, turned hold (sitting, the phone leaned 25 degrees as a wheel).
const eng::Vec3 kHeldTurned{0.338f, -0.725f, -0.6f};

// What tilt steering makes of `reading` in the level.
float tiltSteering(World& w, const eng::Vec3& reading) {
  w.gm().controlNumber = 2;
  w.e->input.setAcceleration(reading);
  w.frame();
  return w.e->find("gameScenario")->getComponent<eng::DriveInput>()->Horizontal;
}
eng::Slider& sliderOf(World& w, const std::string& path) { return *w.must(path).getComponent<eng::Slider>(); }

// Each option, changed through the settings window of the main menu, is stored, read back
// by a restarted game and applied in the level; a damaged value elsewhere in the file
// costs none of them.
TEST(PlayerOptions, EachOptionIsStoredReadBackAfterARestartAndApplied) {
  struct Case {
    const char* what;
    std::function<void(World&)> change;  // in the main menu's open settings window
    std::function<void(World&)> applied;  // in a level after the restart
  };
  const std::string win = "Canvas/OptionsDialog/Window/";
  const Case cases[] = {
      {"music volume", [&](World& w) { sliderOf(w, win + "MusicSlider").setValue(30); },
       [](World& w) { EXPECT_FLOAT_EQ(volume(*w.e, eng::SoundGroup::Music), 0.3f); }},
      {"machine volume", [&](World& w) { sliderOf(w, win + "MachineSlider").setValue(45); },
       [](World& w) { EXPECT_FLOAT_EQ(volume(*w.e, eng::SoundGroup::Machine), 0.45f); }},
      {"interface volume", [&](World& w) { sliderOf(w, win + "InterfaceSlider").setValue(0); },
       [](World& w) { EXPECT_FLOAT_EQ(volume(*w.e, eng::SoundGroup::Interface), 0.0f); }},
      {"text size", [&](World& w) { w.e->ui->click(w.must(win + "TextSizeButton")), w.e->ui->click(w.must(win + "TextSizeButton")); },
       [](World& w) { EXPECT_FLOAT_EQ(w.e->ui->textScale, 1.5f); }},
      {"left hand", [&](World& w) { w.e->ui->click(w.must(win + "HandButton")); },
       [](World& w) {
         EXPECT_TRUE(window(w).mirrored());
         EXPECT_LT(w.e->ui->screenRect(w.must("UI/DriveCanvas/Throttle")).center().x, w.e->ui->screenSize.x / 2) << "pedals on the left";
       }},
      {"vibration", [&](World& w) { w.e->ui->click(w.must(win + "VibrationButton")); },
       [](World& w) { EXPECT_FALSE(window(w).options().vibration); }},
      {"marker colours", [&](World& w) { w.e->ui->click(w.must(win + "ColourVisionButton")); },
       [](World& w) {
         const eng::Color c = w.must(w.dest(1, 0)).getComponent<eng::MinimapMarker>()->color;
         const eng::Color& want = game::kColourVisionMarkers.dig;
         EXPECT_NEAR(c.r, want.r, 0.004f);
         EXPECT_NEAR(c.g, want.g, 0.004f);
         EXPECT_NEAR(c.b, want.b, 0.004f);
       }},
      // Lying flat, a twentieth of g to the right steers 0.15 at the shipped sensitivity.
      {"tilt sensitivity", [&](World& w) { sliderOf(w, win + "TiltSensitivitySlider").setValue(200); },
       [](World& w) { EXPECT_NEAR(tiltSteering(w, {0.05f, 0, -1}), 0.3f, 0.01f); }},
      {"tilt dead zone", [&](World& w) { sliderOf(w, win + "TiltDeadZoneSlider").setValue(30); },
       [](World& w) {
         EXPECT_EQ(tiltSteering(w, {0.05f, 0, -1}), 0.0f);
         EXPECT_GT(tiltSteering(w, {0.2f, 0, -1}), 0.3f);
       }},
      {"straight ahead", [&](World& w) {
         w.e->input.setAcceleration(kHeldTurned);
         w.e->ui->click(w.must(win + "SetStraightButton"));
       },
       [](World& w) {
         EXPECT_NEAR(tiltSteering(w, kHeldTurned), 0.0f, 2e-3f);
         EXPECT_EQ(eng::standInReading(0), kHeldTurned) << "the keyboard's stand-in rests there too";
       }},
  };
  for (const Case& c : cases) {
    for (bool damaged : {false, true}) {
      SCOPED_TRACE(std::string(c.what) + (damaged ? ", then a damaged value in the file" : ""));
      TempDir dir;
      {
        World w(dir.path.string());
        loadShipped(w, 0);
        w.e->ui->click(w.must("Canvas/SettingsButton"));
        w.frame();
        ASSERT_TRUE(w.active(win.substr(0, win.size() - 1)));
        c.change(w);
        w.frame(2);
        w.e->ui->click(w.must(win + "DoneButton"));
        w.frame();
        EXPECT_FALSE(w.active("Canvas/OptionsDialog"));
      }
      if (damaged) {
        std::ifstream in(dir.path / "settings.json");
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t brace = text.rfind('}');
        ASSERT_NE(brace, std::string::npos);
        writeFile(dir.path / "settings.json", text.substr(0, brace) + ", \"level\": \"three\"}");
      }
      World w(dir.path.string());
      loadShipped(w, 2);
      c.applied(w);
      if (damaged) {
        EXPECT_TRUE(fs::exists(dir.path / "settings.json.damaged"));
      }
      eng::setStandInNeutral({0, 0, -1});  // the keyboard's stand-in is the process's
    }
  }
}

// Values the game never writes read as the defaults, each on its own.
TEST(PlayerOptions, StoredValuesOutOfRangeReadAsDefaults) {
  struct Case {
    const char* key;
    int stored;
    std::function<bool(const PlayerOptions&)> isDefault;
  };
  const Case cases[] = {
      {"MusicVolume", 101, [](const PlayerOptions& o) { return o.musicVolume == 100; }},
      {"MachineVolume", -1, [](const PlayerOptions& o) { return o.machineVolume == 100; }},
      {"InterfaceVolume", 1 << 30, [](const PlayerOptions& o) { return o.interfaceVolume == 100; }},
      {"TextSize", 130, [](const PlayerOptions& o) { return o.textSize == 100; }},
      {"TextSize", 0, [](const PlayerOptions& o) { return o.textSize == 100; }},
      {"LeftHanded", 2, [](const PlayerOptions& o) { return !o.leftHanded; }},
      {"Vibration", -5, [](const PlayerOptions& o) { return o.vibration; }},
      {"ColourVision", 7, [](const PlayerOptions& o) { return !o.colourVision; }},
      {"TiltSensitivity", 10, [](const PlayerOptions& o) { return o.tilt.sensitivity == 100; }},
      {"TiltSensitivity", 251, [](const PlayerOptions& o) { return o.tilt.sensitivity == 100; }},
      {"TiltDeadZone", 51, [](const PlayerOptions& o) { return o.tilt.deadZone == 0; }},
      {"TiltDeadZone", -1, [](const PlayerOptions& o) { return o.tilt.deadZone == 0; }},
  };
  for (const Case& c : cases) {
    eng::Settings s;
    s.openInMemory();
    s.set("MusicVolume", 40);  // a good neighbour stays as it is
    s.set(c.key, c.stored);
    const PlayerOptions o = PlayerOptions::read(s);
    EXPECT_TRUE(c.isDefault(o)) << c.key << " = " << c.stored;
    if (std::string(c.key) != "MusicVolume") {
      EXPECT_EQ(o.musicVolume, 40) << c.key;
    }
  }
}

// The neutral is three values that mean something only together: one missing or out of
// range, or a reading no device gives, and straight ahead is lying flat again.
TEST(PlayerOptions, AStoredNeutralReadsOnlyWholeAndPlausible) {
  struct Case {
    const char* what;
    std::vector<std::pair<const char*, int>> stored;
    eng::Vec3 neutral;
  };
  const eng::Vec3 flat{0, 0, -1};
  const Case cases[] = {
      {"whole", {{"TiltNeutralX", 300}, {"TiltNeutralY", -700}, {"TiltNeutralZ", -600}}, {0.3f, -0.7f, -0.6f}},
      {"an axis missing", {{"TiltNeutralX", 300}, {"TiltNeutralY", -700}}, flat},
      {"an axis out of range", {{"TiltNeutralX", 300}, {"TiltNeutralY", -70000}, {"TiltNeutralZ", -600}}, flat},
      {"too weak for gravity", {{"TiltNeutralX", 10}, {"TiltNeutralY", -10}, {"TiltNeutralZ", 0}}, flat},
  };
  for (const Case& c : cases) {
    eng::Settings s;
    s.openInMemory();
    s.set("TiltSensitivity", 150);  // a good neighbour stays as it is
    for (const auto& [k, v] : c.stored) s.set(k, v);
    const PlayerOptions o = PlayerOptions::read(s);
    EXPECT_EQ(o.tilt.neutral, c.neutral) << c.what;
    EXPECT_EQ(o.tilt.sensitivity, 150) << c.what;
  }
}

// A settings file that cannot be read is left alone: the options chosen still apply
// while the game runs, and nothing is written over the file.
TEST(PlayerOptions, AnUnreadableFileIsLeftAloneAndTheChoicesApplyInMemory) {
  TempDir dir;
  fs::create_directories(dir.path / "settings.json");  // there, and no file to read
  World w(dir.path.string());
  ASSERT_TRUE(w.e->settings.held());
  loadShipped(w, 2);
  window(w).Open();
  sliderOf(w, "UI/HUD/OptionsDialog/Window/MusicSlider").setValue(40);
  w.frame();
  window(w).TextSize();
  w.frame(2);
  EXPECT_FLOAT_EQ(volume(*w.e, eng::SoundGroup::Music), 0.4f);
  EXPECT_FLOAT_EQ(w.e->ui->textScale, 1.25f);
  EXPECT_TRUE(fs::is_directory(dir.path / "settings.json"));
  EXPECT_TRUE(fs::is_empty(dir.path / "settings.json"));
}

// From the pause window, in a level: a volume applies while the level plays, without a restart.
TEST(PlayerOptions, PauseReachesTheWindowAndAVolumeAppliesAtOnce) {
  World w;
  loadShipped(w, 2);
  w.e->ui->click(w.must("UI/HUD/PauseButton"));
  w.frame();
  ASSERT_TRUE(w.active("UI/HUD/PauseDialog"));
  w.e->ui->click(w.must("UI/HUD/PauseDialog/Window/OptionsButton"));
  w.frame();
  ASSERT_TRUE(w.active("UI/HUD/OptionsDialog"));
  sliderOf(w, "UI/HUD/OptionsDialog/Window/MachineSlider").setValue(20);
  w.frame();
  EXPECT_FLOAT_EQ(volume(*w.e, eng::SoundGroup::Machine), 0.2f);
  EXPECT_EQ(w.e->settings.get("MachineVolume", 100), 20);
  EXPECT_EQ(w.must("UI/HUD/OptionsDialog/Window/MachineLabel").getComponent<eng::Text>()->text(), "Machines 20\u00a0%");
  // The sound switch is not the volume's: a volume off zero leaves the sound off.
  w.e->soundOn = false;
  sliderOf(w, "UI/HUD/OptionsDialog/Window/MachineSlider").setValue(80);
  w.frame();
  EXPECT_FALSE(w.e->soundOn);
}

// Both hands: from 4:3 to 21:9, with and without a phone's safe-area insets, every driving
// button, the arm button and the open arm panel stay inside the safe area and clear of the
// minimap, the clock and the top buttons, the two clusters stay apart, the left arrow stays
// left of the right one, and the pedals sit on the side of the hand the layout is for.
// What the driving controls never cover, whichever side they are on.
const char* const kStayClear[] = {"UI/HUD/MiniMapCircle", "UI/HUD/Timer", "UI/HUD/PlayClock", "UI/HUD/AlertBar",
                                  "UI/HUD/PauseButton", "UI/HUD/SettingsButton", "UI/HUD/HelpButton", "UI/HUD/CameraButton"};
bool overlap(const eng::Rect2& a, const eng::Rect2& b) {
  return a.min.x < b.max.x - 0.5f && b.min.x < a.max.x - 0.5f && a.min.y < b.max.y - 0.5f && b.min.y < a.max.y - 0.5f;
}

TEST(PlayerOptions, BothHandsLayoutsFitEveryLandscapeShape) {
  const eng::Vec2 screens[] = {{1440, 1080}, {1280, 960}, {1728, 1080}, {1920, 1080}, {2340, 1080}, {2400, 1080}, {2520, 1080}};
  for (bool left : {false, true}) {
    World w;
    w.e->settings.set("LeftHanded", left ? 1 : 0);
    loadShipped(w, 2);
    ASSERT_EQ(window(w).mirrored(), left);
    for (const eng::Ui::Insets& in : {eng::Ui::Insets{}, eng::Ui::Insets{132, 0, 132, 63}, eng::Ui::Insets{0, 0, 150, 40}})
    for (const eng::Vec2& s : screens) {
      SCOPED_TRACE(std::string(left ? "left hand " : "right hand ") + std::to_string(int(s.x)) + "x" + std::to_string(int(s.y)) +
                   " insets " + std::to_string(int(in.left)) + "/" + std::to_string(int(in.right)) + "/" + std::to_string(int(in.bottom)));
      w.e->ui->screenSize = s;
      w.e->ui->insets = in;
      auto rect = [&](const char* p) { return w.e->ui->screenRect(w.must(p)); };
      for (const char* p : {"UI/DriveCanvas/Left", "UI/DriveCanvas/Right", "UI/DriveCanvas/Throttle", "UI/DriveCanvas/Brake",
                            "UI/DriveCanvas/Reverse", "UI/HUD/Exacavator"}) {
        const eng::Rect2 r = rect(p);
        EXPECT_GT(r.size().x, 0.0f) << p << " shown";
        EXPECT_GE(r.min.x, in.left - 0.5f) << p;
        EXPECT_GE(r.min.y, in.top - 0.5f) << p;
        EXPECT_LE(r.max.x, s.x - in.right + 0.5f) << p;
        EXPECT_LE(r.max.y, s.y - in.bottom + 0.5f) << p;
        for (const char* q : kStayClear) {
          EXPECT_FALSE(overlap(r, rect(q))) << p << " covers " << q;
        }
      }
      for (size_t i = 0; i < std::size(kStayClear); ++i)  // the top row, mirrored too, keeps apart
        for (size_t j = i + 1; j < std::size(kStayClear); ++j) {
          EXPECT_FALSE(overlap(rect(kStayClear[i]), rect(kStayClear[j]))) << kStayClear[i] << " and " << kStayClear[j];
        }
      const eng::Rect2 l = rect("UI/DriveCanvas/Left"), r = rect("UI/DriveCanvas/Right");
      EXPECT_LT(l.max.x, r.min.x) << "the left arrow is left of the right one";
      float pedalMin = 1e9f, pedalMax = -1e9f;
      for (const char* p : {"UI/DriveCanvas/Throttle", "UI/DriveCanvas/Brake", "UI/DriveCanvas/Reverse"})
        pedalMin = std::min(pedalMin, rect(p).min.x), pedalMax = std::max(pedalMax, rect(p).max.x);
      if (left) {
        EXPECT_LT(pedalMax, l.min.x) << "pedals left of the steering";
      } else {
        EXPECT_GT(pedalMin, r.max.x) << "pedals right of the steering";
      }
      w.send("exacavatorControls");  // the arm panel open covers the driving buttons
      const eng::Rect2 panel = rect("UI/HUD/ArmPanel");
      EXPECT_GE(panel.min.x, in.left - 0.5f);
      EXPECT_LE(panel.max.x, s.x - in.right + 0.5f);
      EXPECT_EQ(panel.center().x < s.x / 2, left) << "the arm panel on the hand's side";
      for (const char* q : kStayClear) {
        EXPECT_FALSE(overlap(panel, rect(q))) << "the arm panel covers " << q;
      }
      w.send("exacavatorControls");
    }
  }
}

// Flipping the hand twice gives the authored layout back, to the pixel.
TEST(PlayerOptions, TheHandFlipsBackExactly) {
  World w;
  loadShipped(w, 2);
  EXPECT_TRUE(w.e->settings.values().empty()) << "options never changed are not written";
  const char* paths[] = {"UI/DriveCanvas/Left", "UI/DriveCanvas/Throttle", "UI/HUD/Exacavator", "UI/HUD/ArmPanel", "UI/HUD/MiniMapCircle",
                         "UI/HUD/PauseButton"};
  std::vector<eng::Rect2> before;
  for (const char* p : paths) before.push_back(w.e->ui->screenRect(w.must(p)));
  window(w).Hand();
  EXPECT_NE(w.e->ui->screenRect(w.must(paths[1])).min.x, before[1].min.x);
  window(w).Hand();
  for (size_t i = 0; i < std::size(paths); ++i) {
    EXPECT_FLOAT_EQ(w.e->ui->screenRect(w.must(paths[i])).min.x, before[i].min.x) << paths[i];
    EXPECT_FLOAT_EQ(w.e->ui->screenRect(w.must(paths[i])).max.x, before[i].max.x) << paths[i];
  }
}

}  // namespace

#include "excavator_fixture.h"
#include "game/excavator/hookController.h"

namespace {

// A pick, a tip and a level's end buzz the device; with vibration off, none does.
class Haptics : public testing_excavator::World {
 protected:
  Haptics() {
    auto& b = e.createObject("Bucket");
    hook = b.addComponent<game::hookController>();
    bucket = &b;
  }
  void touch(eng::GameObject& other) { e.sendTrigger(*bucket, other, eng::Engine::TriggerPhase::Stay); }
  eng::GameObject* bucket;
  game::hookController* hook;
};

TEST_F(Haptics, APickAndATipBuzzUnlessVibrationIsOff) {
  for (bool on : {true, false}) {
    SCOPED_TRACE(on ? "vibration on" : "vibration off");
    services.vibrations.clear();
    e.settings.set("Vibration", on ? 1 : 0);
    hook->once = hook->destCheck = false;
    gm().CurrentLevel = 1;
    auto& pile = tagged("SandPile", "sand");
    top->setValue(0);
    touch(pile);
    ASSERT_TRUE(hook->once) << "picked";
    auto& drop = tagged("Drop", "bounds");
    top->setValue(80);
    touch(drop);
    const std::vector<int> want = on ? std::vector<int>{game::kPickPulseMs, game::kPickPulseMs} : std::vector<int>{};
    EXPECT_EQ(services.vibrations, want);
    e.destroyImmediate(pile);
    e.destroyImmediate(drop);
  }
}

TEST(HapticsAtTheEnd, ALevelsEndBuzzes) {
  for (bool on : {true, false}) {
    leveltest::World w;
    w.e->settings.set("Vibration", on ? 1 : 0);
    w.load(1);
    w.services.vibrations.clear();
    w.lm().Objectives = 0;
    w.send("OnLevelCheck");
    const std::vector<int> want = on ? std::vector<int>{game::kLevelEndPulseMs} : std::vector<int>{};
    EXPECT_EQ(w.services.vibrations, want) << on;
  }
}

}  // namespace

#include "platform/render_model.h"

namespace {

// Gravity as the device reads it after turning it like a steering wheel by `deg` to the
// right (clockwise as the player sees the screen): the reading turns the other way.
eng::Vec3 wheel(const eng::Vec3& g, float deg) {
  const float r = glm::radians(deg), c = std::cos(r), s = std::sin(r);
  return {g.x * c - g.y * s, g.x * s + g.y * c, g.z};
}

// However the device is held when "Set straight" is chosen, holding it so steers straight,
// leaning right steers right and left steers left, by about as much.
TEST(TiltCalibration, EveryHoldSteersStraightAtItsNeutralAndLeansBothWays) {
  struct Case {
    const char* hold;
    eng::Vec3 neutral, right;  // the reading held straight, and leaned 10 degrees right
  };
  const float s10 = std::sin(glm::radians(10.0f)), c10 = std::cos(glm::radians(10.0f));
  const eng::Vec3 upright{0, -1, 0}, sitting{0, -0.707f, -0.707f}, lockedSideways{-1, 0, 0}, lockedOtherWay{1, 0, 0};
  const Case cases[] = {
      {"upright in landscape", upright, wheel(upright, 10)},
      {"sitting, tipped back", sitting, wheel(sitting, 10)},
      {"portrait-locked tablet held sideways", lockedSideways, wheel(lockedSideways, 10)},
      {"portrait-locked, the other way round", lockedOtherWay, wheel(lockedOtherWay, 10)},
      {"lying flat, face up", {0, 0, -1}, {s10, 0, -c10}},
      {"lying in bed, face down", {0, 0, 1}, {s10, 0, c10}},
  };
  for (const Case& c : cases) {
    game::TiltCalibration t;
    t.neutral = c.neutral;
    const eng::Vec3 left = c.neutral - (c.right - c.neutral);
    EXPECT_NEAR(t.steer(c.neutral), 0, 1e-5f) << c.hold;
    EXPECT_GT(t.steer(c.right), 0.3f) << c.hold;
    EXPECT_LT(t.steer(left), -0.3f) << c.hold;
  }
}

TEST(TiltCalibration, SensitivityScalesAndTheDeadZoneHoldsSmallLeansStraight) {
  game::TiltCalibration t;
  t.neutral = {0, -1, 0};
  const eng::Vec3 small = wheel(t.neutral, 2), big = wheel(t.neutral, 8);
  const float base = t.steer(small);
  t.sensitivity = 200;
  EXPECT_NEAR(t.steer(small), 2 * base, 1e-4f);
  t.sensitivity = 100;
  t.deadZone = 20;
  EXPECT_EQ(t.steer(small), 0.0f) << "inside the dead zone";
  EXPECT_GT(t.steer(big), 0.0f);
  EXPECT_EQ(t.steer(wheel(t.neutral, 60)), 1.0f) << "full lock still reached";
}

// In a level with tilt steering: "Set straight" with the device held tipped and turned
// makes that hold drive straight, and the calibration survives a restart.
TEST(TiltCalibration, SetStraightInTheSettingsWindowDrivesStraightAfterARestart) {
  TempDir dir;
  const eng::Vec3 held = wheel({0, -0.8f, -0.6f}, 25);
  {
    World w(dir.path.string());
    loadShipped(w, 2);
    w.gm().controlNumber = 2;
    w.e->input.setAcceleration(held);
    w.frame();
    auto* drive = w.e->find("gameScenario")->getComponent<eng::DriveInput>();
    EXPECT_GT(drive->Horizontal, 0.5f) << "uncalibrated, the turned hold steers";
    window(w).Open();
    window(w).SetStraight();
    window(w).Close();
    w.frame();
    EXPECT_NEAR(drive->Horizontal, 0, 2e-3f);  // the neutral is kept in thousandths of g
  }
  World w(dir.path.string());
  loadShipped(w, 2);
  w.gm().controlNumber = 2;
  w.e->input.setAcceleration(held);
  w.frame();
  auto* drive = w.e->find("gameScenario")->getComponent<eng::DriveInput>();
  EXPECT_NEAR(drive->Horizontal, 0, 2e-3f);
  w.e->input.setAcceleration(wheel(held, -10));
  w.frame();
  EXPECT_LT(drive->Horizontal, -0.3f) << "leaning left from the neutral";
}

}  // namespace
