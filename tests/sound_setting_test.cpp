// The stored sound setting reaches every shipped scene, not only the menus.
#include "app/session.h"
#include "level_world.h"

namespace {

using leveltest::World;

TEST(SoundSetting, ReachesEveryShippedScene) {
  struct Case {
    int scene;
    const char* music;  // the scene's music source
  };
  const Case cases[] = {{0, "Music"}, {1, "Music"}, {2, "Background_SFX"}};
  for (int stored : {1, 0}) {
    for (const Case& c : cases) {
      SCOPED_TRACE("scene " + std::to_string(c.scene) + (stored ? ", sound off" : ", sound on"));
      World w;
      std::string error;
      ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
      w.e->settings.set("SoundOn", stored);
      w.gm().CurrentLevel = 6;
      ASSERT_TRUE(w.e->loadSceneNow(c.scene));
      w.frame(2);
      eng::GameObject* music = w.e->find(c.music);
      ASSERT_TRUE(music);
      auto* source = music->getComponent<eng::AudioSource>();
      EXPECT_EQ(source->enabled() && source->isPlaying(), stored == 0);
      EXPECT_EQ(w.e->soundOn, stored == 0);  // every other sound of the scene follows it
    }
  }
}

// The menu's toggle reaches the engine's sound switch as it reaches the music.
TEST(SoundSetting, TheMenuToggleSwitchesEverySound) {
  World w;
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  ASSERT_TRUE(w.e->loadSceneNow(0));
  w.frame(2);
  ASSERT_TRUE(w.e->soundOn);
  w.e->sendMessage("SoundSettings", "SoundOnOffButtonOnClick");
  EXPECT_FALSE(w.e->soundOn);
  EXPECT_EQ(w.e->settings.get("SoundOn", 0), 1);
  w.e->sendMessage("SoundSettings", "SoundOnOffButtonOnClick");
  EXPECT_TRUE(w.e->soundOn);
}

}  // namespace
