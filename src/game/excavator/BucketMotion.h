#pragma once
#include "platform/render_model.h"
#include "platform/ui.h"

namespace game {

// What the bucket shows of its work: the shell curls in on its pin once loaded and
// opens again to tip; a tip that empties it pours the load out as particles. Only the
// look: the pick and tip rules read the slider, not this.
class BucketMotion : public eng::Component {
 public:
  eng::ObjectRef shell;               // the visible scoop, turned about the bucket pin
  eng::Ref<eng::MeshRenderer> sand;   // the sand load ("level1Mat")
  eng::ObjectRef bricks;              // the bricks load
  eng::Ref<eng::ParticleSystem> pour;
  float curl = -28;                   // degrees the loaded shell turns in
  float curlRate = 5;                 // 1/s

  void start() override;
  void update() override;
  bool loaded() const;
  static void describe(eng::TypeBuilder<BucketMotion>& b);

 private:
  eng::Ref<eng::Slider> top_;
  float shown_ = 0;
  bool wasLoaded_ = false, wasSand_ = true, poured_ = false;
};

}  // namespace game
