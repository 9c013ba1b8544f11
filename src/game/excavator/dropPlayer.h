#pragma once
#include "platform/engine.h"

namespace game {

// On the player's vehicle: touching a hazard loses the level, reported once.
class dropPlayer : public eng::Component {
 public:
  bool isOnce = false;
  void onTriggerEnter(eng::GameObject& other) override;
  static void describe(eng::TypeBuilder<dropPlayer>& b) { b.field("isOnce", &dropPlayer::isOnce); }
};

}  // namespace game
