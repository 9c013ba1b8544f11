#ifdef EXC_HAVE_WINDOW
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "device/headless.h"
#include "platform/engine.h"
#include "platform/render_model.h"
#include "platform/ui.h"
#include "render/audio_openal.h"
#include "render/sounds.h"
#include "app/session.h"
#include "level_world.h"
#include "temp_folder.h"

namespace {

TEST(RenderSounds, EveryClipIsAudibleShortAndUnclipped) {
  const auto clips = render::synthesiseClips();
  // One clip for every name the scenes may ask for (--check holds them to that list).
  const auto& names = eng::soundNames();
  ASSERT_EQ(clips.size(), names.size());
  for (size_t i = 0; i < clips.size(); ++i) {
    SCOPED_TRACE(names[i]);
    EXPECT_EQ(clips[i].name, names[i]);
    const auto& s = clips[i].samples;
    ASSERT_FALSE(s.empty());
    EXPECT_LT(s.size(), static_cast<size_t>(render::kSampleRate * 20));
    double energy = 0;
    int peak = 0;
    for (int16_t v : s) energy += static_cast<double>(v) * v, peak = std::max(peak, std::abs(static_cast<int>(v)));
    EXPECT_GT(std::sqrt(energy / static_cast<double>(s.size())), 500.0) << "too quiet";
    EXPECT_LT(peak, 32767) << "clipped";
  }
  // The loops join without a click: the step from the last sample to the first is no
  // bigger than the steps the sound takes anywhere inside.
  for (const auto& c : clips) {
    const std::string_view n = c.name;
    if (n != "music" && n != "engine" && n != "tracks" && n != "hydraulic") continue;
    int inside = 0;
    for (size_t i = 1; i < c.samples.size(); ++i) inside = std::max(inside, std::abs(c.samples[i] - c.samples[i - 1]));
    EXPECT_LE(std::abs(c.samples.front() - c.samples.back()), inside) << n;
  }
}

// With OpenAL's null device (ALSOFT_DRIVERS=null, as CTest sets it) the output follows the sources.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.log.quiet = true;
    engine.settings.openInMemory();
    if (!audio.init(engine.log)) GTEST_SKIP() << "no OpenAL device (set ALSOFT_DRIVERS=null)";
    audio.waitUntilReady();
  }
  void frame() {
    engine.frame(1.0 / 60);
    audio.update(engine);
  }
  dev::HeadlessServices services;
  eng::Engine engine{services};
  render::Audio audio;
};

TEST_F(AudioTest, SourcesStartStopRestartAndPlayOneShots) {
  auto& o = engine.createObject("Music");
  auto* src = o.addComponent<eng::AudioSource>();
  src->clip = "music";
  src->loop = true;
  frame();
  EXPECT_EQ(audio.soundingVoices(), 0) << "nothing plays before play()";
  src->play();
  frame();
  EXPECT_EQ(audio.soundingVoices(), 1);
  src->playOneShot("click");
  frame();
  EXPECT_EQ(audio.soundingVoices(), 2) << "a one-shot plays beside the clip";
  src->setEnabled(false);  // the sound setting switches the source off
  frame();
  EXPECT_EQ(audio.soundingVoices(), 1) << "only the one-shot may still ring out";
  src->playOneShot("click");
  frame();
  src->setEnabled(true);
  src->play();
  src->playOneShot("no such sound");
  frame();
  EXPECT_GE(audio.soundingVoices(), 1);
  o.setActive(false);  // a deactivated object falls silent
  frame();
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // the device plays in real time: let the click ring out
  frame();
  EXPECT_EQ(audio.soundingVoices(), 0);
}

// What a listener hears, rendered by OpenAL's loopback device instead of a sound card.
class HeardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine.log.quiet = true;
    engine.settings.openInMemory();
    if (!audio.initLoopback(engine.log, kRate)) GTEST_SKIP() << "OpenAL has no loopback device";
    audio.waitUntilReady();
  }
  // Advances a frame and returns the loudest sample heard over the next `seconds`.
  int heard(double seconds) {
    engine.frame(1.0 / 60);
    audio.update(engine);
    std::vector<int16_t> buf(static_cast<size_t>(seconds * kRate) * 2);
    audio.renderInto(buf.data(), static_cast<int>(buf.size() / 2));
    int peak = 0;
    for (int16_t v : buf) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak < kSilence ? 0 : peak;
  }
  // OpenAL applies a change of gain over its next block of mixing.
  int heardOnceSettled(double seconds) {
    heard(0.3);
    return heard(seconds);
  }
  static constexpr int kSilence = 40;  // below this a 16-bit sample is no sound
  static constexpr int kRate = 22050;
  dev::HeadlessServices services;
  eng::Engine engine{services};
  render::Audio audio;
};

TEST_F(HeardTest, TheSoundSettingSilencesEverythingThatPlays) {
  for (const char* clip : {"engine", "tracks", "hydraulic", "music"}) {
    auto* src = engine.createObject(clip).addComponent<eng::AudioSource>();
    src->clip = clip;
    src->loop = true;
    src->play();
  }
  engine.find("music")->getComponent<eng::AudioSource>()->playOneShot("level_complete");
  EXPECT_GT(heard(0.25), 2000);
  engine.soundOn = false;
  EXPECT_EQ(heardOnceSettled(0.25), 0);
  engine.soundOn = true;
  EXPECT_GT(heardOnceSettled(0.25), 2000);
}

