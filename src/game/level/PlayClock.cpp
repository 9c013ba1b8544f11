/*
 * Shows the played time and the level's par in one label. Each update asks the object found as
 * GameManager for the level and elapsed time, cuts both times to whole seconds and rewrites the
 * text only when one of them has changed.
 */
#include "game/level/PlayClock.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/level/LevelManager.h"

namespace game {

void PlayClock::clockText(double seconds, char* out, size_t size) {
  // Past 99:59 the clock stands still rather than overflow.
  const long s = seconds > 0 && std::isfinite(seconds) ? static_cast<long>(std::min(seconds, 5999.0)) : 0;
  // Fractions are dropped: 125.9 seconds becomes 125 and prints as "2:05".
  std::snprintf(out, size, "%ld:%02ld", s / 60, s % 60);
}

void PlayClock::update() {
  eng::GameObject* d = engine().find("GameManager", director_);
  auto* lm = d ? d->getComponent<LevelManager>() : nullptr;
  eng::Text* t = label.get();
  if (!lm || !t) return;
  const int level = lm->current();
  // Levels count from 1, the list from 0; a number outside it leaves par at 0, which hides the par
  // line.
  const bool known = level >= 1 && level <= static_cast<int>(lm->Levels.size());
  const float par = known ? lm->Levels[static_cast<size_t>(level - 1)].ParTime : 0;
  const double played = lm->elapsed();
  const int second = played > 0 && std::isfinite(played) ? static_cast<int>(std::min(played, 5999.0)) : 0;
  const int parSecond = par > 0 && std::isfinite(par) ? static_cast<int>(std::min(par, 5999.0f)) : 0;
  // The shown values start at -1, below any computed second, so the first pass writes even 0:00.
  if (second == shownSecond_ && parSecond == shownPar_) return;
  shownSecond_ = second, shownPar_ = parSecond;
  char clock[24], parText[24], text[64];
  clockText(played, clock, sizeof clock);
  if (parSecond > 0) {
    clockText(par, parText, sizeof parText);
    std::snprintf(text, sizeof text, "%s\npar %s", clock, parText);
  } else {
    std::snprintf(text, sizeof text, "%s", clock);
  }
  t->setText(text);
}

void PlayClock::describe(eng::TypeBuilder<PlayClock>& b) { b.field("label", &PlayClock::label); }
EXC_COMPONENT(PlayClock)

}  // namespace game
