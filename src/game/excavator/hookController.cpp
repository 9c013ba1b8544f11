/*
 * Supplies the sand side of the bucket's rules: what it scoops, how the pick fades and how one
 * named renderer shows or hides the load.
 */
#include "game/excavator/hookController.h"

#include "game/excavator/sceneLookups.h"

namespace game {

const BucketRules::Load& hookController::load() const {
  static const Load sand{"sand", LoadKind::Sand, 0.0f, 0.4f, 0.9f};
  return sand;
}

void hookController::picked(eng::Engine& e, eng::GameObject& pile, const LevelKind& level) {
  e.log.debug("collision");
  // The base class has already latched the pick; returning here only leaves the load's look and
  // the pile's size as they were.
  if (!level.carries(LoadKind::Sand)) return;
  setRendererEnabled(e, "level1Mat", true);
  pile.setLocalScale(eng::Vec3(0.4f));  // the pile gives up what the bucket took
}

void hookController::emptied(eng::Engine& e) { setRendererEnabled(e, "level1Mat", false); }

void hookController::describe(eng::TypeBuilder<hookController>& b) {
  b.field<bool>("once", &hookController::once).field<bool>("destCheck", &hookController::destCheck);
}
EXC_COMPONENT(hookController)

}  // namespace game
