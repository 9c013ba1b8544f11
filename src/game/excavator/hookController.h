#pragma once
#include "game/excavator/bucketRules.h"

namespace game {

// The bucket's sand rules: pick from the pile, tip onto the drop area or into the truck.
class hookController : public BucketRules {
 public:
  static void describe(eng::TypeBuilder<hookController>& b);

 protected:
  const Load& load() const override;
  void picked(eng::Engine& e, eng::GameObject& pile, const LevelKind& level) override;
  void emptied(eng::Engine& e) override;
};

}  // namespace game
