#include "game/menus/loading.h"

namespace game {

void loading::start() { run(); }

void loading::run() { startSequence(flip()); }

// Each run takes one step between two short waits, then hands over to a fresh run.
eng::Task loading::flip() {
  co_await eng::waitSeconds(0.01f);
  step();
  co_await eng::waitSeconds(0.01f);
  run();
}

// The wrapping step shows nothing new: the last frame stays up twice and entry 0
// is seen only as the image's authored sprite.
void loading::step() {
  const int n = static_cast<int>(spr.size());
  if (count < n - 1) {
    ++count;
    if (auto* img = gameObject().getComponent<eng::Image>()) {
      img->sprite = spr[static_cast<size_t>(count)];
      if (tints.size() == spr.size()) img->color = tints[static_cast<size_t>(count)];
    }
  } else {
    count = 0;
  }
}

void loading::describe(eng::TypeBuilder<loading>& b) { b.field("spr", &loading::spr).field("tints", &loading::tints); }
EXC_COMPONENT(loading)

}  // namespace game
