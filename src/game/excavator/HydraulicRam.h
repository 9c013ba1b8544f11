#pragma once
#include "platform/engine.h"

namespace game {

// Keeps a hydraulic cylinder between two anchors on different links: the object sits
// on `from` and points at `to`; its first child (the barrel) keeps its length, its
// second (the rod) reaches the rest of the way. So the ram stretches as the joint opens.
class HydraulicRam : public eng::Component {
 public:
  eng::ObjectRef from, to;
  float barrelLength = 1;  // metres

  void lateUpdate() override;
  static void describe(eng::TypeBuilder<HydraulicRam>& b);
};

}  // namespace game
