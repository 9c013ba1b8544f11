// Pointer routing: the topmost widget takes a press, its own parts do not block it.
#include <gtest/gtest.h>

#include "engine_world.h"
#include "platform/ui.h"

namespace enginetest {
namespace {

TEST_F(World, PointersReachTheTopmostWidgetThroughItsOwnParts) {
  const std::string file = write("ui.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
      {"name": "Go", "components": [{"type": "Rect", "size": [200, 100]}, {"type": "Image", "sprite": "panel"},
                                    {"type": "Button", "onClick": [{"target": "Target", "command": "ping"}]}],
       "children": [{"name": "Icon", "components": [{"type": "Rect", "size": [50, 50]}, {"type": "Image", "sprite": "icon"}]}]},
      {"name": "Cover", "position": [400, 0, 0], "components": [{"type": "Rect", "size": [100, 100]},
                                    {"type": "Button", "onClick": [{"target": "Target", "command": "mark"}]}]},
      {"name": "Panel", "position": [400, 0, 0], "components": [{"type": "Rect", "size": [300, 300]}, {"type": "Image", "color": [0, 0, 0, 1]}]}]},
    {"name": "Target", "components": [{"type": "Recorder", "label": "t"}]}]})");
  ASSERT_TRUE(e.loadSceneFile(file));
  e.ui->screenSize = {1280, 720};
  eng::GameObject* go = e.find("Go");
  EXPECT_EQ(e.ui->hit({640, 360}), go);  // on the icon, inside the button
  EXPECT_EQ(e.ui->hit({640 - 90, 360}), go);
  EXPECT_EQ(e.ui->hit({640 + 400, 360}), nullptr);  // the opaque panel covers the other button
  EXPECT_EQ(e.ui->hit({10, 10}), nullptr);

  journal().clear();
  e.ui->pointer(0, {640, 360}, 0);
  e.ui->pointer(0, {645, 362}, 2);
  run(1, 0.01);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "t:ping"), 1);
  // Released outside: no click.
  e.ui->pointer(1, {640, 360}, 0);
  e.ui->pointer(1, {10, 10}, 2);
  run(1, 0.01);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "t:ping"), 1);
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "t:mark"), 0);
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// Phones from 4:3 tablets to 21:9: a layout made for the reference stays on screen, and
// the reference's own shape (16:9 here) is laid out exactly as before.
TEST_F(World, TheReferenceLayoutFitsEveryLandscapeShape) {
  const std::string file = write("hud.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1920, 1080], "match": 0.5}], "children": [
      {"name": "Panel", "position": [-910, -853.7, 0], "components": [
        {"type": "Rect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [0, 0.5], "size": [900, 440]}, {"type": "Image", "sprite": "panel"}]},
      {"name": "Bar", "position": [0, -16, 0], "components": [
        {"type": "Rect", "anchorMin": [0.5, 1], "anchorMax": [0.5, 1], "pivot": [0.5, 1], "size": [900, 90]}, {"type": "Image", "sprite": "panel"}]},
      {"name": "Corner", "position": [-24, -24, 0], "components": [
        {"type": "Rect", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1], "size": [460, 110]}, {"type": "Image", "sprite": "panel"}]}]}]})");
  ASSERT_TRUE(e.loadSceneFile(file));
  const eng::Vec2 screens[] = {{1440, 1080}, {1728, 1080}, {1920, 1080}, {2340, 1080}, {2520, 1080}, {1280, 960}, {2400, 1080}};
  for (const eng::Vec2& s : screens) {
    e.ui->screenSize = s;
    for (const char* name : {"Panel", "Bar", "Corner"}) {
      const eng::Rect2 r = e.ui->screenRect(*e.find(name));
      EXPECT_GE(r.min.x, -0.5f) << name << " at " << s.x << "x" << s.y;
      EXPECT_GE(r.min.y, -0.5f) << name << " at " << s.x << "x" << s.y;
      EXPECT_LE(r.max.x, s.x + 0.5f) << name << " at " << s.x << "x" << s.y;
      EXPECT_LE(r.max.y, s.y + 0.5f) << name << " at " << s.x << "x" << s.y;
    }
    // The centred bar and the corner buttons do not overlap, however narrow the screen.
    const eng::Rect2 bar = e.ui->screenRect(*e.find("Bar")), corner = e.ui->screenRect(*e.find("Corner"));
    EXPECT_LE(bar.max.x, corner.min.x + 0.5f) << s.x << "x" << s.y;
  }
  e.ui->screenSize = {1280, 720};
  const eng::Rect2 r = e.ui->screenRect(*e.find("Panel"));
  EXPECT_NEAR(r.size().x, 600, 0.01);
  EXPECT_NEAR(r.max.y, (853.7f + 220) * 720 / 1080, 0.01);

  // A notch or rounded corners: every widget keeps inside the screen's safe area, and
  // insets wider than the screen still leave a layout, not a negative one.
  struct Case {
    eng::Vec2 screen;
    eng::Ui::Insets in;
  };
  const Case cases[] = {{{2532, 1170}, {141, 0, 141, 63}}, {{2340, 1080}, {120, 0, 0, 0}}, {{1920, 1080}, {0, 60, 0, 40}},
                        {{2400, 1080}, {0, 0, 96, 48}}, {{640, 360}, {700, 0, 700, 0}}};
  for (const Case& c : cases) {
    e.ui->screenSize = c.screen;
    e.ui->insets = c.in;
    const float x0 = std::min(c.in.left, c.screen.x - 1), y0 = std::min(c.in.top, c.screen.y - 1);
    const float x1 = std::max(x0 + 1, c.screen.x - c.in.right), y1 = std::max(y0 + 1, c.screen.y - c.in.bottom);
    for (const char* name : {"Panel", "Bar", "Corner"}) {
      const eng::Rect2 w = e.ui->screenRect(*e.find(name));
      EXPECT_GE(w.min.x, x0 - 0.5f) << name << " at " << c.screen.x << "x" << c.screen.y;
      EXPECT_GE(w.min.y, y0 - 0.5f) << name << " at " << c.screen.x << "x" << c.screen.y;
      EXPECT_LE(w.max.x, x1 + 0.5f) << name << " at " << c.screen.x << "x" << c.screen.y;
      EXPECT_LE(w.max.y, y1 + 0.5f) << name << " at " << c.screen.x << "x" << c.screen.y;
      EXPECT_GT(w.size().x, 0) << name;
    }
  }
  e.ui->insets = {};
}

}  // namespace
}  // namespace enginetest

