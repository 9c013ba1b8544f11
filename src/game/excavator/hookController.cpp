#include "game/excavator/hookController.h"

#include "game/excavator/sceneLookups.h"

namespace game {

namespace {
constexpr int kTruckLevels[] = {3, 5, 6, 8};

// The levels whose pick also shrinks the pile (the first child of the level's site).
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

const BucketRules::Load& hookController::load() const {
  static const Load sand{"sand", 1, kTruckLevels, 0.0f, 0.4f, 0.9f};
  return sand;
}

void hookController::picked(eng::Engine& e, int level) {
  e.log.debug("collision");
  if (!levelIn(level, {1, 3, 5, 6, 8})) return;
  setRendererEnabled(e, "level1Mat", true);
  if (const char* name = levelObjectName(level))
    if (eng::GameObject* lo = e.find(name); lo && lo->childCount() > 0) lo->child(0)->setLocalScale(eng::Vec3(0.4f));
}

void hookController::emptied(eng::Engine& e) { setRendererEnabled(e, "level1Mat", false); }

void hookController::describe(eng::TypeBuilder<hookController>& b) {
  b.field<bool>("once", &hookController::once).field<bool>("destCheck", &hookController::destCheck);
}
EXC_COMPONENT(hookController)

}  // namespace game