TEST_F(HeardTest, EveryButtonPressClicks) {
  auto& canvas = engine.createObject("Canvas");
  canvas.addComponent<eng::Canvas>();
  auto& b = engine.createObject("Button", &canvas);
  b.addComponent<eng::RectTransform>();
  b.addComponent<eng::Button>();
  EXPECT_EQ(heard(0.1), 0) << "nothing plays";
  engine.ui->click(b);
  EXPECT_GT(heard(0.1), 2000) << "the press clicks";
  EXPECT_EQ(heard(0.1), 0) << "once";
  engine.soundOn = false;
  heardOnceSettled(0.1);
  engine.ui->click(b);
  EXPECT_EQ(heard(0.1), 0) << "not with the sound off";
}


// Each volume scales what its group plays, and only that; the sound switch still
// silences everything, whatever the volumes say.
TEST_F(HeardTest, EachVolumeReachesTheMixForItsOwnGroup) {
  auto* music = engine.createObject("music").addComponent<eng::AudioSource>();
  music->clip = "music";
  music->loop = true;
  music->group = eng::SoundGroup::Music;
  music->play();
  const int full = heardOnceSettled(0.5);
  ASSERT_GT(full, 2000);
  engine.volumes[static_cast<size_t>(eng::SoundGroup::Music)] = 0.25f;
  const int quarter = heardOnceSettled(0.5);
  EXPECT_GT(quarter, full / 6);
  EXPECT_LT(quarter, full / 3);
  engine.volumes[static_cast<size_t>(eng::SoundGroup::Machine)] = 0;
  engine.volumes[static_cast<size_t>(eng::SoundGroup::Interface)] = 0;
  EXPECT_NEAR(heardOnceSettled(0.5), quarter, full / 20) << "other groups' volumes leave music alone";
  engine.volumes[static_cast<size_t>(eng::SoundGroup::Music)] = 0;
  EXPECT_EQ(heardOnceSettled(0.5), 0);

  auto* tracks = engine.createObject("tracks").addComponent<eng::AudioSource>();
  tracks->clip = "tracks";
  tracks->loop = true;
  tracks->play();
  EXPECT_EQ(heardOnceSettled(0.25), 0) << "machines at zero";
  engine.volumes[static_cast<size_t>(eng::SoundGroup::Machine)] = 1;
  EXPECT_GT(heardOnceSettled(0.25), 2000);
  engine.soundOn = false;
  EXPECT_EQ(heardOnceSettled(0.25), 0) << "sound off wins over any volume";
}

TEST_F(HeardTest, TheInterfaceVolumeReachesClicksAndJingles) {
  auto& canvas = engine.createObject("Canvas");
  canvas.addComponent<eng::Canvas>();
  auto& b = engine.createObject("Button", &canvas);
  b.addComponent<eng::RectTransform>();
  b.addComponent<eng::Button>();
  auto* fx = engine.createObject("fx").addComponent<eng::AudioSource>();
  fx->group = eng::SoundGroup::Interface;
  engine.volumes[static_cast<size_t>(eng::SoundGroup::Interface)] = 0;
  heard(0.1);
  engine.ui->click(b);
  fx->playOneShot("level_complete");
  EXPECT_EQ(heard(0.3), 0);
  engine.volumes[static_cast<size_t>(eng::SoundGroup::Interface)] = 1;
  engine.ui->click(b);
  EXPECT_GT(heard(0.1), 2000);
}

// The music volume chosen in the main menu's settings window, heard by the game started
// again: the stored value reaches the mix, at a quarter's loudness.
TEST(HeardAfterARestart, TheMusicVolumeChosenReachesTheMix) {
  constexpr int kRate = 22050;
  // The loudest sample the main menu plays, once its music has settled; -1 with no loopback.
  auto menuPeak = [](const std::string& dir) {
    leveltest::World w(dir);
    std::string error;
    EXPECT_TRUE(app::loadBuildTable(*w.e, error)) << error;
    render::Audio audio;
    if (!audio.initLoopback(w.e->log, kRate)) return -1;
    audio.waitUntilReady();
    EXPECT_TRUE(w.e->loadSceneNow(0));
    int peak = 0;
    std::vector<int16_t> buf(static_cast<size_t>(kRate / 4) * 2);
    for (int i = 0; i < 6; ++i) {
      w.frame();
      audio.update(*w.e);
      audio.renderInto(buf.data(), static_cast<int>(buf.size() / 2));
      if (i < 2) continue;  // a change of gain lands over the next block of mixing
      for (int16_t v : buf) peak = std::max(peak, std::abs(static_cast<int>(v)));
    }
    return peak;
  };
  testutil::TempFolder shipped("exc-heard"), chosen("exc-heard");
  {
    leveltest::World w(chosen.str());
    std::string error;
    ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
    ASSERT_TRUE(w.e->loadSceneNow(0));
    w.frame(2);
    w.e->ui->click(w.must("Canvas/SettingsButton"));
    w.frame();
    w.must("Canvas/OptionsDialog/Window/MusicSlider").getComponent<eng::Slider>()->setValue(25);
    w.frame();
    w.e->ui->click(w.must("Canvas/OptionsDialog/Window/DoneButton"));
    w.frame(2);
  }
  const int full = menuPeak(shipped.str());
  if (full < 0) GTEST_SKIP() << "OpenAL has no loopback device";
  const int quarter = menuPeak(chosen.str());
  ASSERT_GT(full, 1000) << "the menu's music plays";
  EXPECT_GT(quarter, full / 6);
  EXPECT_LT(quarter, full / 3);
}

}  // namespace
#endif
