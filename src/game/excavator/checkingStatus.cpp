#include "game/excavator/checkingStatus.h"

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"

namespace game {

namespace {
void setArmButton(eng::Engine& e, bool on) {
  if (auto* b = componentOn<eng::Button>(e, "Exacavator")) b->interactable = on;
}

// A zone meets the probe on the excavator's swing centre, so the vehicle is the body the
// probe rides on. Both vehicles carry the tag "Player"; a parked one (the truck waiting for
// the second load) is not the player, or the prompt would show while the excavator is far away.
bool playerVehicle(eng::GameObject& other) {
  eng::GameObject* vehicle = &other;
  for (eng::GameObject* g = &other; g; g = g->parent())
    if (g->getComponent<eng::VehicleController>()) {
      vehicle = g;
      break;
    }
  if (!vehicle->compareTag("Player")) return false;
  auto* v = vehicle->getComponent<eng::VehicleController>();
  return !v || v->isDriven();
}
}  // namespace

void checkingStatus::onTriggerEnter(eng::GameObject& other) {
  if (!playerVehicle(other)) return;
  eng::Engine& e = engine();
  tellDirector(e, "alertForPickingSand");
  setArmButton(e, true);
  if (eng::Rigidbody* body = drivenBody(e)) {
    body->setVelocity(eng::Vec3(0.0f));
    // A key still held as the machine arrives would carry it off the mark again.
    drivenVehicle(e)->holdThrottleUntilReleased();
  }
}

void checkingStatus::onTriggerStay(eng::GameObject&) { GameManager::Instance().isnotInRange = true; }

void checkingStatus::onTriggerExit(eng::GameObject& other) {
  if (!playerVehicle(other)) return;
  eng::Engine& e = engine();
  GameManager& gm = GameManager::Instance();
  tellDirector(e, "callCurrentNotification");
  gm.isnotInRange = false;
  // While the arm panel is open its button must stay usable, or the panel could not be closed.
  if (!gm.isEnableExacavatorControls) setArmButton(e, false);
}

EXC_COMPONENT(checkingStatus)

}  // namespace game
