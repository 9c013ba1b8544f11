// The truck's deliveries on the shipped levels, played by the built-in player.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/core/Preferences.h"
#include "game/level/LevelManager.h"
#include "game/services/AdsHandler.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "platform/ui.h"
#include "temp_folder.h"

namespace {

using eng::GameObject;
using eng::Vec3;

app::Options headless(const testutil::TempFolder& data) {
  app::Options o;
  o.headless = true;
  o.dataDir = data.str();
  return o;
}

GameObject* levelChild(eng::Engine& e, int level, const std::string& path) {
  for (size_t i = 0; GameObject* r = e.rootObject(i); ++i)
    if (r->name() == "Level-" + std::to_string(level)) return r->findChild(path);
  return nullptr;
}

float flat(Vec3 v) { return std::hypot(v.x, v.z); }

// In the four levels a delivery wins, the delivery point is a destination marker: the
// truck reaching it bursts the star there, counts the last objective step and plays the
// jingle of a win (the outcome used to come without either). The truck's own delivery
// rule reports the same contact: the level still ends once, with one outcome, one
// interstitial request and one level unlocked.
TEST(Delivery, TheDeliveryPointIsTheLastMarkerOfTheTruckLevels) {
  for (int level : {3, 4, 6, 7}) {
    SCOPED_TRACE("level " + std::to_string(level));
    game::GameManager::resetForTests();
    testutil::TempFolder data("delivery");
    app::Session s(headless(data));
    s.engine().log.quiet = true;
    ASSERT_TRUE(s.start());
    game::Preferences::Instance().Level(level);  // the furthest level reached: a win unlocks the next
    app::Autoplayer a(s, {level});
    Vec3 marker(0.0f);
    bool seen = false;
    for (int f = 0; f < 60 * 120 && !a.done(); ++f) {
      a.beforeFrame();
      if (!seen && s.engine().activeSceneIndex() == 2)
        if (GameObject* d2 = levelChild(s.engine(), level, "Destinations/D2")) marker = d2->position(), seen = true;
      ASSERT_TRUE(s.step(1.0 / 60));
    }
    ASSERT_TRUE(a.allWon()) << (a.outcomes().empty() ? std::string("not finished: ") + (s.engine().find("Alert") ? s.engine().find("Alert")->getComponent<eng::Text>()->text() : "") : a.outcomes()[0].reason);
    eng::Engine& e = s.engine();
    EXPECT_EQ(levelChild(e, level, "Destinations/D2"), nullptr) << "the marker goes when it is reached";
    GameObject* star = e.find("star");
    ASSERT_TRUE(star);
    EXPECT_LT(flat(star->position() - marker), 0.5f);
    EXPECT_GT(star->getComponent<eng::ParticleSystem>()->plays, 0);
    const auto& shots = e.find("FXAudioSource")->getComponent<eng::AudioSource>()->oneShots;
    EXPECT_EQ(shots, std::vector<std::string>{"level_complete"});
    EXPECT_EQ(star->getComponent<eng::ParticleSystem>()->plays, 1);
    const auto* lm = e.findObjectOfType<game::LevelManager>();
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(lm->outcomes(), 1);
    EXPECT_EQ(game::AdsHandler::Instance().interstitialRequests, 1);
    EXPECT_EQ(game::Preferences::Instance().Level(), level + 1);
  }
}

// Levels 5 and 8: wherever inside the delivery point the truck stops, the excavator's
// second load goes into it, and the prompt to tip into the truck shows only at the truck.
TEST(Delivery, TheSecondLoadReachesTheTruckWhereverItStopped) {
  struct Pose {
    float along, side;  // metres from the delivery point, along the truck's heading and to its right
  };
  // From 3 m short to 2 m past the mark along the truck's heading, up to 2 m to either side.
  std::vector<Pose> poses;
  for (float along : {-3.0f, -1.0f, 1.0f, 2.0f})
    for (float side : {-2.0f, 0.0f, 2.0f}) poses.push_back({along, side});
  const std::string tipPrompt = "Use Excavator Controls to Drop Bricks into Truck";
  for (int level : {5, 8})
    for (const Pose& p : poses) {
      SCOPED_TRACE("level " + std::to_string(level) + ", truck stopped " + std::to_string(p.along) + " m along, " +
                   std::to_string(p.side) + " m aside");
      game::GameManager::resetForTests();
      testutil::TempFolder data("delivery");
      app::Session s(headless(data));
      eng::Engine& e = s.engine();
      e.log.quiet = true;
      ASSERT_TRUE(s.start());
      game::GameManager::Instance().CurrentLevel = level;
      e.loadScene(2);
      s.step(1.0 / 60);
      s.step(1.0 / 60);
      app::LevelPlayer player(e);
      GameObject* truck = levelChild(e, level, "Truck");
      ASSERT_TRUE(truck);
      bool moved = false, promptFarAway = false;
      float promptDistance = 0;
      for (int f = 0; f < 60 * 240 && !e.find("LevelComplete") && !e.find("FinalComplete") && !e.find("LevelFailed"); ++f) {
        GameObject* crane = e.find("Crane");
        if (!moved && !crane && levelChild(e, level, "Destinations/D2")->activeInHierarchy()) {
          // The truck has taken over: it stops at this pose inside the delivery point.
          const Vec3 mark = levelChild(e, level, "Destinations/D2")->position();
          const Vec3 fwd = eng::forwardOf(truck->rotation()), right(fwd.z, 0, -fwd.x);
          const Vec3 at = mark + fwd * p.along + right * p.side;
          truck->getComponent<eng::Rigidbody>()->teleport(Vec3(at.x, truck->position().y, at.z), truck->rotation());
          moved = true;
        }
        if (crane && moved) {
          GameObject* alert = e.find("Alert");
          const bool armLive = e.find("Exacavator")->getComponent<eng::Button>()->interactable;
          if ((alert && alert->getComponent<eng::Text>()->text() == tipPrompt) || armLive) {
            const float d = flat(crane->position() - truck->position());
            if (d > 12 && flat(crane->position() - levelChild(e, level, "Destinations/D3")->position()) > 12)
              promptFarAway = true, promptDistance = d;
          }
        }
        player.tick();
        ASSERT_TRUE(s.step(1.0 / 60));
      }
      EXPECT_TRUE(moved);
      EXPECT_FALSE(promptFarAway) << "the tip prompt or the arm button was live " << promptDistance << " m from the truck";
      EXPECT_TRUE(e.find("FinalComplete") || e.find("LevelComplete")) << (e.find("LevelFailed") ? "lost" : "not finished");
      const auto* lm = e.findObjectOfType<game::LevelManager>();
      ASSERT_NE(lm, nullptr);
      EXPECT_EQ(lm->outcomes(), 1);
    }
}

}  // namespace
