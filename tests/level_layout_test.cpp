// The eight level prefabs against the rules that play them: what the bucket and
// trigger components look for must be where the level director's chain leads.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/autoplay.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/excavator/ArmReach.h"
#include "game/excavator/WorkGuide.h"
#include "game/excavator/checkingStatus.h"
#include "platform/packages.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace {

app::Options headless() {
  app::Options o;
  o.headless = true;  // settings in a fresh folder of the run's own
  return o;
}

eng::GameObject* root(eng::Engine& e, const std::string& name) {
  for (size_t i = 0; eng::GameObject* r = e.rootObject(i); ++i)
    if (r->name() == name) return r;
  return nullptr;
}

int countTagged(eng::GameObject& o, const char* tag) {
  int n = o.compareTag(tag);
  for (size_t i = 0; i < o.childCount(); ++i) n += countTagged(*o.child(i), tag);
  return n;
}

TEST(LevelLayout, EveryLevelHoldsWhatItsRulesNeed) {
  game::GameManager::resetForTests();
  app::Session s(headless());
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  e.loadScene(2);
  s.step(1.0 / 60);
  // Destinations per level: pile zone, drop or truck zone, delivery point, and in the
  // two-part levels the brick pile zone and the truck again.
  const int destinations[] = {2, 2, 3, 3, 5, 3, 3, 5};
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    eng::GameObject* lvl = root(e, "Level-" + std::to_string(n));
    ASSERT_NE(lvl, nullptr);
    const bool sandFirst = n == 1 || n == 3 || n == 5 || n == 6 || n == 8;
    if (n == 1 || n == 3 || n == 5 || n == 8) {
      EXPECT_EQ(lvl->child(0)->tag(), "sand");  // the pile that shrinks when sand is picked
    }
    EXPECT_EQ(countTagged(*lvl, sandFirst ? "sand" : "bricks"), 1);
    EXPECT_NE(lvl->findChild("SpawnPoint"), nullptr);
    EXPECT_EQ(countTagged(*lvl, "bounds"), n <= 2 ? 1 : 0);
    EXPECT_EQ(countTagged(*lvl, "TruckLoadingArea"), n <= 2 ? 0 : 1);
    if (n >= 5) {
      EXPECT_GE(countTagged(*lvl, "env"), 3);
    }
    if (n == 2 || n == 4 || n == 5 || n == 7 || n == 8) {
      EXPECT_GE(countTagged(*lvl, "brickBar"), 1);
    }
    eng::GameObject* dests = lvl->findChild("Destinations");
    ASSERT_NE(dests, nullptr);
    ASSERT_EQ(static_cast<int>(dests->childCount()), destinations[n - 1]);
    for (size_t i = 0; i < dests->childCount(); ++i) {
      eng::GameObject* d = dests->child(i);
      SCOPED_TRACE(d->name());
      EXPECT_FALSE(d->activeSelf());
      EXPECT_NE(d->getComponent<eng::MinimapMarker>(), nullptr);
      ASSERT_GT(d->childCount(), 0u);
      EXPECT_NE(d->child(0)->getComponent<eng::ParticleSystem>(), nullptr);
      const bool delivery = n >= 3 && i == 2;
      eng::GameObject* zone = d->findChild("Zone");
      // A dig spot must not count as reached by driving into it: only deliveries carry the tag.
      EXPECT_EQ(d->compareTag("destination"), delivery);
      EXPECT_EQ(zone != nullptr && zone->getComponent<game::checkingStatus>() != nullptr, !delivery);
    }
  }
}

// A pit ends the level where its striped barrier stands, not a hand's width outside it: the
// hazard's trigger footprint is the barrier's outer edge.
TEST(LevelLayout, PitsEndWhereTheirBarrierIsPainted) {
  game::GameManager::resetForTests();
  app::Session s(headless());
  s.engine().log.quiet = true;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  e.loadScene(2);
  s.step(1.0 / 60);
  int pits = 0;
  for (int n = 1; n <= 8; ++n) {
    eng::GameObject* lvl = root(e, "Level-" + std::to_string(n));
    ASSERT_NE(lvl, nullptr);
    for (size_t i = 0; i < lvl->childCount(); ++i) {
      eng::GameObject* pit = lvl->child(i);
      auto* trigger = pit->compareTag("env") ? pit->getComponent<eng::Collider>() : nullptr;
      if (!trigger) continue;
      SCOPED_TRACE("level " + std::to_string(n) + " " + pit->name());
      ++pits;
      // The barrier's footprint in the pit's frame: its posts and striped rails.
      eng::Vec2 lo(1e9f), hi(-1e9f);
      for (size_t k = 0; k < pit->childCount(); ++k) {
        eng::GameObject* part = pit->child(k);
        if (part->name().rfind("Post", 0) != 0 && part->name().rfind("Rail", 0) != 0) continue;
        for (float sx : {-0.5f, 0.5f})
          for (float sz : {-0.5f, 0.5f}) {
            const eng::Vec3 c = part->localPosition() + part->localRotation() * (part->localScale() * eng::Vec3(sx, 0, sz));
            lo = glm::min(lo, eng::Vec2(c.x, c.z)), hi = glm::max(hi, eng::Vec2(c.x, c.z));
          }
      }
      ASSERT_LT(lo.x, hi.x) << "a barrier to see";
      const eng::Vec2 half(trigger->size.x / 2, trigger->size.z / 2), mid(trigger->center.x, trigger->center.z);
      EXPECT_NEAR(lo.x, mid.x - half.x, 0.01f);
      EXPECT_NEAR(hi.x, mid.x + half.x, 0.01f);
      EXPECT_NEAR(lo.y, mid.y - half.y, 0.01f);
      EXPECT_NEAR(hi.y, mid.y + half.y, 0.01f);
    }
  }
  EXPECT_GT(pits, 10);
}

