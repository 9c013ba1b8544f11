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

// Every setter writes all five values, so a store holds either none of them (a fresh
// install reads the defaults) or all five, and flushes at once. The four it does not set
// are only filled in: another copy of the game may have stored them since this one read.
void Preferences::Save(const char* key, int v) {
  const int values[] = {isRate(), Level(), Coins(), RateUs(), RemoveAds()};
  const char* keys[] = {"israte", "level", "coins", "rateUs", "ads"};
  for (int i = 0; i < 5; ++i) settings_.fill(keys[i], values[i]);
  settings_.set(key, v);
  settings_.flush();
}

namespace {
std::string starsKey(int level) { return "stars" + std::to_string(level); }
std::string timeKey(int level) { return "time" + std::to_string(level); }
constexpr int kLongestTime = 24 * 3600 * 1000;
}  // namespace

// Clamped on reading too, so a stored 7 comes back as 3.
int Preferences::BestStars(int level) const { return std::clamp(settings_.get(starsKey(level), 0), 0, 3); }

void Preferences::BestStars(int level, int stars) {
  settings_.set(starsKey(level), std::clamp(stars, 0, 3));
  settings_.flush();
}

int Preferences::BestTime(int level) const { return std::clamp(settings_.get(timeKey(level), 0), 0, kLongestTime); }

void Preferences::BestTime(int level, int ms) {
  if (ms <= 0) return;
  const int best = BestTime(level);
  if (best > 0 && best <= ms) return;
  settings_.set(timeKey(level), std::min(ms, kLongestTime));
  settings_.flush();
}

void Preferences::Reset() {
  settings_.deleteAll();
  settings_.flush();
}

std::vector<eng::Settings::Progress> progressKeys() {
  std::vector<eng::Settings::Progress> keys{{"level", 1, kStoredLevels}};
  for (int level = 1; level <= kStoredLevels; ++level) {
    keys.push_back({starsKey(level), 0, 3});
    keys.push_back({timeKey(level), 1, kLongestTime, true});
  }
  return keys;
}

}  // namespace game
