#pragma once
// The short full-screen fade of a pick: optional wait, fade in, hold, fade out.
#include "platform/packages.h"

namespace game {

// The sequence dies with the bucket's object, so the fade it started is kept in
// `fading` until its fade-out is asked for; finishPickFade asks for it early.
eng::Task pickFade(eng::Engine& e, eng::Ref<eng::ScreenFade>& fading, float delay, float in, float hold, float out);
void finishPickFade(eng::Ref<eng::ScreenFade>& fading, float out);

}  // namespace game
