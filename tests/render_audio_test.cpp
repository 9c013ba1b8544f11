#ifdef EXC_HAVE_WINDOW
#include <gtest/gtest.h>

#include <cmath>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "device/headless.h"
#include "platform/engine.h"
#include "platform/render_model.h"
#include "render/audio_openal.h"
#include "render/sounds.h"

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
  // The loops join without a click: last and first samples are close.
  for (size_t i : {size_t{0}, size_t{1}}) {
    const auto& s = clips[i].samples;
    EXPECT_LT(std::abs(s.front() - s.back()), 2500) << names[i];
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

}  // namespace
#endif
