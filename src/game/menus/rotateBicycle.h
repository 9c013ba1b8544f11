#pragma once
// Turns the carousel's model on its turntable.
#include "platform/registry.h"

namespace game {

class rotateBicycle : public eng::Component {
 public:
  void update() override;
  static void describe(eng::TypeBuilder<rotateBicycle>&) {}
};

}  // namespace game
