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
  if (!s || s->engine_ != e.serial()) {
    s.reset(new Preferences(e.settings, e.serial()));
  }
  return *s;
}

void Preferences::resetForTests() { slot().reset(); }

void Preferences::Save(const char* key, int v) {
  settings_.set(key, v);
  settings_.flush();
}

namespace {
std::string starsKey(int level) { return "stars" + std::to_string(level); }
}  // namespace

int Preferences::BestStars(int level) const { return std::clamp(settings_.get(starsKey(level), 0), 0, 3); }

void Preferences::BestStars(int level, int stars) {
  settings_.set(starsKey(level), std::clamp(stars, 0, 3));
  settings_.flush();
}

void Preferences::Reset() {
  settings_.deleteAll();
  settings_.flush();
}

std::vector<eng::Settings::Progress> progressKeys() {
  std::vector<eng::Settings::Progress> keys{{"level", 1, kStoredLevels}};
  for (int level = 1; level <= kStoredLevels; ++level) keys.push_back({starsKey(level), 0, 3});
  return keys;
}

}  // namespace game
