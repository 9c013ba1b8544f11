// Developer aids: the frame-rate overlay and the screenshot / free camera tool.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "app/dev_tools.h"
#include "app/session.h"
#include "device/headless.h"
#include "game/tools/EasyFramerateCounter.h"
#include "game/tools/ScreenShotScript.h"
#include "platform/engine.h"
#include "platform/keymap.h"
#include "platform/ui.h"
#include "temp_folder.h"

using game::EasyFramerateCounter;
using game::RotationAxes;
using game::ScreenShotScript;

namespace {

// Captures are stamped with the game time they were asked for.
struct TimedServices : dev::HeadlessServices {
  // Filled in after construction, because the engine itself needs the services first. It must be
  // set again whenever a test replaces the engine.
  eng::Engine* engine = nullptr;
  std::vector<double> captureTimes;
  std::vector<float> captureScales;
  // Notes game time and time scale at the moment of the request, then passes it on, so the base
  // class still records it in captures.
  std::string captureScreenshot(std::string_view f, int factor) override {
    captureTimes.push_back(engine->time.time());
    captureScales.push_back(engine->time.timeScale());
    return HeadlessServices::captureScreenshot(f, factor);
  }
};

// The services are declared before the engine, so they are destroyed after it; the engine is built
// on them. Settings stay in memory, and log lines still reach the listener although the log is
// quiet.
struct ToolFixture : ::testing::Test {
  TimedServices services;
  std::unique_ptr<eng::Engine> engine;
  std::vector<std::string> debug;

  void SetUp() override {
    engine = std::make_unique<eng::Engine>(services);
    services.engine = engine.get();
    engine->settings.openInMemory();
    engine->log.quiet = true;
    engine->log.addListener([this](eng::LogKind, std::string_view l) { debug.emplace_back(l); });
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
  }
  // Presses and releases a key over two frames; the release is seen in the second.
  void tap(eng::Key k, double dt = 1.0 / 60) {
    engine->input.setKey(k, true);
    engine->frame(dt);
    engine->input.setKey(k, false);
    engine->frame(dt);
  }
  // Counts lines that equal the text completely, not lines that merely contain it.
  size_t count(std::string_view line) const { return static_cast<size_t>(std::count(debug.begin(), debug.end(), line)); }
};

struct OverlayFixture : ToolFixture {
  eng::Text* label = nullptr;
  EasyFramerateCounter* counter = nullptr;
  // The counter is added while its object is inactive, so that its label and the author's changes
  // are in place before it is activated.
  void make(const std::function<void(EasyFramerateCounter&)>& author = {}) {
    eng::GameObject& o = engine->createObject("Overlay");
    label = o.addComponent<eng::Text>();
    o.setActive(false);
    counter = o.addComponent<EasyFramerateCounter>();
    counter->FramerateCounterText = eng::Ref<eng::Text>(label);
    if (author) author(*counter);
    o.setActive(true);
  }
};

// Distance between two angles in degrees, whatever their turns.
float angleGap(float a, float b) {
  // The double fmod brings the difference into 0 to 360 even when it is negative. For 350 and 10
  // it is 340, and the shorter way round gives 20.
  const float d = std::fmod(std::fmod(a - b, 360.0f) + 360.0f, 360.0f);
  return std::min(d, 360.0f - d);
}

const char* kSpecs = "CPU: Headless CPU 2 cores \nRAM: 4096 MB\nGPU: None VRAM :0";
const char* kQuality = "\n\nQuality Settings: High\nDisplay: 1280 x 720 @ 60Hz\n\n";

}  // namespace

// ---- frame-rate overlay ---------------------------------------------------------------------

TEST_F(OverlayFixture, SmoothingOverstatesFirstFramesThenSettles) {
  make();
  std::vector<int> shown;
  for (int i = 0; i < 60; ++i) {
    engine->frame(1.0 / 60);
    shown.push_back(counter->shownRate());
  }
  // Each frame moves the smoothed time a tenth of the way from 0 towards 1/60, so after n frames
  // the rate is 60 / (1 - 0.9^n), with the fraction cut off. The first step comes just under 600
  // and shows 599; the tenth gives 60 / 0.6513 = 92.1.
  EXPECT_EQ(shown[0], 599);
  EXPECT_EQ(shown[9], 92);
  EXPECT_GT(shown[38], 60);
  // At frame 39 the formula still gives just over 61, and at frame 40 it gives 60.9, which is cut
  // to 60.
  for (int i = 39; i < 60; ++i) EXPECT_EQ(shown[i], 60) << "frame " << i + 1;
  EXPECT_EQ(label->text(), std::string(kSpecs) + kQuality + "FPS: <color=#00ff00ff>60</color>");
}

