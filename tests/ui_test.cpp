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
