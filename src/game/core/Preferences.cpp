#include "game/core/Preferences.h"

#include <memory>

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
  if (!s) {
    s.reset(new Preferences(eng::Engine::current().settings));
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

void Preferences::Reset() {
  settings_.deleteAll();
  settings_.flush();
  Load();
}

}  // namespace game
