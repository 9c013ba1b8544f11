#pragma once
// The device's back key (Escape on desktop) returns from the selection scene to the menu.
#include <string>

#include "platform/registry.h"

namespace game {

class SelectionScreenBackHandler : public eng::Component {
 public:
  std::string MainMenuSceneName = "MainMenu";
  void update() override;
  static void describe(eng::TypeBuilder<SelectionScreenBackHandler>& b);
};

}  // namespace game
