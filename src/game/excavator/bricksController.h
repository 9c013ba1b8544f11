#pragma once
#include <vector>

#include "game/excavator/bucketRules.h"

namespace game {

// The bucket's brick rules: pick from the pile, tip onto the drop area or into the truck.
class bricksController : public BucketRules {
 public:
  eng::ObjectRef bricks;  // the load shown in the bucket

  static void describe(eng::TypeBuilder<bricksController>& b);

 protected:
  const Load& load() const override;
  void picked(eng::Engine& e, eng::GameObject& pile, const LevelKind& level) override;
  void emptied(eng::Engine& e) override;

 private:
  std::vector<eng::GameObject*> scratch_;
};

}  // namespace game