// Whether some pose of the arm, from where the excavator stands now, puts the bucket on what
// the prompt asks for: into a pile to scoop, or into the drop area / truck bed (clear of the
// ground) to tip.
bool bucketReaches(eng::Engine& e, bool pick) {
  eng::GameObject* bucket = e.find("Bucket");
  auto* bucketCol = bucket ? bucket->getComponent<eng::Collider>() : nullptr;
  if (!bucketCol) return false;
  const eng::Vec3 bucketHalf = bucketCol->size * 0.5f;  // its turn with the swing is left out
  std::vector<eng::GameObject*> targets, found;
  for (const char* tag : pick ? std::vector<const char*>{"sand", "bricks"} : std::vector<const char*>{"bounds", "TruckLoadingArea"}) {
    e.findAllWithTag(tag, found);
    targets.insert(targets.end(), found.begin(), found.end());
  }
  for (float c = -90; c <= 90; c += 3)
    for (float b = 0; b <= 50; b += 1) {
      const eng::Vec3 p = app::bucketPositionFor(e, c, b, pick ? 0.0f : 70.0f);
      if (!pick && p.y - bucketHalf.y < 0.05f) continue;
      for (eng::GameObject* t : targets) {
        auto* col = t->getComponent<eng::Collider>();
        if (!col) continue;
        const eng::Vec3 local = glm::inverse(t->rotation()) * (p - t->position()) - col->center;
        const eng::Vec3 half = col->size * 0.5f + bucketHalf;
        if (std::abs(local.x) <= half.x && std::abs(local.y) <= half.y && std::abs(local.z) <= half.z) return true;
      }
    }
  return false;
}

// The arm button and the dig prompt come only where the bucket can work the target from
// where the excavator stands, not at the edge of a wide zone. Checked at every moment the
// button turns usable along the built-in player's run of each level.
TEST(LevelLayout, DigZonesOfferTheArmOnlyWithinReach) {
  const int digSteps[] = {2, 2, 2, 2, 4, 2, 2, 4};
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    game::GameManager::resetForTests();
    app::Session s(headless());
    s.engine().log.quiet = true;
    ASSERT_TRUE(s.start());
    eng::Engine& e = s.engine();
    app::Autoplayer a(s, {n});
    bool was = false;
    int offered = 0;
    for (int f = 0; f < 60 * 300 && !a.done(); ++f) {
      a.beforeFrame();
      if (!s.step(1.0 / 60)) break;
      eng::GameObject* b = e.find("Exacavator");
      const bool usable = b && b->getComponent<eng::Button>()->interactable;
      if (usable && !was && !game::GameManager::Instance().isEnableExacavatorControls) {
        const std::string prompt = e.find("Alert")->getComponent<eng::Text>()->text();
        SCOPED_TRACE(prompt);
        ++offered;
        EXPECT_TRUE(bucketReaches(e, prompt.find("Pick") != std::string::npos));
      }
      was = usable;
    }
    ASSERT_FALSE(a.outcomes().empty());
    EXPECT_TRUE(a.outcomes()[0].won) << a.outcomes()[0].reason;
    EXPECT_GE(offered, digSteps[n - 1]);
  }
}

// The work the zone is for: the target tagged for it nearest the zone's centre.
eng::GameObject* zoneTarget(eng::Engine& e, eng::GameObject& zone, bool& scoop) {
  eng::GameObject* best = nullptr;
  float bestD = 1e9f;
  std::vector<eng::GameObject*> found;
  for (const char* tag : {"sand", "bricks", "bounds", "TruckLoadingArea"}) {
    e.findAllWithTag(tag, found);
    for (eng::GameObject* t : found) {
      eng::Vec3 d = t->position() - zone.position();
      d.y = 0;
      if (glm::length(d) < bestD) bestD = glm::length(d), best = t, scoop = std::string(tag) == "sand" || std::string(tag) == "bricks";
    }
  }
  return bestD < 0.5f ? best : nullptr;
}

