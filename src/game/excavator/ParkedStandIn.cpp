#include "game/excavator/ParkedStandIn.h"

#include <algorithm>

#include "platform/render_model.h"

namespace game {

namespace {
// Copies the pose and the look part by part; the two trees are built from one layout.
void copyPose(const eng::GameObject& from, eng::GameObject& to) {
  to.setLocalPosition(from.localPosition());
  to.setLocalRotation(from.localRotation());
  to.setLocalScale(from.localScale());
  // What the bucket held went into the truck: the parked bucket is empty.
  const bool load = from.name() == "level1Mat" || from.name() == "BricksLoad";
  if (to.activeSelf() != (from.activeSelf() && !load)) to.setActive(from.activeSelf() && !load);
  auto* a = from.getComponent<eng::MeshRenderer>();
  auto* b = to.getComponent<eng::MeshRenderer>();
  if (a && b) {
    b->material = a->material;
    b->setEnabled(a->enabled() && !load);
  }
  const size_t n = std::min(from.childCount(), to.childCount());
  for (size_t i = 0; i < n; ++i) copyPose(*from.child(i), *to.child(i));
}
}  // namespace

void ParkedStandIn::start() { machine_ = engine().find("Crane"); }

void ParkedStandIn::update() {
  eng::GameObject* crane = machine_.get();
  eng::GameObject* copy = standIn.get();
  if (!crane || !copy) return;
  const bool away = !crane->activeInHierarchy();
  if (away && !parked_) {
    for (size_t i = 0; i < std::min(crane->childCount(), copy->childCount()); ++i) copyPose(*crane->child(i), *copy->child(i));
    copy->setPosition(crane->position());
    copy->setRotation(crane->rotation());
    copy->setActive(true);
    parked_ = true;
  } else if (!away && parked_) {
    copy->setActive(false);
    parked_ = false;
  }
}

void ParkedStandIn::describe(eng::TypeBuilder<ParkedStandIn>& b) { b.field("standIn", &ParkedStandIn::standIn); }
EXC_COMPONENT(ParkedStandIn)

}  // namespace game
