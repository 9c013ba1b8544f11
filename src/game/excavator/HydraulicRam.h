#pragma once
#include <cstdint>

#include "platform/engine.h"

namespace game {

// Keeps a hydraulic cylinder between two anchors on different links: the object sits
// on `from` and points at `to`; its first child (the barrel) keeps its length, its
// second (the rod) reaches the rest of the way. So the ram stretches as the joint opens.
class HydraulicRam : public eng::Component {
 public:
  eng::ObjectRef from, to;
  float barrelLength = 1;  // metres

  void start() override;
  void lateUpdate() override;
  static void describe(eng::TypeBuilder<HydraulicRam>& b);

 private:
  uint64_t pose() const;  // changes whenever anything between the pins and the ram moves
  eng::ObjectRef common_;  // the nearest object both pins and the ram hang under
  uint64_t lastPose_ = ~uint64_t{0};
};

}  // namespace game
