#pragma once
// Says so on screen when the bucket misses: the bucket slider went past the scoop
// mark with the bucket empty and nothing was picked, or past the tipping mark with a
// load aboard and no drop was counted, because the bucket was in the air or the
// target out of the arm's reach. The bucket's own rules stay silent about such moves.
#include <initializer_list>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace game {

class BucketFeedback : public eng::Component {
 public:
  eng::ObjectRef box;               // shown while a message stands (authored inactive)
  eng::Ref<eng::Text> label;
  float reach = 7.5f;               // metres from the swing joint to a target's centre the bucket can work
  float showSeconds = 2.5f;         // game time a message stays
  float graceSeconds = 0.6f;        // a scoop or tip that counts is counted well within this

  void update() override;

  static void describe(eng::TypeBuilder<BucketFeedback>& b);

 private:
  eng::Engine::FindCache topSlider_;
  enum class Move { None, Scoop, Tip };
  bool loaded();
  bool outOfReach(std::initializer_list<const char*> tags);
  const char* missMessage(Move m);
  void show(const char* text);

  float lastTop_ = 0;
  bool started_ = false;
  Move watching_ = Move::None;
  double since_ = 0, hideAt_ = -1;
  std::vector<eng::GameObject*> found_;
};

}  // namespace game
