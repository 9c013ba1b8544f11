/*
 * Watches for the slider rising past the tipping mark with a load aboard, then waits graceSeconds
 * for a sign that the tip counted. If none comes, it picks a message by level and distance and
 * shows it for showSeconds. update() drives all of this in game time, so a pause holds both the
 * wait and the message.
 */
#include "game/excavator/TipFeedback.h"

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"

namespace game {

namespace {
constexpr float kTipAbove = 60;  // the bucket rules' tipping mark

// Height is ignored: offsets of 3 and 4 across the ground give 5, however high the pivot sits.
float flatDistance(const eng::Vec3& a, const eng::Vec3& b) {
  eng::Vec3 d = a - b;
  d.y = 0;
  return glm::length(d);
}
}  // namespace

bool TipFeedback::loaded() {
  eng::Engine& e = engine();
  auto* sand = componentOn<eng::MeshRenderer>(e, "level1Mat");
  return (sand && sand->enabled()) || e.find("BricksLoad");
}

const char* TipFeedback::missMessage() {
  eng::Engine& e = engine();
  const bool truck = !levelIn(GameManager::Instance().CurrentLevel, {1, 2});
  eng::GameObject* pivot = e.find("ToolBase");
  eng::GameObject* target = e.findWithTag(truck ? "TruckLoadingArea" : "bounds");
  // If either object is not found, the distance is not judged and the in-the-air message is used.
  if (pivot && target && flatDistance(pivot->position(), target->position()) > reach)
    return truck ? "Out of reach: drive closer to the truck" : "Out of reach: drive closer to the drop area";
  return truck ? "Tipped in the air: bring the bucket over the truck's bed first"
               : "Tipped in the air: bring the bucket over the drop area first";
}

void TipFeedback::show(const char* text) {
  if (eng::Text* t = label.get()) t->setText(text);
  if (eng::GameObject* b = box.get()) b->setActive(true);
  hideAt_ = engine().time.time() + showSeconds;
}

void TipFeedback::update() {
  eng::Engine& e = engine();
  const double now = e.time.time();
  // A negative hideAt_ means no message is due to be hidden.
  if (hideAt_ >= 0 && now >= hideAt_) {
    hideAt_ = -1;
    if (eng::GameObject* b = box.get()) b->setActive(false);
  }
  GameManager& gm = GameManager::Instance();
  const bool tipping = sliderValue(e, "SliderToolTop") > kTipAbove;
  // Only the crossing starts a watch, so holding the slider past the mark does not restart the
  // wait.
  if (tipping && !wasTipping_ && gm.isEnableExacavatorControls && loaded()) watching_ = true, since_ = now;
  wasTipping_ = tipping;
  if (!watching_) return;
  // A counted drop empties the bucket, hands over to the truck or closes the panel; a wrong tip loses.
  if (!loaded() || gm.donewithDroping || gm.lost() || !gm.isEnableExacavatorControls) {
    watching_ = false;
  } else if (now - since_ >= graceSeconds) {
    // Cleared first so one tip gives one message: a tip at 10.0 s reports at 10.6 s and hides at
    // 13.1 s with the default times.
    watching_ = false;
    show(missMessage());
  }
}

void TipFeedback::describe(eng::TypeBuilder<TipFeedback>& b) {
  b.field("box", &TipFeedback::box)
      .field("label", &TipFeedback::label)
      .field("reach", &TipFeedback::reach)
      .field("showSeconds", &TipFeedback::showSeconds)
      .field("graceSeconds", &TipFeedback::graceSeconds);
}
EXC_COMPONENT(TipFeedback)

}  // namespace game
