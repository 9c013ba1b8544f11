// The arm's reach, worked out on paper, against the arm the scene builds, and the guidance a
// player gets from where the machine stands.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/excavator/ArmReach.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;
using game::reach::Guidance;

// A data folder of the test's own, removed at the end.
TEST(ArmReach, TheModelPutsTheBucketWhereTheSceneDoes) {
  testgame::ShippedGame shipped;
  app::Session& s = shipped.session;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  game::GameManager::Instance().CurrentLevel = 1;
  e.loadScene(2);
  for (int i = 0; i < 30; ++i) s.step(1.0 / 60);  // settled on its tracks at the spawn
  eng::GameObject* crane = e.find("Crane");
  ASSERT_NE(crane, nullptr);
  const game::reach::ArmGeometry g;
  for (float c : {-90.0f, -35.0f, 0.0f, 20.0f, 90.0f})
    for (float b : {0.0f, 12.0f, 25.0f, 40.0f, 50.0f})
      for (float a : {-10.0f, 0.0f, 19.0f, 45.0f, 61.0f, 90.0f}) {
        SCOPED_TRACE("swing " + std::to_string(c) + " boom " + std::to_string(b) + " bucket " + std::to_string(a));
        const eng::Vec3 local = glm::inverse(crane->rotation()) * (app::bucketPositionFor(e, c, b, a) - crane->position());
        const game::reach::Point p = game::reach::bucketCentre(g, c, b, a);
        EXPECT_NEAR(p.x, local.x, 0.05f);
        EXPECT_NEAR(p.y, local.y, 0.05f);
        EXPECT_NEAR(p.z, local.z, 0.05f);
      }
}

// From stops at the band's edges: just inside, some pose of the arm lands the bucket in the
// target; just outside, none does. Checked by a search over every slider, not the band's own sums.
TEST(ArmReach, BandsEndWhereTheLastPoseReaches) {
  const game::reach::ArmGeometry g;
  struct Case {
    const char* what;
    game::reach::Target t;
    game::reach::Work w;
  } cases[] = {
      {"sand pile", {1.2f, 0, 1.2f}, game::reach::Work::Scoop},
      {"brick pallet", {1.1f, 0, 1.2f}, game::reach::Work::Scoop},
      {"wide drop area", {2.25f, 0, 3}, game::reach::Work::Tip},
      {"truck bed", {1.3f, 1.2f, 3}, game::reach::Work::Tip},
  };
  const float overlap = 0.35f;
  // Any pose whose bucket reaches `overlap` into the round target at distance d straight ahead.
  auto anyPose = [&](const Case& k, float d) {
    const bool scoop = k.w == game::reach::Work::Scoop;
    for (float c = g.swingMin; c <= g.swingMax; c += 0.5f)
      for (float b = g.boomMin; b <= g.boomMax; b += 0.5f)
        for (float a = scoop ? g.bucketMin : 61; a <= (scoop ? 19.9f : g.bucketMax); a += 2) {
          const game::reach::Point p = game::reach::bucketCentre(g, c, b, a);
          const float radial = std::hypot(p.x, p.z - d);
          const float low = p.y - g.bucketHalfHeight, high = p.y + g.bucketHalfHeight;
          const bool height = scoop ? low <= k.t.top - overlap && high >= k.t.bottom
                                    : low >= 0.05f && low <= k.t.top - overlap && high >= k.t.bottom + overlap;
          if (height && radial <= k.t.radius + g.bucketHalfReach - overlap) return true;
        }
    return false;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const game::reach::Band band = game::reach::reachBand(g, k.t, k.w, overlap);
    ASSERT_FALSE(band.empty());
    EXPECT_TRUE(anyPose(k, band.farthest - 0.1f));
    EXPECT_FALSE(anyPose(k, band.farthest + 0.1f));
    EXPECT_TRUE(anyPose(k, band.nearest + 0.1f));
    if (band.nearest > 0.1f) {
      EXPECT_FALSE(anyPose(k, band.nearest - 0.1f));
    }
  }
}

TEST(ArmReach, GuidanceSaysWhichWayToTheBand) {
  const game::reach::ArmGeometry g;
  const game::reach::Band band{4, 7.5f};
  struct Case {
    const char* what;
    float x, z, heading;
    Guidance::Kind kind;
    int metres;
  } cases[] = {
      // The target stands at the origin; the machine looks along its heading.
      {"in the band, facing it", 0, -6, 0, Guidance::There, 0},
      {"in the band, the target 70 degrees to the right (the swing gets there)", -6 * 0.94f, -6 * 0.342f, 0, Guidance::There, 0},
      {"a metre and a half short", 0, -9, 0, Guidance::Forward, 2},
      {"two metres short, 20 degrees off", 0, -9.5f, 20, Guidance::Forward, 3},
      {"far short and looking well away to the right", 0, -12, 45, Guidance::TurnLeft, 0},
      {"far short and looking well away to the left", 0, -12, -45, Guidance::TurnRight, 0},
      {"in the band with the target behind, over the left shoulder", 0, -6, 170, Guidance::TurnLeft, 0},
      {"in the band with the target behind, over the right shoulder", 0, -6, -170, Guidance::TurnRight, 0},
      {"a metre too close", 0, -3, 0, Guidance::Back, 2},
      {"too close with the target beside", -3, 0, 0, Guidance::TurnRight, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    const Guidance got = game::reach::guide(g, band, k.x, k.z, k.heading, 0, 0);
    EXPECT_EQ(got.kind, k.kind);
    EXPECT_EQ(got.metres, k.metres);
  }
}

}  // namespace
