#pragma once
#include "platform/engine.h"

namespace game {

// The bucket's sand rules: pick from the pile, tip onto the drop area or into the truck.
class hookController : public eng::Component {
 public:
  bool once = false;      // sand picked
  bool destCheck = false; // a drop has been counted

  void onTriggerStay(eng::GameObject& other) override;
  static void describe(eng::TypeBuilder<hookController>& b);

 private:
  eng::Task sandFade();
};

}  // namespace game