// Every dig zone is the ring of stops the arm's reach gives for its target: its band is the
// reach model's for that target, its discs keep inside the band, and from stops inside it the
// arm posed in the scene reaches the target while from past its edge it does not.
TEST(LevelLayout, DigZonesHoldTheArmsReach) {
  const game::reach::ArmGeometry arm;
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    game::GameManager::resetForTests();
    app::Session s(headless());
    s.engine().log.quiet = true;
    ASSERT_TRUE(s.start());
    eng::Engine& e = s.engine();
    game::GameManager::Instance().CurrentLevel = n;
    e.loadScene(2);
    for (int i = 0; i < 3; ++i) s.step(1.0 / 60);
    eng::GameObject* lvl = root(e, "Level-" + std::to_string(n));
    ASSERT_NE(lvl, nullptr);
    eng::GameObject* dests = lvl->findChild("Destinations");
    eng::GameObject* crane = e.find("Crane");
    ASSERT_TRUE(dests && crane);
    for (size_t i = 0; i < dests->childCount(); ++i) {
      eng::GameObject* d = dests->child(i);
      eng::GameObject* zone = d->findChild("Zone");
      if (!zone) continue;
      SCOPED_TRACE(d->name());
      // Show only this destination, as the director does, so its target is found as the player meets it.
      for (size_t k = 0; k < dests->childCount(); ++k) dests->child(k)->setActive(k == i);
      // The second load goes to the truck where its first delivery parked it.
      if (d->name() == "D4") {
        eng::GameObject* truck = e.find("Truck");
        ASSERT_NE(truck, nullptr);
        truck->setPosition(dests->findChild("D2")->position());
      }
      auto* rz = zone->getComponent<game::ReachZone>();
      ASSERT_NE(rz, nullptr);
      bool scoop = false;
      eng::GameObject* target = zoneTarget(e, *zone, scoop);
      ASSERT_NE(target, nullptr) << "no target under the zone's centre";
      auto* col = target->getComponent<eng::Collider>();
      ASSERT_NE(col, nullptr);
      const float radius = col->shape == eng::ColliderShape::Cylinder ? col->size.x / 2 : std::min(col->size.x, col->size.z) / 2;
      const float bottom = target->position().y + col->center.y - col->size.y / 2;
      const game::reach::Band band = game::reach::reachBand(
          arm, {radius, bottom, bottom + col->size.y}, scoop ? game::reach::Work::Scoop : game::reach::Work::Tip, 0.35f);
      EXPECT_NEAR(rz->radius, radius, 0.01f);
      EXPECT_NEAR(rz->bottom, bottom, 0.05f);
      EXPECT_NEAR(rz->top, bottom + col->size.y, 0.05f);
      EXPECT_EQ(rz->scoop, scoop);
      EXPECT_NEAR(rz->nearest, band.nearest, 0.01f);
      EXPECT_NEAR(rz->farthest, band.farthest, 0.01f);
      for (auto& comp : zone->components()) {
        auto* c = dynamic_cast<eng::Collider*>(comp.get());
        if (!c) continue;
        eng::Vec3 at = c->center;
        at.y = 0;
        EXPECT_GE(glm::length(at) - c->size.x / 2, band.nearest - 0.01f);
        EXPECT_LE(glm::length(at) + c->size.x / 2, band.farthest + 0.01f);
      }
      // Stops round the target, the machine facing it: across the ring the real arm reaches in.
      const eng::Vec3 centre = zone->position();
      for (int k = 0; k < 8; ++k) {
        const float a = 6.2831853f * static_cast<float>(k) / 8;
        for (float dist : {band.nearest + 0.2f, (band.nearest + band.farthest) / 2, band.farthest - 0.2f, band.farthest + 0.6f}) {
          const eng::Vec3 at = centre + eng::Vec3(std::sin(a), 0, std::cos(a)) * dist;
          const eng::Quat facing = glm::angleAxis(a + 3.14159265f, eng::Vec3(0, 1, 0));
          crane->setPosition(eng::Vec3(at.x, 0.05f, at.z));
          crane->setRotation(facing);
          const bool inside = dist < band.farthest;
          // Past the edge a square's corner still reaches out, and the check below takes any
          // target as its box: only a round target seen square on ends there.
          if (!inside && (col->shape != eng::ColliderShape::Cylinder || k % 2)) continue;
          EXPECT_EQ(bucketReaches(e, scoop), inside) << "at " << dist << " m, bearing " << k * 45;
        }
      }
    }
  }
}

TEST(LevelLayout, AutoplayRunsRepeatBitForBit) {
  double seconds[2];
  eng::Vec3 truck[2];
  for (int run = 0; run < 2; ++run) {
    game::GameManager::resetForTests();
    app::Session s(headless());
    s.engine().log.quiet = true;
    ASSERT_TRUE(s.start());
    const app::LevelOutcome o = app::playLevel(s, 4);
    ASSERT_TRUE(o.won) << o.reason;
    seconds[run] = o.seconds;
    truck[run] = s.engine().findWithTag("Player")->position();
  }
  EXPECT_EQ(seconds[0], seconds[1]);
  EXPECT_EQ(truck[0], truck[1]);
}

}  // namespace
