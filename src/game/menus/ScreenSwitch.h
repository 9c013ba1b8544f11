#pragma once
// Switches between the screens of a menu scene: a button shows some objects and
// hides others (the level list and the vehicle carousel share the selection scene).
#include <vector>

#include "platform/registry.h"

namespace game {

class ScreenSwitch : public eng::Component {
 public:
  std::vector<eng::ObjectRef> show;
  std::vector<eng::ObjectRef> hide;
  void Switch();
  static void describe(eng::TypeBuilder<ScreenSwitch>& b);
};

}  // namespace game
