// With the arm panel open, the arm view keeps the bucket and what it works on (the pile, the
// drop area, the truck's bed) on screen, clear of the panel and of the driving buttons beside
// it and not behind the house, at 16:9 and at a phone's shape, all along the built-in player's run of every level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay.h"
#include "app/script.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/excavator/TruckLoad.h"
#include "platform/physics.h"
#include "platform/render_model.h"
#include "platform/ui.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;

// Where a world point lands on a screen of size `size` (y down), as the renderer projects it.
bool onScreen(const eng::GameObject& cam, float fov, eng::Vec2 size, const eng::Vec3& p, eng::Vec2& at) {
  const eng::Vec3 pos = cam.position();
  const eng::Quat rot = cam.rotation();
  const glm::mat4 view = glm::lookAtLH(pos, pos + eng::forwardOf(rot), eng::upOf(rot));
  const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(fov), size.x / size.y, 0.3f, 600.0f);
  const glm::vec4 c = proj * view * glm::vec4(p, 1);
  if (c.w <= 0) return false;
  at = {(c.x / c.w + 1) * 0.5f * size.x, (1 - c.y / c.w) * 0.5f * size.y};
  return at.x >= 0 && at.x <= size.x && at.y >= 0 && at.y <= size.y;
}

// Whether the segment from `a` to `b` passes through the box drawn for `part` (a unit cube
// under its world transform).
bool throughBox(const eng::GameObject& part, const eng::Vec3& a, const eng::Vec3& b) {
  const glm::mat4 inv = glm::inverse(part.worldMatrix());
  const eng::Vec3 p = inv * glm::vec4(a, 1), q = inv * glm::vec4(b, 1);
  float t0 = 0, t1 = 1;
  for (int k = 0; k < 3; ++k) {
    const float d = q[k] - p[k];
    if (std::abs(d) < 1e-6f) {
      if (std::abs(p[k]) > 0.5f) return false;
      continue;
    }
    float u = (-0.5f - p[k]) / d, v = (0.5f - p[k]) / d;
    if (u > v) std::swap(u, v);
    t0 = std::max(t0, u), t1 = std::min(t1, v);
    if (t0 > t1) return false;
  }
  return true;
}

eng::GameObject* descendant(eng::GameObject& o, const std::string& name) {
  for (size_t i = 0; i < o.childCount(); ++i) {
    eng::GameObject* c = o.child(i);
    if (c->name() == name) return c;
    if (eng::GameObject* d = descendant(*c, name)) return d;
  }
  return nullptr;
}

TEST(WorkFraming, BucketAndTargetStayInViewBesideThePanel) {
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE("level " + std::to_string(n));
    testgame::ShippedGame shipped;
    app::Session& s = shipped.session;
    ASSERT_TRUE(s.start());
    eng::Engine& e = s.engine();
    app::Autoplayer a(s, {n});
    int checked = 0;
    for (int f = 0; f < 60 * 300 && !a.done(); ++f) {
      a.beforeFrame();
      if (!s.step(1.0 / 60)) break;
      eng::GameObject* camObj = e.find("WorkCamera");
      auto* cam = camObj ? camObj->getComponent<eng::Camera>() : nullptr;
      if (!cam || !cam->enabled() || f % 15 || !game::GameManager::Instance().isEnableExacavatorControls) continue;
      eng::GameObject* bucket = e.find("Bucket");
      eng::GameObject* zone = nullptr;
      for (int k = 0; k <= 4 && !zone; ++k) {
        eng::GameObject* d = e.find("D" + std::to_string(k));
        zone = d ? d->findChild("Zone") : nullptr;
      }
      eng::GameObject* panel = e.find("ArmPanel");
      ASSERT_TRUE(bucket && zone && panel);
      ++checked;
      // The house never stands between the view and the bucket, however low the boom.
      for (const char* part : {"Cab", "CabRoof", "EngineHood", "Counterweight", "Deck"}) {
        eng::GameObject* crane = e.find("Crane");
        eng::GameObject* box = crane ? descendant(*crane, part) : nullptr;
        ASSERT_NE(box, nullptr) << part;
        EXPECT_FALSE(throughBox(*box, camObj->position(), bucket->position())) << "the " << part << " hides the bucket, frame " << f;
      }
      // The panel, and the driving buttons that stay beside it.
      std::vector<eng::GameObject*> over{panel};
      if (eng::GameObject* drive = e.find("DriveCanvas"))
        for (size_t i = 0; i < drive->childCount(); ++i) over.push_back(drive->child(i));
      for (eng::Vec2 size : {eng::Vec2(1280, 720), eng::Vec2(844, 390)}) {
        const eng::Vec2 was = e.ui->screenSize;
        e.ui->screenSize = size;
        std::vector<std::pair<std::string, eng::Rect2>> covered;
        for (eng::GameObject* w : over)
          if (w && w->activeInHierarchy()) covered.emplace_back(w->name(), e.ui->screenRect(*w));
        e.ui->screenSize = was;
        for (auto [what, p] : {std::pair{"bucket", bucket->position()}, std::pair{"target", zone->position()}}) {
          eng::Vec2 at(-1.0f);
          SCOPED_TRACE(std::string(what) + " at " + std::to_string(static_cast<int>(size.x)) + "x" +
                       std::to_string(static_cast<int>(size.y)) + ", frame " + std::to_string(f));
          EXPECT_TRUE(onScreen(*camObj, cam->fieldOfView, size, p, at)) << at.x << ", " << at.y;
          for (const auto& [name, r] : covered) EXPECT_FALSE(r.contains(at)) << at.x << ", " << at.y << " under " << name;
        }
      }
    }
    EXPECT_GT(checked, 0);
    ASSERT_FALSE(a.outcomes().empty());
    EXPECT_TRUE(a.outcomes()[0].won);
  }
}

