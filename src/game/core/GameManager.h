#pragma once
// The play state every scene shares. A plain record, created on first use and
// kept until the process ends; nothing of it is saved.
#include <optional>
#include <string>

#include "game/core/LevelKind.h"

namespace game {

class GameManager {
 public:
  static GameManager& Instance();
  // A fresh record, as a new process would have (tests).
  static void resetForTests();

  int controlNumber = 1;  // 1 button steering, 2 tilt steering
  int CurrentLevel = 1;
  // A level file played instead of the table's levels (--level-file, or a file the page was
  // given): the director adds it after them and plays it until the player goes to the menu.
  std::string PlayedLevelFile;
  LevelKind Level;  // the kind of the level being played, published by the level director
  std::optional<std::string> GameStatus;  // "Loose" is the only value any rule tests
  int SessionStatus = 0;
  int selectedBicycle = 0;
  bool startWheelSpining = false;
  bool wheelSpiningDirecton = false;
  bool donewithDroping = false;
  bool SecondPart = false;
  bool isEnableExacavatorControls = false;
  bool isnotInRange = false;

  bool lost() const { return GameStatus && *GameStatus == "Loose"; }

 private:
  GameManager() = default;
};

}  // namespace game
