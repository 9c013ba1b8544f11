// The screens held in two thumbs: on a phone held sideways (844 x 390 CSS pixels, three
// device pixels each) and the other landscape shapes, every button and slider thumb is a
// 44-pixel target a pointer can take, no text is under 11 pixels, and no two targets
// shown together overlap. Every scene is checked as it starts, with each of its hidden
// screens and windows shown in turn, and the gameplay screen with the arm panel open, where
// the driving buttons of both thumbs stay in use beside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>

#include "app/session.h"
#include "game/menus/ScreenSwitch.h"
#include "level_world.h"
#include "platform/keymap.h"

namespace {

constexpr float kDeviceScale = 3;
constexpr float kMinTarget = 44, kMinText = 11;  // CSS pixels

struct Screen {
  float w, h;  // CSS pixels
};
// 844 x 390, then the shapes the reference layout is held to: phones keep 390 pixels of
// height, the narrower tablets 844 of width.
const Screen kScreens[] = {{844, 390}, {844, 633}, {844, 527.5f}, {693.3f, 390}, {845, 390}, {910, 390}, {866.7f, 390}};

std::string pathOf(eng::GameObject& o) {
  std::string p = o.name();
  for (eng::GameObject* a = o.parent(); a; a = a->parent()) p = a->name() + "/" + p;
  return p;
}

bool overlap(const eng::Rect2& a, const eng::Rect2& b) {
  const float eps = 0.5f;
  return a.min.x < b.max.x - eps && b.min.x < a.max.x - eps && a.min.y < b.max.y - eps && b.min.y < a.max.y - eps;
}

// What a pointer takes on each widget: a button's rectangle, a slider's track with its thumb.
struct Target {
  eng::GameObject* o;
  eng::Rect2 r;
};

// `allLive`: no window covers this state, so every button and slider shown must take a pointer.
void checkScreen(eng::Engine& e, const std::string& state, const Screen& s, bool allLive = false) {
  eng::Ui& ui = *e.ui;
  ui.screenSize = {s.w * kDeviceScale, s.h * kDeviceScale};
  std::ostringstream at;
  at << state << " at " << s.w << "x" << s.h;
  std::vector<Target> targets;
  std::vector<eng::GameObject*> texts;
  ui.forEachVisible([&](const eng::Ui::Visit& v) {
    eng::GameObject& o = *v.object;
    if (auto* t = o.getComponent<eng::Text>(); t && t->enabled()) {
      EXPECT_GE(t->fontSize * v.scale / kDeviceScale, kMinText - 0.01f) << pathOf(o) << ": text of " << t->fontSize << " reference pixels, " << at.str();
    }
    auto* b = o.getComponent<eng::Button>();
    auto* sl = o.getComponent<eng::Slider>();
    if (b && b->enabled()) targets.push_back({&o, v.rect});
    if (sl && sl->enabled() && sl->interactable) targets.push_back({&o, eng::sliderTouchRect(v.rect)});
  });
  std::vector<Target> live;
  for (const Target& t : targets) {
    if (ui.reachable(*t.o))
      live.push_back(t);
    else
      EXPECT_FALSE(allLive) << pathOf(*t.o) << " is shown but covered, " << at.str();
  }
  for (const Target& t : live) {
    const eng::Vec2 size = t.r.size() / kDeviceScale;
    EXPECT_GE(size.x, kMinTarget - 0.01f) << pathOf(*t.o) << " is " << size.x << " wide, " << at.str();
    EXPECT_GE(size.y, kMinTarget - 0.01f) << pathOf(*t.o) << " is " << size.y << " high, " << at.str();
    EXPECT_TRUE(t.r.min.x >= -0.5f && t.r.min.y >= -0.5f && t.r.max.x <= ui.screenSize.x + 0.5f && t.r.max.y <= ui.screenSize.y + 0.5f)
        << pathOf(*t.o) << " runs off the screen, " << at.str();
    if (auto* sl = t.o->getComponent<eng::Slider>()) {
      // The thumb is taken anywhere on it, at either end of the track too.
      const float keep = sl->value();
      const eng::Rect2 track = ui.screenRect(*t.o);
      for (float v : {sl->minValue, sl->maxValue}) {
        sl->setValue(v);
        const eng::Rect2 thumb = eng::sliderThumb(*sl, track);
        EXPECT_GE(thumb.size().y / kDeviceScale, kMinTarget - 0.01f) << pathOf(*t.o) << " thumb, " << at.str();
        const float in = 1;
        for (eng::Vec2 p : {thumb.min + eng::Vec2(in), thumb.max - eng::Vec2(in), eng::Vec2(thumb.min.x + in, thumb.max.y - in),
                            eng::Vec2(thumb.max.x - in, thumb.min.y + in), thumb.center()})
          EXPECT_EQ(ui.hit(p), t.o) << pathOf(*t.o) << " thumb at value " << v << " not taken at " << p.x << "," << p.y << ", " << at.str();
      }
      sl->setValue(keep);
    }
  }
  for (size_t i = 0; i < live.size(); ++i)
    for (size_t j = i + 1; j < live.size(); ++j)
      EXPECT_FALSE(overlap(live[i].r, live[j].r)) << pathOf(*live[i].o) << " and " << pathOf(*live[j].o) << " overlap, " << at.str();
}

void checkEveryScreen(eng::Engine& e, const std::string& state) {
  for (const Screen& s : kScreens) checkScreen(e, state, s);
}

// Every hidden widget near the top of a scene (a canvas's screens and windows), shown
// alone; a screen that a switch shows in place of others, the way its button does.
void checkHiddenScreens(eng::Engine& e, const std::string& scene, bool switchScreens = true) {
  std::vector<game::ScreenSwitch*> switches;
  e.findObjectsOfType(switches);
  std::vector<eng::GameObject*> switched;
  for (game::ScreenSwitch* s : switches)
    for (const auto* list : {&s->show, &s->hide})
      for (const eng::ObjectRef& r : *list) switched.push_back(r.get());
  std::vector<eng::GameObject*> hidden;
  std::function<void(eng::GameObject&, int)> walk = [&](eng::GameObject& o, int depth) {
    for (size_t i = 0; i < o.childCount(); ++i) {
      eng::GameObject* c = o.child(i);
      if (!c) continue;
      if (!c->activeSelf()) {
        if (c->getComponent<eng::RectTransform>() && std::find(switched.begin(), switched.end(), c) == switched.end()) hidden.push_back(c);
      } else if (depth < 4) {
        walk(*c, depth + 1);
      }
    }
  };
  for (size_t i = 0; eng::GameObject* r = e.rootObject(i); ++i) walk(*r, 0);
  for (eng::GameObject* h : hidden) {
    h->setActive(true);
    checkEveryScreen(e, scene + " with " + pathOf(*h));
    h->setActive(false);
  }
  if (!switchScreens) return;
  for (game::ScreenSwitch* s : switches) {
    s->Switch();
    checkEveryScreen(e, scene + " switched by " + pathOf(s->gameObject()));
    checkHiddenScreens(e, scene + " switched by " + pathOf(s->gameObject()), false);
  }
}

struct Shipped : leveltest::World {
  Shipped() {
    std::string error;
    EXPECT_TRUE(app::loadBuildTable(*e, error)) << error;
  }
};

TEST(TouchLayout, MenusAndSelectionAreMadeForThumbs) {
  Shipped w;
  for (int scene : {0, 1}) {
    ASSERT_TRUE(w.e->loadSceneNow(scene));
    w.frame();
    const std::string name = "scene " + std::to_string(scene);
    checkEveryScreen(*w.e, name);
    checkHiddenScreens(*w.e, name);
  }
}

TEST(TouchLayout, GameplayScreenIsMadeForThumbs) {
  Shipped w;
  w.gm().CurrentLevel = 3;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  checkEveryScreen(*w.e, "play");
  checkHiddenScreens(*w.e, "play");
  w.e->sendMessage("GameManager", "exacavatorControls");
  ASSERT_TRUE(w.lm().controlsActive());
  w.frame();
  // Both thumbs' driving buttons stay in use beside the panel, clear of it and of each other.
  eng::GameObject* panel = w.e->find("ArmPanel");
  eng::GameObject* drive = w.e->find("DriveCanvas");
  ASSERT_TRUE(panel && drive);
  for (const Screen& s : kScreens) {
    checkScreen(*w.e, "the arm panel open", s, true);
    const eng::Rect2 covered = w.e->ui->screenRect(*panel);
    int shown = 0;
    for (size_t i = 0; i < drive->childCount(); ++i) {
      eng::GameObject* b = drive->child(i);
      if (!b || !b->getComponent<eng::Button>()) continue;
      ++shown;
      EXPECT_TRUE(w.e->ui->reachable(*b)) << pathOf(*b) << " at " << s.w << "x" << s.h;
      EXPECT_FALSE(overlap(w.e->ui->screenRect(*b), covered)) << pathOf(*b) << " under the panel at " << s.w << "x" << s.h;
    }
    EXPECT_EQ(shown, 5) << "steering left and right, GO, BRAKE and REV";
  }
}

// A result window shows where a thumb may still be driving: none of its buttons may stand
// on a driving button, or a tap meant for GO presses "Next Level".
TEST(TouchLayout, ResultWindowsKeepTheirButtonsOffTheDrivingButtons) {
  Shipped w;
  w.gm().CurrentLevel = 3;
  ASSERT_TRUE(w.e->loadSceneNow(2));
  w.frame(2);
  eng::GameObject* drive = w.e->find("DriveCanvas");
  ASSERT_TRUE(drive);
  for (const char* path : {"UI/HUD/LevelComplete", "UI/HUD/FinalComplete", "UI/HUD/LevelFailed"}) {
    eng::GameObject& dialog = w.must(path);
    dialog.setActive(true);
    for (const Screen& s : kScreens) {
      w.e->ui->screenSize = {s.w * kDeviceScale, s.h * kDeviceScale};
      int buttons = 0;
      w.e->ui->forEachVisible([&](const eng::Ui::Visit& v) {
        bool inDialog = false;
        for (eng::GameObject* a = v.object; a && !inDialog; a = a->parent()) inDialog = a == &dialog;
        if (!inDialog || !v.object->getComponent<eng::Button>()) return;
        ++buttons;
        for (size_t i = 0; i < drive->childCount(); ++i) {
          eng::GameObject* b = drive->child(i);
          if (!b || !b->getComponent<eng::Button>()) continue;
          EXPECT_FALSE(overlap(v.rect, w.e->ui->screenRect(*b))) << pathOf(*v.object) << " on " << pathOf(*b) << " at " << s.w << "x" << s.h;
        }
      });
      EXPECT_GE(buttons, 2) << path;
    }
    dialog.setActive(false);
  }
}

}  // namespace