// A player lowers the boom all the way at the pile, or stands at the truck with the load up:
// the arm view shows the bucket over the house, not behind it, and the target beside it.
TEST(WorkFraming, TheBucketShowsOverTheHouseWithTheBoomDown) {
  const struct {
    const char* what;
    const char* script;
  } cases[] = {
      {"level 1, the boom down in the pile",
       "0 level 1\n0.3 steer-to D0 Alert Use Excavator Controls to Pick Sand\n0.3 key down space\n0.8 key up space\n"
       "1.0 key down e\n1.1 key up e\n1.3 key down k\n2.5 key up k\n3.5 slider SliderToolTop 25\n4 quit\n"},
      {"level 3, the bucket at the truck",
       "0 level 3\n0.3 steer-to D0 Alert Use Excavator Controls to Pick Sand\n0.3 key down space\n0.8 key up space\n"
       "1.0 key down e\n1.1 key up e\n1.3 key down l\n1.9 key up l\n2.1 key down k\n2.1 wait-text Alert Go to Destination to drop Sand\n"
       "2.2 key up k\n2.4 steer-to D1 Alert Use Excavator Controls to Drop Sand into Truck\n2.4 key down space\n2.9 key up space\n"
       "3.1 key down e\n3.2 key up e\n3.4 key down k\n4.4 key up k\n5 quit\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testgame::ShippedGame shipped;
    app::Session& s = shipped.session;
    ASSERT_TRUE(s.start());
    eng::Engine& e = s.engine();
    app::Script script;
    std::string err;
    ASSERT_TRUE(script.parse(c.script, "boom-down.script", err)) << err;
    for (int f = 0; f < 60 * 120 && !script.finished(); ++f) {
      ASSERT_TRUE(script.advance(e, err)) << err;
      s.step(1.0 / 60);
    }
    ASSERT_TRUE(game::GameManager::Instance().isEnableExacavatorControls);
    eng::GameObject* camObj = e.find("WorkCamera");
    eng::GameObject* bucket = e.find("Bucket");
    eng::GameObject* crane = e.find("Crane");
    ASSERT_TRUE(camObj && bucket && crane);
    // The bucket's middle and its top edge, where it meets the heap.
    for (const eng::Vec3& p : {bucket->position(), bucket->position() + eng::Vec3(0, 0.55f, 0)})
      for (const char* part : {"Cab", "CabRoof", "EngineHood", "Counterweight", "Deck", "BoomFoot"}) {
        eng::GameObject* box = descendant(*crane, part);
        ASSERT_NE(box, nullptr) << part;
        EXPECT_FALSE(throughBox(*box, camObj->position(), p)) << "the " << part << " hides the bucket at height " << p.y;
      }
    auto* cam = camObj->getComponent<eng::Camera>();
    for (eng::Vec2 size : {eng::Vec2(1280, 720), eng::Vec2(844, 390)}) {
      eng::Vec2 at;
      EXPECT_TRUE(onScreen(*camObj, cam->fieldOfView, size, bucket->position(), at)) << at.x << ", " << at.y;
    }
  }
}

}  // namespace

