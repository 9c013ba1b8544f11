#pragma once
// The player's stored progress, on the engine's stored settings.
#include <cstdint>
#include <vector>

#include "platform/settings.h"

namespace game {

class Preferences {
 public:
  // Created on first use from the running engine's stored settings, read once. A later
  // engine (tests run several in one process) brings its own settings, so it gets a fresh
  // object rather than one bound to settings that are gone.
  static Preferences& Instance();
  static void resetForTests();

  // Read from the settings each time: another copy of the game may have saved since.
  int Level() const { return settings_.get("level", 1); }
  void Level(int v) { Save("level", v); }
  int Coins() const { return settings_.get("coins", 0); }
  void Coins(int v) { Save("coins", v); }
  int RateUs() const { return settings_.get("rateUs", 1); }
  void RateUs(int v) { Save("rateUs", v); }
  int isRate() const { return settings_.get("israte", 0); }
  void isRate(int v) { Save("israte", v); }
  int RemoveAds() const { return settings_.get("ads", 0); }
  void RemoveAds(int v) { Save("ads", v); }

  // Best star rating of a level (0 until it is won), under its own key "stars<level>",
  // so files written before ratings existed still read as they are.
  int BestStars(int level) const;
  void BestStars(int level, int stars);
  // Fastest win of a level in milliseconds under "time<level>", 0 until it is won. Only
  // a faster time is stored.
  int BestTime(int level) const;
  void BestTime(int level, int ms);

  // Deletes every stored setting of the game (all keys); the defaults read back.
  void Reset();

 private:
  Preferences(eng::Settings& s, uint64_t engine) : settings_(s), engine_(engine) {}
  void Save(const char* key, int v);

  eng::Settings& settings_;
  uint64_t engine_;
};

// The levels stored progress can name.
inline constexpr int kStoredLevels = 8;

// The player's progress among the stored settings: the unlocked level and each
// level's best stars and fastest time. Only these keys that only get better need a rule; every other key is a
// plain setting, the last copy of the game that changed it wins.
std::vector<eng::Settings::Progress> progressKeys();

}  // namespace game
