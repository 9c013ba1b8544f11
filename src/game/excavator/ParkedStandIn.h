#pragma once
#include "platform/engine.h"

namespace game {

// While the truck drives, the level director puts the excavator away; a still copy
// stands in its last pose so the machine does not vanish from the site, until the
// director brings the excavator back.
class ParkedStandIn : public eng::Component {
 public:
  eng::ObjectRef standIn;  // same hierarchy as the excavator, renamed, without behaviour

  void start() override;
  void update() override;
  bool parked() const { return parked_; }
  static void describe(eng::TypeBuilder<ParkedStandIn>& b);

 private:
  eng::ObjectRef machine_;
  bool parked_ = false;
};

}  // namespace game
