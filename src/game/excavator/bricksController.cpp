/*
 * Decides what the bucket's contact means from the other object's tag, the top slider and the
 * level: a pick, a counted drop or a spilled load. The contact callback repeats while objects
 * overlap, so once and destCheck latch the pick and the drop to count each a single time. Results
 * go to GameManager and, as messages, to the director.
 */
#include "game/excavator/bricksController.h"

#include "game/core/GameManager.h"
#include "game/excavator/pickFade.h"
#include "game/excavator/sceneLookups.h"

namespace game {

namespace {
constexpr float kScoopBelow = 20, kTipAbove = 60;

void setActive(const eng::ObjectRef& o, bool on) {
  if (eng::GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

// Does nothing when no fade is pending, because fading_ is then empty.
void bricksController::onDisable() { finishPickFade(fading_, 0.8f); }

void bricksController::onTriggerStay(eng::GameObject& other) {
  eng::Engine& e = engine();
  GameManager& gm = GameManager::Instance();
  const int level = gm.CurrentLevel;

  if (other.compareTag("bricks") && sliderValue(e, "SliderToolTop") < kScoopBelow && !once) {
    once = true;
    setActive(bricks, true);
    armToCarryPose(e);
    playPickDrop(e);
    e.findAllWithTag("brickBar", scratch_);
    for (eng::GameObject* bar : scratch_) bar->setActive(false);
    // The hold runs from the start of the fade-in, so the fade-out is asked for 0.1 + 0.6 = 0.7 s
    // after the pick.
    startSequence(pickFade(e, fading_, 0.1f, 0.5f, 0.6f, 0.8f));
    tellDirector(e, "destinationActivated");
  }

  if (level == 2 && other.compareTag("bounds") && sliderValue(e, "SliderToolTop") > kTipAbove && !destCheck) {
    destCheck = true;
    playPickDrop(e);
    tellDirector(e, "destinationActivated");
    setActive(bricks, false);
  }

  // Level 2 stops here, so tipping outside its bounds is not a loss.
  if (!levelIn(level, {4, 5, 7, 8})) return;

  if (other.compareTag("TruckLoadingArea") && sliderValue(e, "SliderToolTop") > kTipAbove && !destCheck) {
    destCheck = true;
    gm.donewithDroping = true;
    playPickDrop(e);
    tellDirector(e, "destinationActivated");
  }

  if (!other.compareTag("TruckLoadingArea") && sliderValue(e, "SliderToolTop") > kTipAbove && once) {
    setActive(bricks, false);
    gm.GameStatus = "Loose";
    playPickDrop(e);
    tellDirector(e, "OnLevelStatus");
  }
}

void bricksController::describe(eng::TypeBuilder<bricksController>& b) {
  b.field("once", &bricksController::once).field("destCheck", &bricksController::destCheck).field("bricks", &bricksController::bricks);
}
EXC_COMPONENT(bricksController)

}  // namespace game
