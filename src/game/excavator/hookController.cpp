/*
 * Turns the bucket's contacts into sand picks, counted drops and spills, judged by tag, top slider
 * and level. The pick sets once and a drop sets destCheck, so the repeating contact callback
 * counts each a single time. The sand in the bucket is the "level1Mat" renderer, switched on by a
 * pick and off by the level 1 drop or a spill.
 */
#include "game/excavator/hookController.h"

#include "game/core/GameManager.h"
#include "game/excavator/pickFade.h"
#include "game/excavator/sceneLookups.h"

namespace game {

namespace {
// Scooping below 20 on the top slider, tipping above 60; in between nothing happens.
constexpr float kScoopBelow = 20, kTipAbove = 60;

// Level 6 has no name here, so its pick shows the sand but rescales nothing.
const char* levelObjectName(int level) {
  switch (level) {
    case 1: return "Level-1";
    case 3: return "Level-3";
    case 5: return "Level-5";
    case 8: return "Level-8";
    default: return nullptr;
  }
}
}  // namespace

void hookController::onDisable() { finishPickFade(fading_, 0.8f); }

void hookController::onTriggerStay(eng::GameObject& other) {
  eng::Engine& e = engine();
  GameManager& gm = GameManager::Instance();
  const int level = gm.CurrentLevel;

  if (other.compareTag("sand") && sliderValue(e, "SliderToolTop") < kScoopBelow && !once) {
    once = true;
    e.log.debug("collision");
    armToCarryPose(e);
    playPickDrop(e);
    // With no delay the fade-in is full after 0.4 s, and the fade-out is asked for at 0.9 s.
    startSequence(pickFade(e, fading_, 0.0f, 0.4f, 0.9f, 0.8f));
    if (levelIn(level, {1, 3, 5, 6, 8})) {
      setRendererEnabled(e, "level1Mat", true);
      if (const char* name = levelObjectName(level))
        if (eng::GameObject* lo = e.find(name); lo && lo->childCount() > 0) lo->child(0)->setLocalScale(eng::Vec3(0.4f));
    }
    tellDirector(e, "destinationActivated");
  }

  if (level == 1 && other.compareTag("bounds") && sliderValue(e, "SliderToolTop") > kTipAbove && !destCheck) {
    destCheck = true;
    playPickDrop(e);
    setRendererEnabled(e, "level1Mat", false);
    tellDirector(e, "destinationActivated");
  }

  // Level 1 ends here: its drop is handled above, and tipping elsewhere costs nothing.
  if (!levelIn(level, {3, 5, 6, 8})) return;

  if (other.compareTag("TruckLoadingArea") && sliderValue(e, "SliderToolTop") > kTipAbove && !destCheck) {
    destCheck = true;
    gm.donewithDroping = true;
    playPickDrop(e);
    tellDirector(e, "destinationActivated");
  }

  // A tip counts as a spill only after a pick, so an empty bucket can be raised anywhere.
  if (!other.compareTag("TruckLoadingArea") && sliderValue(e, "SliderToolTop") > kTipAbove && once) {
    setRendererEnabled(e, "level1Mat", false);
    gm.GameStatus = "Loose";
    playPickDrop(e);
    tellDirector(e, "OnLevelStatus");
  }
}

void hookController::describe(eng::TypeBuilder<hookController>& b) {
  b.field("once", &hookController::once).field("destCheck", &hookController::destCheck);
}
EXC_COMPONENT(hookController)

}  // namespace game
