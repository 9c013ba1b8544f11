#pragma once
// The time played so far and the level's par, small, beside the prompt: stars are won
// against the par, so the player can see it while they chase them. The countdown of the
// timed levels is the director's own and stays as it is.
#include "platform/engine.h"
#include "platform/ui.h"

namespace game {

class PlayClock : public eng::Component {
 public:
  eng::Ref<eng::Text> label;

  void update() override;
  static void describe(eng::TypeBuilder<PlayClock>& b);

  // "m:ss", minutes unbounded, into `out`.
  static void clockText(double seconds, char* out, size_t size);

 private:
  eng::Engine::FindCache director_;
  int shownSecond_ = -1, shownPar_ = -1;
};

}  // namespace game
