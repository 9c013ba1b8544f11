#pragma once
#include "platform/packages.h"

namespace game {

// The bucket's brick rules: pick from the pile, tip onto the drop area or into the truck.
class bricksController : public eng::Component {
 public:
  bool once = false;
  bool destCheck = false;
  eng::ObjectRef bricks;  // the load shown in the bucket

  void onTriggerStay(eng::GameObject& other) override;
  void onDisable() override;
  static void describe(eng::TypeBuilder<bricksController>& b);

 private:
  // A fade-in whose fade-out is still to come; the sequence dies with the object,
  // so leaving mid-fade must not leave the screen dark.
  eng::Ref<eng::ScreenFade> fading_;
  std::vector<eng::GameObject*> scratch_;
};

}  // namespace game
