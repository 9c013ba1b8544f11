/*
 * Polls the back action on each update and, when it goes down, loads the scene named in
 * MainMenuSceneName, a field that the scene's author can point elsewhere.
 */
#include "game/menus/SelectionScreenBackHandler.h"

#include "platform/engine.h"
#include "platform/keymap.h"

namespace game {

void SelectionScreenBackHandler::update() {
  auto& e = engine();
  if (!eng::actionDown(e.input, eng::KeyAction::Back)) return;
  e.log.debug("selectionscene Back1 ");
  e.loadScene(std::string_view(MainMenuSceneName));
  e.log.debug("selectionscene Back 2");
}

void SelectionScreenBackHandler::describe(eng::TypeBuilder<SelectionScreenBackHandler>& b) {
  b.field("MainMenuSceneName", &SelectionScreenBackHandler::MainMenuSceneName);
}
EXC_COMPONENT(SelectionScreenBackHandler)

}  // namespace game
