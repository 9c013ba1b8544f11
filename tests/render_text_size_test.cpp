// The player's text sizes: at 100, 125 and 150 % every label of the HUD, the dialogs and
// the arm panel is drawn whole inside its box (no word broken, no line below the box),
// and labels with room grow by the size chosen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/session.h"
#include "level_world.h"
#include "render/atlas.h"
#include "render/text_layout.h"

namespace {

using leveltest::World;

struct Drawn {
  std::string name;
  float authored, drawn;
};

bool overlap(const eng::Rect2& a, const eng::Rect2& b) {
  const float eps = 0.5f;
  return a.min.x < b.max.x - eps && b.min.x < a.max.x - eps && a.min.y < b.max.y - eps && b.min.y < a.max.y - eps;
}

// Where a label's lines are drawn inside its box, by its alignment.
eng::Rect2 inkOf(const eng::Text& t, const eng::Rect2& box, float width, float height) {
  const int a = static_cast<int>(t.alignment);
  const float x = a % 3 == 0 ? box.min.x : a % 3 == 1 ? box.center().x - width / 2 : box.max.x - width;
  const float y = a / 3 == 0 ? box.min.y : a / 3 == 1 ? box.center().y - height / 2 : box.max.y - height;
  return {{x, y}, {x + width, y + height}};
}

// Lays every visible label out as the renderer does, at `textScale`; failures name the label.
// A number keeps its unit ("100 %" never breaks before the "%"), and no label is drawn
// where a slider beside it (in the same window) takes its thumb, at either end of the track.
std::vector<Drawn> layOut(eng::Engine& e, const render::Atlas& atlas, float textScale) {
  std::vector<Drawn> out;
  std::vector<uint32_t> cps;
  std::vector<render::TextLine> lines;
  struct Placed {
    const eng::GameObject* parent;
    std::string name;
    eng::Rect2 r;
  };
  std::vector<Placed> inks, thumbs;
  e.ui->textScale = textScale;
  e.ui->forEachVisible([&](const eng::Ui::Visit& v) {
    if (const eng::Slider* s = v.object->getComponent<eng::Slider>(); s && s->enabled())
      thumbs.push_back({v.object->parent(), v.object->name(), eng::sliderTouchRect(v.rect)});
    const eng::Text* t = v.object->getComponent<eng::Text>();
    if (!t || !t->enabled() || t->text().empty()) return;
    cps.clear();
    for (const eng::TextRun& r : t->runs())
      for (size_t i = 0; i < r.text.size();) cps.push_back(render::nextCodepoint(r.text, i));
    const int font = t->bold ? 1 : 0;
    const float authored = std::max(t->fontSize, 1.0f) * v.scale / render::kFontBasePx;
    const float k = render::fitText(atlas, font, cps, authored * textScale, authored, v.rect.size().x, v.rect.size().y, lines);
    const bool whole = render::wrapText(atlas, font, cps, k, v.rect.size().x, lines);
    const float height = atlas.lineHeight(font) * k * static_cast<float>(lines.size());
    std::string path = v.object->name();
    for (const eng::GameObject* p = v.object->parent(); p; p = p->parent()) path = p->name() + "/" + path;
    EXPECT_TRUE(whole) << path << " breaks a word at " << textScale << ": \"" << t->text() << "\"";
    EXPECT_LE(height, v.rect.size().y + 0.5f) << path << " runs below its box at " << textScale << ": \"" << t->text() << "\"";
    float width = 0;
    for (const render::TextLine& l : lines) {
      width = std::max(width, l.width);
      EXPECT_FALSE(l.begin < l.end && cps[l.begin] == '%') << path << " parts a number from its % at " << textScale << ": \"" << t->text() << "\"";
    }
    inks.push_back({v.object->parent(), path, inkOf(*t, v.rect, width, height)});
    out.push_back({path, authored, k});
  });
  for (const Placed& label : inks)
    for (const Placed& slider : thumbs) {
      EXPECT_FALSE(label.parent == slider.parent && overlap(label.r, slider.r)) << label.name << " lies under " << slider.name << "'s thumb at " << textScale;
    }
  return out;
}

class TextSizes : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(atlas.build(error)) << error;
    ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
  }
  // Every size, with each of `dialogs` shown in turn (and with none), on a 16:9 and a 21:9 screen.
  void everySize(const std::vector<std::string>& dialogs) {
    std::vector<std::string> shown{""};
    shown.insert(shown.end(), dialogs.begin(), dialogs.end());
    for (const eng::Vec2 screen : {eng::Vec2{1920, 1080}, eng::Vec2{2520, 1080}, eng::Vec2{1440, 1080}})
      for (const std::string& d : shown) {
        if (!d.empty()) w.must(d).setActive(true);
        w.e->ui->screenSize = screen;
        for (float s : {1.0f, 1.25f, 1.5f}) {
          SCOPED_TRACE((d.empty() ? std::string("the HUD") : d) + " at " + std::to_string(int(screen.x)) + "x1080");
          for (const Drawn& t : layOut(*w.e, atlas, s)) drawn[t.name + (s == 1.5f ? "@150" : s == 1.0f ? "@100" : "@125")] = t;
        }
        if (!d.empty()) w.must(d).setActive(false);
      }
  }
  World w;
  render::Atlas atlas;
  std::map<std::string, Drawn> drawn;
};

TEST_F(TextSizes, TheLevelsHudDialogsAndArmPanelFitAtEverySize) {
  for (int level : {1, 8}) {
    w.gm().CurrentLevel = level;
    ASSERT_TRUE(w.e->loadSceneNow(2));
    w.frame(2);
    w.send("exacavatorControls");  // the arm panel on screen
    everySize({"UI/HUD/LevelComplete", "UI/HUD/FinalComplete", "UI/HUD/LevelFailed", "UI/HUD/GameExit", "UI/HUD/PauseDialog",
               "UI/HUD/SettingsDialog", "UI/HUD/Instruction_Panel", "UI/HUD/OptionsDialog", "UI/HUD/KeysDialog"});
  }
  // Labels with room grow by the size chosen.
  for (const char* name : {"UI/HUD/PauseDialog/Window/Title", "UI/HUD/OptionsDialog/Window/Title", "UI/HUD/ArmPanel/SliderToolBaseLabel"}) {
    ASSERT_TRUE(drawn.count(std::string(name) + "@150")) << name;
    const Drawn& d = drawn[std::string(name) + "@150"];
    EXPECT_NEAR(d.drawn, d.authored * 1.5f, 1e-4f) << name;
  }
}

TEST_F(TextSizes, TheMainMenuAndItsDialogsFitAtEverySize) {
  ASSERT_TRUE(w.e->loadSceneNow(0));
  w.frame(2);
  everySize({"Canvas/SoundDialog", "Canvas/OptionsDialog", "Canvas/KeysDialog"});
  const Drawn& d = drawn["Canvas/OptionsDialog/Window/Title@150"];
  EXPECT_NEAR(d.drawn, d.authored * 1.5f, 1e-4f);
}

}  // namespace
