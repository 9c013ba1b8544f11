/*
 * Supplies the brick side of the bucket's rules: the pile tag, the fade timings and how the load
 * appears and goes, while the base class's trigger handler decides when each hook runs.
 */
#include "game/excavator/bricksController.h"

namespace game {

namespace {
void setActive(const eng::ObjectRef& o, bool on) {
  if (eng::GameObject* g = o.get()) g->setActive(on);
}
}  // namespace

const BucketRules::Load& bricksController::load() const {
  static const Load bricksLoad{"bricks", LoadKind::Bricks, 0.1f, 0.5f, 0.6f};
  return bricksLoad;
}

// The standing bricks go with the pick: they are the load now.
void bricksController::picked(eng::Engine& e, eng::GameObject&, const LevelKind&) {
  setActive(bricks, true);
  // Goes by tag, not by the pile touched, so all the bars found vanish together.
  e.findAllWithTag("brickBar", scratch_);
  for (eng::GameObject* bar : scratch_) bar->setActive(false);
}

void bricksController::emptied(eng::Engine&) { setActive(bricks, false); }

void bricksController::describe(eng::TypeBuilder<bricksController>& b) {
  b.field<bool>("once", &bricksController::once)
      .field<bool>("destCheck", &bricksController::destCheck)
      .field("bricks", &bricksController::bricks);
}
EXC_COMPONENT(bricksController)

}  // namespace game
