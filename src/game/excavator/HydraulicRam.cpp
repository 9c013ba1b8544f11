#include "game/excavator/HydraulicRam.h"

#include <algorithm>

namespace game {

namespace {
bool under(const eng::GameObject* o, const eng::GameObject* root) {
  for (; o; o = o->parent())
    if (o == root) return true;
  return false;
}
}  // namespace

void HydraulicRam::start() {
  // Moving the whole machine moves pins and ram alike: only what lies below the nearest
  // shared ancestor can stretch the ram.
  eng::GameObject* a = from.get();
  eng::GameObject* b = to.get();
  for (eng::GameObject* c = gameObject().parent(); c; c = c->parent())
    if (under(a, c) && under(b, c)) {
      common_ = c;
      break;
    }
}

uint64_t HydraulicRam::pose() const {
  const eng::GameObject* c = common_.get();
  uint64_t sum = 0;
  for (const eng::GameObject* o : {from.get(), to.get(), gameObject().parent()})
    for (; o && o != c; o = o->parent()) sum = sum * 31 + o->transformVersion();
  return sum;
}

void HydraulicRam::lateUpdate() {
  eng::GameObject* a = from.get();
  eng::GameObject* b = to.get();
  eng::GameObject& me = gameObject();
  if (!a || !b || me.childCount() < 2) return;
  if (const uint64_t p = pose(); p != lastPose_ || !common_)
    lastPose_ = p;
  else
    return;
  const eng::Vec3 pa = a->position(), pb = b->position();
  const eng::Vec3 d = pb - pa;
  const float len = glm::length(d);
  if (len < 1e-4f) return;
  const eng::Vec3 dir = d / len;
  // Any up that is not along the ram will do: it is round.
  const eng::Vec3 up = std::abs(dir.y) < 0.95f ? eng::Vec3(0, 1, 0) : eng::Vec3(1, 0, 0);
  me.setPosition(pa);
  me.setRotation(glm::quatLookAtLH(dir, up));
  // Local Z now runs from `from` to `to`, in metres once the parent's scale is undone.
  // A showroom model may be scaled as a whole.
  const float unit = me.parent() ? std::max(1e-4f, glm::length(eng::Vec3(me.parent()->worldMatrix()[0]))) : 1.0f;
  const float barrel = std::min(barrelLength, 0.85f * len);
  eng::GameObject* barrelObj = me.child(0);
  eng::GameObject* rod = me.child(1);
  const float s = 1.0f / unit;
  eng::Vec3 bs = barrelObj->localScale();
  barrelObj->setLocalPosition({0, 0, barrel / 2 * s});
  barrelObj->setLocalScale({bs.x, barrel * s, bs.z});
  // The rod starts inside the barrel and ends at the far pin.
  const float rodStart = barrel * 0.8f;
  eng::Vec3 rs = rod->localScale();
  rod->setLocalPosition({0, 0, (rodStart + len) / 2 * s});
  rod->setLocalScale({rs.x, (len - rodStart) * s, rs.z});
}

void HydraulicRam::describe(eng::TypeBuilder<HydraulicRam>& b) {
  b.field("from", &HydraulicRam::from).field("to", &HydraulicRam::to).field("barrelLength", &HydraulicRam::barrelLength);
}
EXC_COMPONENT(HydraulicRam)

}  // namespace game
