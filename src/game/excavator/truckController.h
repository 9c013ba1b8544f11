#pragma once
#include "platform/engine.h"

namespace game {

// On the truck: its first arrival at a delivery point wins the level or opens its second part.
class truckController : public eng::Component {
 public:
  bool once = false;
  int Goals = 0;
  void start() override;
  void onTriggerEnter(eng::GameObject& other) override;
  static void describe(eng::TypeBuilder<truckController>& b) {
    b.field("once", &truckController::once).field("Goals", &truckController::Goals);
  }

 private:
  eng::Quat startRotation_{1, 0, 0, 0};  // it drives straight to its delivery point: its heading there
};

}  // namespace game
