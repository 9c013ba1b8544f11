#pragma once
#include "platform/engine.h"

namespace game {

// The bucket's brick rules: pick from the pile, tip onto the drop area or into the truck.
class bricksController : public eng::Component {
 public:
  bool once = false;
  bool destCheck = false;
  eng::ObjectRef bricks;  // the load shown in the bucket

  void onTriggerStay(eng::GameObject& other) override;
  static void describe(eng::TypeBuilder<bricksController>& b);

 private:
  eng::Task bricksFade();
  std::vector<eng::GameObject*> scratch_;
};

}  // namespace game
