#include "game/excavator/bucketRules.h"

#include <algorithm>

#include "game/core/GameManager.h"
#include "game/excavator/pickFade.h"
#include "game/excavator/sceneLookups.h"

namespace game {

constexpr float kFadeOut = 0.8f;

bool BucketRules::inTruckLevel(int level) const {
  const auto levels = load().truckLevels;
  return std::find(levels.begin(), levels.end(), level) != levels.end();
}

void BucketRules::onDisable() { finishPickFade(fading_, kFadeOut); }

void BucketRules::onTriggerStay(eng::GameObject& other) {
  eng::Engine& e = engine();
  GameManager& gm = GameManager::Instance();
  const int level = gm.CurrentLevel;
  const Load& l = load();
  const float top = sliderValue(e, "SliderToolTop");

  if (other.compareTag(l.pileTag) && top < kScoopBelow && !once) {
    once = true;
    picked(e, level);
    armToCarryPose(e);
    playPickDrop(e);
    startSequence(pickFade(e, fading_, l.fadeDelay, l.fadeIn, l.fadeHold, kFadeOut));
    tellDirector(e, "destinationActivated");
  }

  if (level == l.dropAreaLevel && other.compareTag("bounds") && top > kTipAbove && !destCheck) {
    destCheck = true;
    emptied(e);
    playPickDrop(e);
    tellDirector(e, "destinationActivated");
  }

  if (!inTruckLevel(level)) return;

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
