#include "game/input/MenuKeys.h"

#include <algorithm>

#include "platform/keymap.h"
#include "platform/ui.h"

namespace game {

eng::GameObject* MenuKeys::firstReachable(const std::vector<eng::ObjectRef>& list) {
  eng::Ui& ui = *engine().ui;
  for (const eng::ObjectRef& r : list) {
    eng::GameObject* o = r.get();
    if (!o) continue;
    auto* b = o->getComponent<eng::Button>();
    if (b && b->interactable && ui.reachable(*o)) return o;
  }
  return nullptr;
}

void MenuKeys::update() {
  eng::Engine& e = engine();
  const eng::Input& in = e.input;
  if (!in.anyKeyDown() || !e.ui) return;  // most frames: nothing to do, nothing looked up
  using eng::KeyAction;
  const uint8_t scope = eng::keyScopeOf(e.activeSceneIndex());
  eng::Ui& ui = *e.ui;

  if (eng::actionDown(in, KeyAction::Back, scope)) {
    if (eng::GameObject* o = firstReachable(back)) ui.click(*o);
    return;
  }
  // A choice that was covered, hidden or locked since is no choice.
  eng::GameObject* cur = ui.focused();
  if (cur) {
    const auto& all = ui.focusable();
    if (std::find(all.begin(), all.end(), cur) == all.end()) ui.setFocus(cur = nullptr);
  }

  if (eng::actionDown(in, KeyAction::Press, scope)) {
    eng::GameObject* o = cur ? cur : firstReachable(first);
    if (o) ui.click(*o);
    return;
  }
  struct Move {
    KeyAction action;
    eng::Vec2 dir;
  };
  static const Move kMoves[] = {{KeyAction::FocusLeft, {-1, 0}}, {KeyAction::FocusRight, {1, 0}},
                                {KeyAction::FocusUp, {0, -1}}, {KeyAction::FocusDown, {0, 1}}};
  const bool tab = eng::actionDown(in, KeyAction::FocusNext, scope);
  bool move = tab;
  for (const Move& m : kMoves) move = move || eng::actionDown(in, m.action, scope);
  if (!move) return;
  // The first key shows where the choice stands before it moves anything.
  if (!cur) {
    if (eng::GameObject* o = firstReachable(first)) return ui.setFocus(o);
    ui.stepFocus(1);
    return;
  }
  if (tab) {
    // Left Shift only: in play Right Shift puts the vehicle back at its start.
    const bool shift = in.getKey(eng::Key::LeftShift);
    ui.stepFocus(shift ? -1 : 1);
    return;
  }
  for (const Move& m : kMoves)
    if (eng::actionDown(in, m.action, scope)) ui.moveFocus(m.dir);
}

void MenuKeys::describe(eng::TypeBuilder<MenuKeys>& b) { b.field("first", &MenuKeys::first).field("back", &MenuKeys::back); }
EXC_COMPONENT(MenuKeys)

}  // namespace game
