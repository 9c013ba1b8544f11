#pragma once
// The bucket's rules, one set for both loads: scoop from the pile, tip onto the drop area
// or into the truck; in a truck level a loaded tip anywhere else loses. `hookController`
// (sand) and `bricksController` (bricks) differ only in what they scoop, the levels that
// take their load and how the load shows.
#include <span>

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
    const char* pileTag;            // what it scoops
    int dropAreaLevel;              // the level whose drop area ("bounds") takes it
    std::span<const int> truckLevels;
    float fadeDelay, fadeIn, fadeHold;  // the pick's fade
  };
  virtual const Load& load() const = 0;
  virtual void picked(eng::Engine& e, int level) = 0;  // show the load
  virtual void emptied(eng::Engine& e) = 0;            // hide it

 private:
  bool inTruckLevel(int level) const;
  // A fade-in whose fade-out is still to come; the sequence dies with the object,
  // so leaving mid-fade must not leave the screen dark.
  eng::Ref<eng::ScreenFade> fading_;
};

}  // namespace game