namespace {

float yawOf(const eng::Vec3& f) { return glm::degrees(std::atan2(f.x, f.z)); }

TEST(Views, SideViewTurnsWithTheSwingAndTheTopViewKeepsNorthUp) {
  testgame::ShippedGame shipped;
  app::Session& s = shipped.session;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  game::GameManager::Instance().CurrentLevel = 1;
  e.loadScene(2);
  auto frames = [&](int n) {
    for (int i = 0; i < n; ++i) s.step(1.0 / 60);
  };
  frames(30);
  ASSERT_TRUE(e.ui->click(*e.find("CameraButton")));  // the side view
  frames(120);
  eng::GameObject* side = e.find("ArmCamera");
  ASSERT_NE(side, nullptr);
  const float before = yawOf(side->forward());
  e.find("SliderToolBase")->getComponent<eng::Slider>()->setValue(60);
  frames(240);
  const float turned = std::remainder(yawOf(side->forward()) - before, 360.0f);
  EXPECT_NEAR(turned, 55, 15) << "the side view turns right with the swing";

  ASSERT_TRUE(e.ui->click(*e.find("CameraButton")));  // the view from above
  eng::GameObject* crane = e.find("Crane");
  eng::GameObject* top = e.find("TopCamera");
  ASSERT_TRUE(crane && top);
  for (float heading : {0.0f, 90.0f, 200.0f}) {
    SCOPED_TRACE("machine heading " + std::to_string(heading));
    crane->getComponent<eng::Rigidbody>()->teleport(crane->position(), glm::angleAxis(glm::radians(heading), eng::Vec3(0, 1, 0)));
    frames(90);
    EXPECT_NEAR(top->forward().y, -1, 0.01f);
    EXPECT_NEAR(top->up().z, 1, 0.01f) << "north at the top of the view";
    EXPECT_NEAR(top->position().x, crane->position().x, 0.3f);
    EXPECT_NEAR(top->position().z, crane->position().z, 0.3f);
  }
}

// The driving views swing round behind the machine within half a second of a turn: a view that
// trails the turn shows less of it than the machine made, and steering by it overshoots.
TEST(Views, TheDrivingViewsAreBehindTheMachineSoonAfterATurn) {
  const struct {
    const char *camera, *follows;
  } views[] = {{"DriveCamera", "DriveView"}, {"ChaseCamera", "Crane"}};
  for (const auto& [name, follows] : views) {
    SCOPED_TRACE(name);
    testgame::ShippedGame shipped;
    ASSERT_TRUE(shipped.session.start());
    eng::Engine& e = shipped.engine();
    game::GameManager::Instance().CurrentLevel = 1;
    e.loadScene(2);
    shipped.frames(60);
    eng::GameObject* crane = e.find("Crane");
    eng::GameObject* cam = e.find(name);
    eng::GameObject* target = e.find(follows);
    ASSERT_TRUE(crane && cam && target);
    const float yaw = yawOf(crane->forward());
    crane->getComponent<eng::Rigidbody>()->teleport(crane->position(), glm::angleAxis(glm::radians(yaw + 90), eng::Vec3(0, 1, 0)));
    shipped.frames(30);
    const eng::Vec3 t = target->position();
    const float off = std::remainder(yawOf(t - cam->position()) - yawOf(target->forward()), 360.0f);
    EXPECT_LT(std::abs(off), 4.0f) << "degrees between the view and the machine's heading";
  }
}

}  // namespace

namespace {

// A pick's fade at its fullest is a veil of dust, not a blackout: players took a black
// screen for a crash, and lost sight of the load they had just lifted.
TEST(WorkFraming, APicksFadeLeavesTheWorkInSight) {
  testgame::ShippedGame shipped;
  ASSERT_TRUE(shipped.session.start());
  game::GameManager::Instance().CurrentLevel = 1;
  shipped.engine().loadScene(2);
  shipped.frames(3);
  eng::ScreenFade* fade = eng::ScreenFade::instance(shipped.engine());
  ASSERT_NE(fade, nullptr);
  EXPECT_LE(fade->color.a, 0.5f);
}

// A won truck level stops game time under its result window; the bed still tips and the load
// slides out, so the win is seen.
TEST(WinSeen, TheBedTipsItsLoadOutUnderTheResultWindow) {
  testgame::ShippedGame shipped;
  app::Session& s = shipped.session;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  app::Autoplayer a(s, {3});
  for (int f = 0; f < 60 * 300 && !e.find("LevelComplete"); ++f) {
    a.beforeFrame();
    if (!s.step(1.0 / 60)) break;
  }
  ASSERT_NE(e.find("LevelComplete"), nullptr);
  ASSERT_EQ(e.time.timeScale(), 0);
  auto* load = e.find("Truck")->getComponent<game::TruckLoad>();
  ASSERT_NE(load, nullptr);
  EXPECT_EQ(load->bedState(), game::TruckLoad::Bed::Raising);
  bool emptied = false;
  for (int f = 0; f < 60 * 5; ++f) {
    s.step(1.0 / 60);
    emptied = emptied || load->bedState() == game::TruckLoad::Bed::Emptying;
  }
  EXPECT_TRUE(emptied);
  EXPECT_EQ(e.time.timeScale(), 0) << "the window still holds the level";
}

}  // namespace
