#include "game/excavator/PileHeap.h"

#include <cmath>

#include "game/excavator/bricksController.h"
#include "game/excavator/hookController.h"

namespace game {

void PileHeap::start() {
  if (eng::GameObject* h = heap.get()) authored_ = h->localScale();
  rootScale_ = gameObject().localScale();
  wasScooped_ = scooped();
}

bool PileHeap::scooped() {
  // Picks latch per load: sand piles answer to the sand rule, brick piles to the bricks rule.
  if (gameObject().compareTag("sand")) {
    if (!sandRule_) sandRule_ = engine().findObjectOfType<hookController>();
    const hookController* h = sandRule_.get();
    return h && h->once;
  }
  if (!bricksRule_) bricksRule_ = engine().findObjectOfType<bricksController>();
  const bricksController* b = bricksRule_.get();
  return b && b->once;
}

void PileHeap::onTriggerStay(eng::GameObject& other) {
  if (other.getComponent<hookController>() || other.getComponent<bricksController>()) touchedAt_ = engine().time.time();
}

void PileHeap::update() {
  const eng::Vec3 root = gameObject().localScale();
  bool resized = false;
  if (root != rootScale_) {
    // The rules resized the whole pile: show the old size, then ease into the new one.
    for (int i = 0; i < 3; ++i)
      if (root[i] > 1e-4f) shown_[i] *= rootScale_[i] / root[i];
    rootScale_ = root;
    resized = true;
  }
  const bool now = scooped();
  if (now && !wasScooped_ && engine().time.time() - touchedAt_ < 0.5) {
    ++scoops_;
    if (!resized) target_ *= eng::Vec3(0.92f, step, 0.92f);  // a resize was this scoop's step
    if (eng::ParticleSystem* d = dust.get()) d->play();
  }
  wasScooped_ = now;
  const eng::Vec3 gap = target_ - shown_;
  if (!resized && glm::dot(gap, gap) < 1e-8f) return;  // settled: nothing to write
  shown_ += gap * (1.0f - std::exp(-ease * engine().time.deltaTime()));
  if (eng::GameObject* h = heap.get()) {
    const eng::Vec3 s = authored_ * shown_;
    // The heap stands on its foot: it shrinks towards the ground, not towards its middle.
    eng::Vec3 p = h->localPosition();
    if (centred) p.y += (s.y - h->localScale().y) * 0.5f;
    h->setLocalScale(s);
    h->setLocalPosition(p);
  }
}

void PileHeap::describe(eng::TypeBuilder<PileHeap>& b) {
  b.field("heap", &PileHeap::heap).field("dust", &PileHeap::dust).field("step", &PileHeap::step).field("ease", &PileHeap::ease).field("centred", &PileHeap::centred);
}
EXC_COMPONENT(PileHeap)

}  // namespace game
