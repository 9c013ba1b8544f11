#pragma once
#include "platform/render_model.h"

namespace game {

class hookController;
class bricksController;

// A pile that visibly loses a step with every scoop taken from it, and eases into any
// size the level's rules give it instead of jumping. Only the look: the collider and
// the rules are the pile's own.
class PileHeap : public eng::Component {
 public:
  eng::ObjectRef heap;                 // the visible heap, scaled
  eng::Ref<eng::ParticleSystem> dust;  // a puff where the bucket bit
  float step = 0.7f;                   // height kept by each scoop
  float ease = 3;                      // 1/s
  bool centred = true;                 // the heap's origin is its middle (a mesh), not its foot (a group)

  void start() override;
  void update() override;
  void onTriggerStay(eng::GameObject& other) override;
  int scoops() const { return scoops_; }
  static void describe(eng::TypeBuilder<PileHeap>& b);

 private:
  bool scooped();  // the bucket's pick latch for this pile's load
  eng::Ref<hookController> sandRule_;      // the bucket rules that pick this pile's load
  eng::Ref<bricksController> bricksRule_;
  eng::Vec3 authored_{1.0f}, shown_{1.0f}, target_{1.0f}, rootScale_{1.0f};
  double touchedAt_ = -1e9;
  bool wasScooped_ = false;
  int scoops_ = 0;
};

}  // namespace game
