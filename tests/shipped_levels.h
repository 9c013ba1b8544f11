#pragma once
// The shipped levels' kinds, read from their level files, for tests that run the bucket,
// truck or feedback rules without a level director to publish them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/GameManager.h"
#include "game/level/LevelFile.h"

namespace shipped {

inline game::LevelFile level(int n) {
  game::LevelFile f;
  std::vector<eng::LoadError> errors;
  if (!game::readLevelFile(std::string(EXC_ASSET_DIR) + "/levels/level_" + std::to_string(n) + ".json", f, errors))
    ADD_FAILURE() << errors.front().text();
  return f;
}

// Puts the game in shipped level n, as the director does when it starts one.
inline void play(int n) {
  game::GameManager& gm = game::GameManager::Instance();
  gm.CurrentLevel = n;
  gm.Level = level(n).kind;
}

}  // namespace shipped
