/*
 * Polls the bucket slider for a crossing of the scoop or tip mark and opens a short watch on that
 * move. If the load has not changed when graceSeconds run out, the distance to the nearest target
 * picks the message. The text then stands for showSeconds, counted on the same clock.
 */
#include "game/excavator/BucketFeedback.h"

#include "game/core/GameManager.h"
#include "game/excavator/bucketRules.h"
#include "game/excavator/sceneLookups.h"

namespace game {

namespace {
float flatDistance(const eng::Vec3& a, const eng::Vec3& b) {
  eng::Vec3 d = a - b;
  d.y = 0;
  return glm::length(d);
}
}  // namespace

// Sand counts as aboard while its renderer is enabled, bricks as soon as the lookup finds their
// object.
bool BucketFeedback::loaded() {
  eng::Engine& e = engine();
  auto* sand = componentOn<eng::MeshRenderer>(e, "level1Mat");
  return (sand && sand->enabled()) || e.find("BricksLoad");
}

// True when the nearest target with one of the tags lies beyond what the arm can work from here.
bool BucketFeedback::outOfReach(std::initializer_list<const char*> tags) {
  eng::Engine& e = engine();
  eng::GameObject* pivot = e.find("ToolBase");
  if (!pivot) return false;
  // -1 means no target found yet. If no tag matches anything it stays below reach, so the message
  // blames the bucket's position, not the distance.
  float nearest = -1;
  for (const char* tag : tags) {
    e.findAllWithTag(tag, found_);
    for (eng::GameObject* t : found_) {
      const float d = flatDistance(pivot->position(), t->position());
      if (nearest < 0 || d < nearest) nearest = d;
    }
  }
  return nearest > reach;
}

const char* BucketFeedback::missMessage(Move m) {
  if (m == Move::Scoop)
    return outOfReach({"sand", "bricks"}) ? "Out of reach: drive closer to the pile"
                                          : "Scooped the air: lower the boom until the bucket is in the pile";
  const bool truck = GameManager::Instance().Level.truck();
  if (outOfReach({truck ? "TruckLoadingArea" : "bounds"}))
    return truck ? "Out of reach: drive closer to the truck" : "Out of reach: drive closer to the drop area";
  return truck ? "Tipped in the air: bring the bucket over the truck's bed first"
               : "Tipped in the air: bring the bucket over the drop area first";
}

void BucketFeedback::show(const char* text) {
  if (eng::Text* t = label.get()) t->setText(text);
  if (eng::GameObject* b = box.get()) b->setActive(true);
  // A newer message replaces the text and restarts the time: shown at 12.0 with 2.5 seconds, it
  // hides from 14.5.
  hideAt_ = engine().time.time() + showSeconds;
}

void BucketFeedback::update() {
  eng::Engine& e = engine();
  const double now = e.time.time();
  if (hideAt_ >= 0 && now >= hideAt_) {
    hideAt_ = -1;
    if (eng::GameObject* b = box.get()) b->setActive(false);
  }
  GameManager& gm = GameManager::Instance();
  const float top = sliderValue(e, "SliderToolTop", topSlider_);
  // Only the frame that passes the mark counts, not the time spent beyond it. started_ keeps the
  // first frame from being compared with the initial 0 in lastTop_.
  const bool crossedScoop = started_ && top < kScoopBelow && lastTop_ >= kScoopBelow;
  const bool crossedTip = started_ && top > kTipAbove && lastTop_ <= kTipAbove;
  // Recorded even while the controls are off, so a mark passed then is not taken for a new
  // crossing once they return.
  lastTop_ = top, started_ = true;
  if (gm.isEnableExacavatorControls) {
    const bool full = loaded();
    if (crossedTip && full) watching_ = Move::Tip, since_ = now;
    if (crossedScoop && !full) watching_ = Move::Scoop, since_ = now;
  }
  if (watching_ == Move::None) return;
  // A counted move fills or empties the bucket, hands over to the truck or closes the panel;
  // a wrong tip loses.
  const bool counted = watching_ == Move::Tip ? !loaded() || gm.donewithDroping : loaded();
  // Tested before the grace time, so a move that counts in the very frame the wait ends still
  // shows no message.
  if (counted || gm.lost() || !gm.isEnableExacavatorControls) {
    watching_ = Move::None;
  } else if (now - since_ >= graceSeconds) {
    show(missMessage(watching_));
    watching_ = Move::None;
  }
}

void BucketFeedback::describe(eng::TypeBuilder<BucketFeedback>& b) {
  b.field("box", &BucketFeedback::box)
      .field("label", &BucketFeedback::label)
      .field("reach", &BucketFeedback::reach)
      .field("showSeconds", &BucketFeedback::showSeconds)
      .field("graceSeconds", &BucketFeedback::graceSeconds);
}
EXC_COMPONENT(BucketFeedback)

}  // namespace game
