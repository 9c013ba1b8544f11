#pragma once
#include "platform/engine.h"

namespace game {

// A dig zone around a work destination: stops the vehicle on entry and offers the arm panel.
class checkingStatus : public eng::Component {
 public:
  void onTriggerEnter(eng::GameObject& other) override;
  void onTriggerStay(eng::GameObject& other) override;
  void onTriggerExit(eng::GameObject& other) override;
  static void describe(eng::TypeBuilder<checkingStatus>& b) {}
};

}  // namespace game
