#pragma once
#include <vector>

#include "platform/engine.h"

namespace game {

// Paints the excavator in the livery chosen on the vehicle carousel (the game state's
// selectedBicycle). Every part whose colour is base[i] takes paints[k * n + i] for
// livery k, n being the number of base colours; an unknown choice keeps the colours.
class ExcavatorLivery : public eng::Component {
 public:
  std::vector<eng::Color> base;
  std::vector<eng::Color> paints;

  void awake() override;
  int applied() const { return applied_; }
  static void describe(eng::TypeBuilder<ExcavatorLivery>& b);

 private:
  int applied_ = -1;
};

}  // namespace game