namespace enginetest {
namespace {

// A finger on a slider: the thumb is taken anywhere on it, even where it reaches past the
// end of the track, and then follows the finger without jumping; a press elsewhere on the
// track brings the thumb under the finger and drags from there.
TEST_F(World, SliderThumbsAreTakenWhereverTheyShow) {
  const std::string file = write("slider.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
      {"name": "S", "components": [{"type": "Rect", "size": [400, 100]}, {"type": "Slider", "minValue": 0, "maxValue": 100, "value": 100}]}]}]})");
  ASSERT_TRUE(e.loadSceneFile(file));
  e.ui->screenSize = {1280, 720};
  eng::GameObject* o = e.find("S");
  auto* s = o->getComponent<eng::Slider>();
  // The track runs from x 440 to 840; the thumb is 100 square, centred on the value.
  struct Case {
    const char* what;
    float start;  // value before the press
    float downX, moveX;
    float afterDown, afterMove;
  };
  const Case cases[] = {
      {"thumb at the right end, taken past the track", 100, 880, 840, 100, 90},
      {"thumb at the left end, taken past the track", 0, 400, 420, 0, 5},
      {"thumb in the middle, taken off its centre", 50, 670, 710, 50, 60},
      {"the track away from the thumb", 50, 480, 500, 10, 15},
  };
  int id = 0;
  for (const Case& c : cases) {
    s->setValue(c.start);
    EXPECT_EQ(e.ui->hit({c.downX, 360}), o) << c.what;
    e.ui->pointer(id, {c.downX, 360}, 0);
    run(1, 0.01);
    EXPECT_NEAR(s->value(), c.afterDown, 0.01) << c.what;
    e.ui->pointer(id, {c.moveX, 360}, 1);
    e.ui->pointer(id, {c.moveX, 360}, 2);
    run(1, 0.01);
    EXPECT_NEAR(s->value(), c.afterMove, 0.01) << c.what;
    ++id;
  }
  EXPECT_EQ(e.ui->hit({380, 360}), nullptr);  // past the thumb's reach
}

