#pragma once
// The player's stored progress, on the engine's stored settings.
namespace eng {
class Settings;
}

namespace game {

class Preferences {
 public:
  // Created on first use from the running engine's stored settings, read once.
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

  // Deletes every stored setting of the game (all keys), then reads the defaults back.
  void Reset();

 private:
  explicit Preferences(eng::Settings& s) : settings_(s) {}
  void Load();
  void Save();

  eng::Settings& settings_;
  int _level = 1;
  int _coins = 0;
  int _rateUs = 1;
  int _ads = 0;
  int _isRate = 0;
};

}  // namespace game