TEST_F(OverlayFixture, ColourComparesTargetWithShownRate) {
  // Both specification blocks are off, so the label holds nothing but the rate line.
  make([](EasyFramerateCounter& c) { c.PcSpecs = c.QualitySpecs = false; });
  frames(60);
  ASSERT_EQ(counter->shownRate(), 60);
  // Red means the target is above the shown rate, yellow that they are equal, green that it is
  // below. The shown rate is whole, so a target of 60.5 or 59.5 can never equal it.
  const std::pair<float, const char*> cases[] = {
      {61, "<color=#ff0000ff>"}, {60, "<color=#ffff00ff>"}, {59, "<color=#00ff00ff>"},
      {60.5f, "<color=#ff0000ff>"}, {59.5f, "<color=#00ff00ff>"},  // a fraction is never yellow
  };
  for (auto& [target, tag] : cases) {
    counter->targetFrameRate = target;
    frames(1);
    EXPECT_EQ(label->text(), std::string("FPS: ") + tag + "60</color>") << "target " << target;
  }
}

TEST_F(OverlayFixture, SpecBlocksFollowTheirFlags) {
  make([](EasyFramerateCounter& c) { c.QualitySpecs = false; });
  frames(1);
  // The blank lines around the rate belong to the quality block. Without that block, "FPS" follows
  // the hardware text directly.
  EXPECT_EQ(label->text(), std::string(kSpecs) + "FPS: <color=#00ff00ff>599</color>");
}

TEST_F(OverlayFixture, FrozenGameTimeShowsTheBound) {
  make([](EasyFramerateCounter& c) { c.PcSpecs = c.QualitySpecs = false; });
  frames(60);
  engine->setTimeScale(0);
  frames(1);
  EXPECT_EQ(counter->shownRate(), 66);  // still decaying: 1 / (0.9 x 1/60)
  frames(1500);  // long enough for the smoothed time to reach exactly 0
  // With a smoothed time of 0 there is no rate to compute, so the upper bound is shown instead.
  EXPECT_EQ(counter->shownRate(), EasyFramerateCounter::kMaxShownRate);
  EXPECT_EQ(label->text(), "FPS: <color=#00ff00ff>9999</color>");
  engine->setTimeScale(1);
  frames(1);
  // The smoothed time starts from 0 again, so the first running frame repeats the very first step.
  EXPECT_EQ(counter->shownRate(), 599);  // recovers like a fresh start
}

TEST_F(OverlayFixture, KeyTogglesAndHiddenOverlayKeepsItsSmoothing) {
  make([](EasyFramerateCounter& c) {
    c.PcSpecs = c.QualitySpecs = false;
    c.keyCode = eng::Key::F1;
  });
  frames(1);
  EXPECT_EQ(counter->shownRate(), 599);
  // The toggle happens on release. The press frame still makes the second smoothing step (315),
  // and the release frame hides the overlay before it makes another.
  engine->input.setKey(eng::Key::F1, true);
  frames(1);
  engine->input.setKey(eng::Key::F1, false);
  frames(1);
  EXPECT_FALSE(counter->visible);
  EXPECT_EQ(label->text(), "");
  frames(100);
  EXPECT_EQ(label->text(), "");
  tap(eng::Key::F1);
  EXPECT_TRUE(counter->visible);
  // Shown again in the release frame, resuming from the value before hiding: this is
  // the third smoothing step (599, 315, then 221), not a fresh start.
  EXPECT_EQ(label->text(), "FPS: <color=#00ff00ff>" + std::to_string(counter->shownRate()) + "</color>");
  EXPECT_EQ(counter->shownRate(), 221);
}

TEST_F(OverlayFixture, NoKeyMeansNoToggle) {
  make();
  frames(1);
  // The counter's default key answers to none of these, so the overlay stays visible unless a key
  // is assigned.
  for (eng::Key k : {eng::Key::F1, eng::Key::Escape, eng::Key::A}) tap(k);
  EXPECT_TRUE(counter->visible);
}

// ---- screenshots ------------------------------------------------------------------------------

