#pragma once
// A banner of our own when the job changes mid-level: the truck takes over, or the excavator
// is back at the start for the second load. It names the new job and the prompt the bar
// shows for it, for a few seconds of play; the bar itself keeps the game's texts.
#include "platform/engine.h"
#include "platform/ui.h"

namespace game {

class JobBanner : public eng::Component {
 public:
  eng::ObjectRef box;
  eng::Ref<eng::Text> title;
  eng::Ref<eng::Text> label;
  float seconds = 4;  // game time: a pause holds it

  void update() override;
  static void describe(eng::TypeBuilder<JobBanner>& b);

 private:
  eng::Engine::FindCache director_;
  int seen_ = 0;
  double until_ = -1;
};

}  // namespace game
