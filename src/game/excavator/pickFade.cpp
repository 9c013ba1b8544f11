#include "game/excavator/pickFade.h"

namespace game {

eng::Task pickFade(eng::Engine& e, eng::Ref<eng::ScreenFade>& fading, float delay, float in, float hold, float out) {
  if (delay > 0) co_await eng::waitSeconds(delay);  // no wait at all: the fade starts inside the pick
  eng::ScreenFade* fade = eng::ScreenFade::instance(e);
  if (!fade) co_return;
  fading = fade;
  fade->fadeIn(in);
  co_await eng::waitSeconds(hold);
  finishPickFade(fading, out);
}

void finishPickFade(eng::Ref<eng::ScreenFade>& fading, float out) {
  if (auto* f = fading.get()) f->fadeOut(out);
  fading = {};
}

}  // namespace game
