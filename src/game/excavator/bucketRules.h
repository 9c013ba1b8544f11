#pragma once
// The bucket's rules, one set for both loads: scoop from the pile, tip onto the drop area
// or into the truck; in a truck level a loaded tip anywhere else loses. `hookController`
// (sand) and `bricksController` (bricks) differ only in what they scoop and how the load
// shows; which drop takes the load comes from the kind of level the director publishes.
#include "game/core/LevelKind.h"
#include "platform/packages.h"

namespace game {

// The bucket slider's marks: a scoop below kScoopBelow, a tip above kTipAbove, nothing in
// between. The on-screen hint and the bucket's look read the same marks.
inline constexpr float kScoopBelow = 20, kTipAbove = 60;

class BucketRules : public eng::Component {
 public:
  bool once = false;       // the load has been picked
  bool destCheck = false;  // a drop has been counted

  void onTriggerStay(eng::GameObject& other) override;
  void onDisable() override;

 protected:
  struct Load {
    const char* pileTag;  // what it scoops
    LoadKind kind;
    float fadeDelay, fadeIn, fadeHold;  // the pick's fade
  };
  virtual const Load& load() const = 0;
  // Show the load; `pile` is what it came from.
  virtual void picked(eng::Engine& e, eng::GameObject& pile, const LevelKind& level) = 0;
  virtual void emptied(eng::Engine& e) = 0;            // hide it

 private:
  // A fade-in whose fade-out is still to come; the sequence dies with the object,
  // so leaving mid-fade must not leave the screen dark.
  eng::Ref<eng::ScreenFade> fading_;
};

}  // namespace game
