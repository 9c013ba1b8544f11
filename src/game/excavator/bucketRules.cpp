/*
 * Turns contacts of the bucket's trigger into a pick, a counted drop or a lost load, judged by the
 * top slider and the kind of level. The handler repeats while contact lasts, so `once` and
 * `destCheck` latch the pick and the drop. The derived class shows and hides the load; the
 * director learns of the outcome by message.
 */
#include "game/excavator/bucketRules.h"

#include "game/core/GameManager.h"
#include "game/excavator/pickFade.h"
#include "game/excavator/sceneLookups.h"

namespace game {

constexpr float kFadeOut = 0.8f;

void BucketRules::onDisable() { finishPickFade(fading_, kFadeOut); }

void BucketRules::onTriggerStay(eng::GameObject& other) {
  eng::Engine& e = engine();
  GameManager& gm = GameManager::Instance();
  const LevelKind& level = gm.Level;
  const Load& l = load();
  // Read before a pick sets the slider to -4, so one call judges one value. A missing slider reads
  // 0, which counts as scooping.
  const float top = sliderValue(e, "SliderToolTop");

  if (other.compareTag(l.pileTag) && top < kScoopBelow && !once) {
    once = true;
    picked(e, other, level);
    armToCarryPose(e);
    playPickDrop(e);
    startSequence(pickFade(e, fading_, l.fadeDelay, l.fadeIn, l.fadeHold, kFadeOut));
    tellDirector(e, "destinationActivated");
  }

  // One load per part: a drop area takes the level's only load.
  if (!level.truck() && level.load == l.kind && other.compareTag("bounds") && top > kTipAbove && !destCheck) {
    destCheck = true;
    emptied(e);
    playPickDrop(e);
    tellDirector(e, "destinationActivated");
  }

  if (!level.truck() || !level.carries(l.kind)) return;

  const bool overBed = other.compareTag("TruckLoadingArea");
  if (overBed && top > kTipAbove && !destCheck) {
    destCheck = true;
    gm.donewithDroping = true;
    playPickDrop(e);
    tellDirector(e, "destinationActivated");  // the hand-over may take the bucket out of the scene here
  }

  if (!overBed && top > kTipAbove && once) {
    emptied(e);
    gm.GameStatus = "Loose";
    playPickDrop(e);
    tellDirector(e, "OnLevelStatus");
  }
}

}  // namespace game
