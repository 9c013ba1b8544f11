#pragma once
#include "platform/packages.h"

namespace game {

// The bucket's sand rules: pick from the pile, tip onto the drop area or into the truck.
class hookController : public eng::Component {
 public:
  bool once = false;      // sand picked
  bool destCheck = false; // a drop has been counted

  void onTriggerStay(eng::GameObject& other) override;
  void onDisable() override;
  static void describe(eng::TypeBuilder<hookController>& b);

 private:
  // A fade-in whose fade-out is still to come; the sequence dies with the object,
  // so leaving mid-fade must not leave the screen dark.
  eng::Ref<eng::ScreenFade> fading_;
};

}  // namespace game
