#pragma once
// Seen from straight above, a machine is a box that does not say which way it faces: an
// arrow over the driven vehicle shows its heading, only while that view is on screen.
#include "platform/engine.h"

namespace game {

class HeadingMark : public eng::Component {
 public:
  eng::ObjectRef arrow;  // pointing along its own +z; authored inactive
  float above = 5.5f;    // metres over the vehicle's origin: over the cab and the raised boom

  void lateUpdate() override;
  static void describe(eng::TypeBuilder<HeadingMark>& b);
};

}  // namespace game
