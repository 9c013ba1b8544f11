/*
 * On awake, picks one row of paints by the selected livery and recolours this object and its
 * descendants in a recursive walk.
 */
#include "game/excavator/ExcavatorLivery.h"

#include "game/core/GameManager.h"
#include "platform/render_model.h"

namespace game {

namespace {
void paint(eng::GameObject& o, const std::vector<eng::Color>& from, const eng::Color* to) {
  if (auto* r = o.getComponent<eng::MeshRenderer>())
    for (size_t i = 0; i < from.size(); ++i)
      if (r->material.color == from[i]) {
        r->material.color = to[i];
        // Stop at the first match, or the new colour could equal a later base entry and be painted
        // again.
        break;
      }
  for (size_t i = 0; i < o.childCount(); ++i) paint(*o.child(i), from, to);
}
}  // namespace

void ExcavatorLivery::awake() {
  const size_t n = base.size();
  const int k = GameManager::Instance().selectedBicycle;
  // With 3 base colours, livery 1 needs 6 paints and reads from index 3.
  if (n == 0 || k < 0 || static_cast<size_t>(k + 1) * n > paints.size()) return;
  paint(gameObject(), base, &paints[static_cast<size_t>(k) * n]);
  applied_ = k;
}

void ExcavatorLivery::describe(eng::TypeBuilder<ExcavatorLivery>& b) {
  b.field("base", &ExcavatorLivery::base).field("paints", &ExcavatorLivery::paints);
}
EXC_COMPONENT(ExcavatorLivery)

}  // namespace game