// Keyboard focus: reading order by rows, the nearest button in a direction, and only
// buttons a pointer could press.
TEST_F(World, FocusMovesBetweenButtonsAPointerCouldPress) {
  const std::string file = write("focus.json", R"({"objects": [
    {"name": "Canvas", "components": [{"type": "Canvas", "referenceResolution": [1280, 720]}], "children": [
      {"name": "A", "position": [-300, 100, 0], "components": [{"type": "Rect", "size": [200, 100]}, {"type": "Button"}]},
      {"name": "B", "position": [0, 110, 0], "components": [{"type": "Rect", "size": [200, 100]}, {"type": "Button"}]},
      {"name": "C", "position": [300, 100, 0], "components": [{"type": "Rect", "size": [200, 100]}, {"type": "Button", "interactable": false}]},
      {"name": "D", "position": [-280, -150, 0], "components": [{"type": "Rect", "size": [200, 100]}, {"type": "Button"}]},
      {"name": "E", "position": [300, -150, 0], "components": [{"type": "Rect", "size": [200, 100]}, {"type": "Button"}]},
      {"name": "Cover", "position": [300, -150, 0], "components": [{"type": "Rect", "size": [300, 200]}, {"type": "Image", "color": [0, 0, 0, 1]}]}]}]})");
  ASSERT_TRUE(e.loadSceneFile(file));
  e.ui->screenSize = {1280, 720};
  std::vector<std::string> order;
  for (eng::GameObject* o : e.ui->focusable()) order.push_back(o->name());
  EXPECT_EQ(order, (std::vector<std::string>{"A", "B", "D"}));  // C is locked, E covered

  e.ui->setFocus(e.find("B"));
  EXPECT_TRUE(e.ui->stepFocus(1));
  EXPECT_EQ(e.ui->focused(), e.find("D"));
  EXPECT_TRUE(e.ui->stepFocus(1));
  EXPECT_EQ(e.ui->focused(), e.find("A"));  // round again
  EXPECT_TRUE(e.ui->stepFocus(-1));
  EXPECT_EQ(e.ui->focused(), e.find("D"));
  EXPECT_TRUE(e.ui->moveFocus({0, -1}));  // up: A straight above, not B off to the side
  EXPECT_EQ(e.ui->focused(), e.find("A"));
  EXPECT_TRUE(e.ui->moveFocus({1, 0}));
  EXPECT_EQ(e.ui->focused(), e.find("B"));
  EXPECT_FALSE(e.ui->moveFocus({1, 0}));  // nothing pressable further right
  EXPECT_EQ(e.ui->focused(), e.find("B"));
  e.ui->pointer(0, {10, 10}, 0);  // a pointer drops the keyboard's choice
  e.ui->pointer(0, {10, 10}, 2);
  run(1, 0.01);
  EXPECT_EQ(e.ui->focused(), nullptr);
}

// Key hints: shown as written with a keyboard, gone (with the break before them) without.
TEST(TextRuns, KeyHintsComeAndGoWithTheirLineBreak) {
  const eng::Color white{1, 1, 1, 1}, gold{0.949f, 0.718f, 0.020f, 1};
  auto joined = [](const std::vector<eng::TextRun>& runs) {
    std::string s;
    for (const auto& r : runs) s += r.text;
    return s;
  };
  struct Case {
    const char* text;
    const char* shown;   // with key hints
    const char* hidden;  // without
  };
  const Case cases[] = {
      {"GO\n<key><color=#f2b705ff>W / Up</color></key>", "GO\nW / Up", "GO"},
      {"Arm controls\n<key>key E</key>", "Arm controls\nkey E", "Arm controls"},
      {"Scoop, then tip.<key>  <color=#f2b705ff>E</color> closes the panel.</key>", "Scoop, then tip.  E closes the panel.", "Scoop, then tip."},
      {"<key><color=#f2b705ff>W A S D</color> drive\n<color=#f2b705ff>J / U</color> swing</key>", "W A S D drive\nJ / U swing", ""},
      {"a <key>b <key>c</key> d</key> e", "a b c d e", "a e"},
      {"no hints at all", "no hints at all", "no hints at all"},
      {"unclosed <key>tail", "unclosed tail", "unclosed"},
      {"stray </key> close", "stray </key> close", "stray </key> close"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(joined(eng::Text::parseRuns(c.text, white, true)), c.shown) << c.text;
    EXPECT_EQ(joined(eng::Text::parseRuns(c.text, white, false)), c.hidden) << c.text;
  }
  // A hint keeps its colour and says it is one.
  const auto runs = eng::Text::parseRuns("GO\n<key><color=#f2b705ff>W</color></key>", white, true);
  ASSERT_EQ(runs.size(), 2u);
  EXPECT_FALSE(runs[0].key);
  EXPECT_TRUE(runs[1].key);
  EXPECT_NEAR(runs[1].color.r, gold.r, 0.01);
}

}  // namespace
}  // namespace enginetest