struct ShotFixture : ToolFixture {
  ScreenShotScript* tool = nullptr;
  // Settings are applied while the object is inactive, so they are in place before the tool starts
  // in the frame run here.
  void make(const std::function<void(ScreenShotScript&)>& author = {}) {
    eng::GameObject& o = engine->createObject("Camera");
    o.setActive(false);
    tool = o.addComponent<ScreenShotScript>();
    if (author) author(*tool);
    o.setActive(true);
    frames(1);  // start
  }
};

TEST_F(ShotFixture, NumbersKeepRisingAcrossRestarts) {
  const testutil::TempFolder data("shots");
  const std::string dir = data.str();
  for (int run = 0; run < 2; ++run) {
    // The old engine must be gone before the next one opens the same folder, because it saves its
    // settings as it is destroyed. The services live on, so captures from both runs add up in one
    // list.
    engine.reset();
    engine = std::make_unique<eng::Engine>(services);
    services.engine = engine.get();
    engine->log.quiet = true;
    engine->settings.open(dir, &engine->log);
    make();
    tap(eng::Key::F, 0.01);  // a frame too short for a physics step: one shot
    engine->frame(0.01);
    engine->settings.flush();
  }
  ASSERT_EQ(services.captures.size(), 2u);
  EXPECT_EQ(services.captures[0].file, "Image 1.png");
  EXPECT_EQ(services.captures[0].factor, 4);
  EXPECT_EQ(services.captures[1].file, "Image 2.png");
  // The stored value is the last number used, and the next shot takes one more. With nothing
  // stored, numbering begins at 1.
  EXPECT_EQ(engine->settings.get("ImageName"), 2);
  engine.reset();  // it saves into the folder on the way out
}

TEST_F(ShotFixture, OneReleaseOfFTakesOneShotHoweverManyPhysicsSteps) {
  // Stored before the tool exists. The three shots of the loop then become 42, 43 and 44.
  engine->settings.set("ImageName", 41);
  make([](ScreenShotScript& s) { s.ImagePrefix = "Site "; });
  for (double frame : {0.05, 0.1, 0.3}) {  // two, five and the capped number of physics steps
    SCOPED_TRACE(frame);
    services.captures.clear();
    engine->input.setKey(eng::keyFor(eng::KeyAction::Screenshot), true);
    engine->frame(0.01);
    engine->input.setKey(eng::keyFor(eng::KeyAction::Screenshot), false);
    engine->frame(frame);
    // One more frame of the same length shows that the release is not acted on a second time.
    engine->frame(frame);
    ASSERT_EQ(services.captures.size(), 1u);
  }
  EXPECT_EQ(services.captures[0].file, "Site 44.png");
  EXPECT_EQ(engine->settings.get("ImageName"), 44);
  EXPECT_EQ(count("Taking Screen Shot"), 3u);
  EXPECT_EQ(count("Done Screen Shot Capture"), 3u);
}

TEST_F(ShotFixture, TimedRunSpacesShotsByGameTime) {
  make();
  tap(eng::keyFor(eng::KeyAction::TimedShotsStart), 0.02);  // the release frame holds a physics step
  const double started = engine->time.time();
  frames(120);
  // A reference to the live list, so its size below keeps up with new shots. That is why taken is
  // copied before the last run of frames.
  const auto& t = services.captureTimes;
  ASSERT_GE(t.size(), 10u);
  for (float s : services.captureScales) EXPECT_EQ(s, 0.0f);  // every shot with game time frozen
  for (size_t i = 1; i < t.size(); ++i) {
    const double gap = t[i] - t[i - 1];
    // The interval of 1/12 second is five frames of 1/60. A shot can only fall on a frame, so the
    // gap may run over by up to one and a half frames, but never under.
    EXPECT_GT(gap, 1.0 / 12) << i;
    EXPECT_LT(gap, 1.0 / 12 + 1.5 / 60) << i;
  }
  // The first shot waits for its interval too; the margin of one frame allows for where in the
  // start frame the wait began.
  EXPECT_GT(t[0] - started, 1.0 / 12 - 1.0 / 60);
  EXPECT_EQ(count("Out of Screen Shot"), t.size());

  tap(eng::keyFor(eng::KeyAction::TimedShotsStop), 0.02);
  const size_t taken = t.size();
  frames(120);
  EXPECT_LE(t.size(), taken + 1);  // at most the shot already due in the stop frames
  EXPECT_EQ(engine->time.timeScale(), 1.0f);
  EXPECT_FALSE(tool->TakingScreenShots);
}

