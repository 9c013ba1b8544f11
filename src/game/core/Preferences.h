#pragma once
// The player's stored progress, on the engine's stored settings.
#include <cstdint>

namespace eng {
class Settings;
}

namespace game {

class Preferences {
 public:
  // Created on first use from the running engine's stored settings, read once. A later
  // engine (tests run several in one process) brings its own settings, so it gets a fresh
  // object rather than one bound to settings that are gone.
  static Preferences& Instance();
  static void resetForTests();

  int Level() const { return _level; }
  void Level(int v) { _level = v, Save(); }
  int Coins() const { return _coins; }
  void Coins(int v) { _coins = v, Save(); }
  int RateUs() const { return _rateUs; }
  void RateUs(int v) { _rateUs = v, Save(); }
  int isRate() const { return _isRate; }
  void isRate(int v) { _isRate = v, Save(); }
  int RemoveAds() const { return _ads; }
  void RemoveAds(int v) { _ads = v, Save(); }

  // Best star rating of a level (0 until it is won), under its own key "stars<level>",
  // so files written before ratings existed still read as they are.
  int BestStars(int level) const;
  void BestStars(int level, int stars);

  // Deletes every stored setting of the game (all keys), then reads the defaults back.
  void Reset();

 private:
  Preferences(eng::Settings& s, uint64_t engine) : settings_(s), engine_(engine) {}
  void Load();
  void Save();

  eng::Settings& settings_;
  uint64_t engine_;
  int _level = 1;
  int _coins = 0;
  int _rateUs = 1;
  int _ads = 0;
  int _isRate = 0;
};

}  // namespace game
