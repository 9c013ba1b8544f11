#pragma once
#include "platform/engine.h"

namespace game {

// On the player's vehicle: reaching a destination marker is an objective step.
class playerCOl : public eng::Component {
 public:
  void onTriggerEnter(eng::GameObject& other) override;
  static void describe(eng::TypeBuilder<playerCOl>& b) {}
};

}  // namespace game
