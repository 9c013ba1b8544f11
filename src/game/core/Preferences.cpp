/*
 * Keeps a cached copy of the player's progress for the current engine. Instance() loads the cache,
 * and the setters in the class change one field and then call Save(), which writes the whole group
 * and flushes. Star ratings bypass the cache and go straight to the settings.
 */
#include "game/core/Preferences.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/engine.h"

namespace game {

namespace {
std::unique_ptr<Preferences>& slot() {
  static std::unique_ptr<Preferences> p;
  return p;
}
}  // namespace

Preferences& Preferences::Instance() {
  auto& s = slot();
  eng::Engine& e = eng::Engine::current();
  // The serial tells engines apart; a reference obtained under an earlier engine dangles once the
  // object is replaced.
  if (!s || s->engine_ != e.serial()) {
    s.reset(new Preferences(e.settings, e.serial()));
    s->Load();
  }
  return *s;
}

void Preferences::resetForTests() { slot().reset(); }

void Preferences::Load() {
  _isRate = settings_.get("israte", 0);
  _level = settings_.get("level", 1);
  _coins = settings_.get("coins", 0);
  _rateUs = settings_.get("rateUs", 1);
  _ads = settings_.get("ads", 0);
}

void Preferences::Save() {
  settings_.set("israte", _isRate);
  settings_.set("level", _level);
  settings_.set("coins", _coins);
  settings_.set("rateUs", _rateUs);
  settings_.set("ads", _ads);
  settings_.flush();
}

namespace {
std::string starsKey(int level) { return "stars" + std::to_string(level); }
}  // namespace

// Clamped on reading too, so a stored 7 comes back as 3.
int Preferences::BestStars(int level) const { return std::clamp(settings_.get(starsKey(level), 0), 0, 3); }

void Preferences::BestStars(int level, int stars) {
  settings_.set(starsKey(level), std::clamp(stars, 0, 3));
  settings_.flush();
}

void Preferences::Reset() {
  settings_.deleteAll();
  settings_.flush();
  // Refreshes the cached fields; otherwise the next setter would save the old progress again.
  Load();
}

}  // namespace game