TEST_F(ShotFixture, StoppingCancelsAScheduledShot) {
  make();
  // Scheduled five seconds ahead. The 400 frames below cover about 6.7 seconds, so a shot that was
  // not cancelled would show up.
  tool->invoke("TakeScreenShot", 5);
  engine->input.setKey(eng::keyFor(eng::KeyAction::TimedShotsStop), true);
  engine->frame(0.02);
  engine->input.setKey(eng::keyFor(eng::KeyAction::TimedShotsStop), false);
  engine->frame(0.02);
  frames(400);
  EXPECT_TRUE(services.captures.empty());
}

TEST_F(ShotFixture, PauseKeyAndAShotDuringThePause) {
  make();
  tap(eng::Key::P);
  EXPECT_TRUE(tool->isPaused());
  EXPECT_EQ(engine->time.timeScale(), 0.0f);
  EXPECT_EQ(count("Pause"), 1u);
  // The pause flag and the time scale are separate: a shot sets the scale back to 1 but leaves the
  // flag alone. The next P therefore counts as a resume, not as a second pause.
  tap(eng::Key::F);  // the shot releases game time at the end of its frame step
  EXPECT_EQ(engine->time.timeScale(), 1.0f);
  EXPECT_TRUE(tool->isPaused());
  tap(eng::Key::P);
  EXPECT_FALSE(tool->isPaused());
  EXPECT_EQ(count("Resume"), 1u);
}

// ---- free camera ------------------------------------------------------------------------------

TEST_F(ShotFixture, PitchStaysInsideItsBoundsWhateverTheMouseDoes) {
  struct Case {
    RotationAxes axes;
    float mouseY, sensitivity, pitch;
  };
  // Mouse movement times sensitivity overshoots the limit in the first frame, as with 50 x 15 =
  // 750 degrees against 60. The later frames check that the pitch then stays at the limit.
  for (const Case& c : {Case{RotationAxes::MouseXAndY, 50, 15, 60}, Case{RotationAxes::MouseXAndY, -3, 400, -60},
                        Case{RotationAxes::MouseY, 7, 15, 60}, Case{RotationAxes::MouseY, -1000, 1, -60}}) {
    SCOPED_TRACE(static_cast<int>(c.axes));
    make([&](ScreenShotScript& s) {
      s.AllowMovement = true;
      s.axes = c.axes;
      s.sensitivityY = c.sensitivity;
    });
    // Drops lines logged by the start frame and earlier cases, so exactly one zoom line for each
    // of the 20 frames remains.
    debug.clear();
    for (int i = 0; i < 20; ++i) {
      engine->input.addMouseDelta(0.5f, c.mouseY);
      engine->frame(1.0 / 60);
    }
    EXPECT_EQ(tool->pitch(), c.pitch);
    const eng::Vec3 e = tool->gameObject().localEulerAngles();
    EXPECT_NEAR(angleGap(e.x, -c.pitch), 0.0f, 1e-2f);  // the local pitch is -rotationY
    EXPECT_NEAR(angleGap(e.z, 0), 0.0f, 1e-2f);         // roll forced to 0
    EXPECT_EQ(count("Zoom Value 0"), 20u);
    // Removed at once, so the next case's tool is the only one reacting to the mouse and writing
    // zoom lines.
    engine->destroyImmediate(tool->gameObject());
  }
}

TEST_F(ShotFixture, MouseXModeTurnsWithoutPitching) {
  make([](ScreenShotScript& s) {
    s.AllowMovement = true;
    s.axes = RotationAxes::MouseX;
  });
  engine->input.addMouseDelta(2, 100);
  frames(1);
  const eng::Vec3 e = tool->gameObject().localEulerAngles();
  EXPECT_EQ(tool->pitch(), 0.0f);
  EXPECT_NEAR(e.x, 0.0f, 1e-3f);
  // Two units of mouse movement turn the camera 30 degrees, so the default is 15 degrees a unit.
  // The vertical 100 is ignored in this mode.
  EXPECT_NEAR(e.y, 30.0f, 1e-3f);
}

