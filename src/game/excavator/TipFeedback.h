#pragma once
// Says so on screen when a tip misses: the bucket slider went past the tipping
// mark with a load aboard and no drop was counted, because the bucket was in the
// air or the target out of the arm's reach. The bucket's own rules stay silent
// about such tips.
#include "platform/engine.h"
#include "platform/ui.h"

namespace game {

class TipFeedback : public eng::Component {
 public:
  eng::ObjectRef box;               // shown while a message stands (authored inactive)
  eng::Ref<eng::Text> label;
  float reach = 7.5f;               // metres from the swing joint to a target's centre the bucket can work
  float showSeconds = 2.5f;         // game time a message stays
  float graceSeconds = 0.6f;        // a tip that counts is counted well within this

  void update() override;

  static void describe(eng::TypeBuilder<TipFeedback>& b);

 private:
  bool loaded();
  const char* missMessage();
  void show(const char* text);

  bool wasTipping_ = false;
  bool watching_ = false;
  double since_ = 0, hideAt_ = -1;
};

}  // namespace game
