/*
 * Builds a root object with a canvas, a child label and two tool components, and hands the label's
 * text to the frame-rate counter, so the text has to exist before the counter is wired up. The
 * root is marked persistent last, with its parts already in place.
 */
#include "app/dev_tools.h"

#include "game/tools/EasyFramerateCounter.h"
#include "game/tools/ScreenShotScript.h"
#include "platform/engine.h"
#include "platform/keymap.h"
#include "platform/ui.h"

namespace app {

eng::GameObject& installDevTools(eng::Engine& e) {
  eng::GameObject& root = e.createObject("DevTools");
  auto* canvas = root.addComponent<eng::Canvas>();
  canvas->sortOrder = 1000;  // above every game canvas

  eng::GameObject& label = e.createObject("FramerateCounterText", &root);
  auto* rect = label.addComponent<eng::RectTransform>();
  rect->anchorMin = rect->anchorMax = eng::Vec2(0, 1);  // top left
  rect->pivot = eng::Vec2(0, 1);
  rect->size = eng::Vec2(900, 320);
  // The label hangs from its top left corner, 16 units in and 16 down.
  label.setLocalPosition(eng::Vec3(16, -16, 0));
  auto* text = label.addComponent<eng::Text>();
  text->fontSize = 24;
  text->alignment = eng::TextAlign::UpperLeft;
  text->color = eng::Color{1, 1, 1, 1};

  auto* counter = root.addComponent<game::EasyFramerateCounter>();
  counter->keyCode = eng::keyFor(eng::KeyAction::FrameRate);
  counter->FramerateCounterText = eng::Ref<eng::Text>(text);
  root.addComponent<game::ScreenShotScript>();

  e.markPersistent(root);
  return root;
}

}  // namespace app