TEST_F(ShotFixture, KeysMoveAndTheWheelZooms) {
  make([](ScreenShotScript& s) { s.AllowMovement = true; });
  engine->input.setKey(eng::Key::W, true);
  engine->input.setKey(eng::Key::D, true);
  frames(1, 0.01);  // no physics step: the one-frame move is MoveSpeed x frame time
  engine->input.setKey(eng::Key::W, false);
  engine->input.setKey(eng::Key::D, false);
  eng::Vec3 p = tool->gameObject().position();
  // The default speed of 20 over 0.01 seconds gives 0.2. Both axes get the full distance, so
  // moving diagonally is not slowed down.
  EXPECT_NEAR(p.z, 0.2f, 1e-4f);
  EXPECT_NEAR(p.x, 0.2f, 1e-4f);
  engine->input.addScroll(-1.5f);
  frames(1, 0.01);
  p = tool->gameObject().position();
  // A wheel movement of -1.5 pulls the camera back 15 units along its view, added to the 0.2 it
  // had already moved.
  EXPECT_NEAR(p.z, 0.2f - 15.0f, 1e-3f);
  EXPECT_EQ(tool->ZoomAmount, -1.5f);
}

TEST_F(ShotFixture, WithoutMovementTheCameraStaysPut) {
  make();
  engine->input.setKey(eng::Key::W, true);
  engine->input.addMouseDelta(3, 3);
  engine->input.addScroll(2);
  frames(10);
  EXPECT_EQ(tool->gameObject().position(), eng::Vec3(0.0f));
  EXPECT_EQ(tool->pitch(), 0.0f);
  // Not even the zoom line is logged, so the camera handling as a whole is skipped, not just its
  // result.
  EXPECT_EQ(count("Zoom Value 0"), 0u);
}

// ---- --dev-tools --------------------------------------------------------------------------------

TEST(DevToolsOption, PersistentOverlayAndCameraToolInEveryScene) {
  app::Options o;
  o.headless = true;
  o.devTools = true;
  const testutil::TempFolder data("devtools");
  o.dataDir = data.str();
  app::Session s(o);
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  s.step(1.0 / 60);
  eng::GameObject* tools = s.engine().find("DevTools");
  ASSERT_NE(tools, nullptr);
  EXPECT_TRUE(tools->persistent());
  s.engine().loadScene(1);
  s.step(1.0 / 60);
  s.step(1.0 / 60);
  // The same object must survive the scene change, not a new one of the same name, so the pointers
  // are compared.
  ASSERT_EQ(s.engine().find("DevTools"), tools);
  auto* counter = tools->getComponent<EasyFramerateCounter>();
  ASSERT_NE(counter, nullptr);
  EXPECT_NE(tools->getComponent<ScreenShotScript>(), nullptr);
  EXPECT_NE(tools->getComponent<eng::Canvas>(), nullptr);
  auto* text = tools->getComponentInChildren<eng::Text>();
  ASSERT_NE(text, nullptr);
  EXPECT_NE(text->text().find("FPS: "), std::string::npos);
  // Press and release need a step each, as the overlay reacts to the release. Its text then goes
  // empty while the object stays.
  s.engine().input.setKey(eng::Key::F1, true);
  s.step(1.0 / 60);
  s.engine().input.setKey(eng::Key::F1, false);
  s.step(1.0 / 60);
  EXPECT_EQ(text->text(), "");
}

TEST_F(ToolFixture, ScenesAuthorBothToolsByName) {
  // The scene file supplies what the other tests set in code: key, axes, prefix and factor.
  ASSERT_TRUE(engine->loadSceneFile(std::string(EXC_TEST_DATA) + "/overlay_scene.json"));
  auto* counter = engine->findObjectOfType<EasyFramerateCounter>();
  auto* tool = engine->findObjectOfType<ScreenShotScript>();
  ASSERT_NE(counter, nullptr);
  ASSERT_NE(tool, nullptr);
  EXPECT_EQ(counter->keyCode, eng::Key::F1);
  EXPECT_EQ(tool->axes, RotationAxes::MouseY);
  frames(1);
  // Only the quality block comes before the rate, so the scene has the hardware text switched off.
  EXPECT_EQ(counter->FramerateCounterText->text(), std::string(kQuality) + "FPS: <color=#00ff00ff>599</color>");
  tap(eng::Key::F, 0.01);
  ASSERT_EQ(services.captures.size(), 1u);
  // The prefix comes from the scene, and the number starts at 1 because the in-memory settings are
  // empty.
  EXPECT_EQ(services.captures[0].file, "Site 1.png");
  EXPECT_EQ(services.captures[0].factor, 2);
}
