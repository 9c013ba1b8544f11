/*
 * Holds the shared record in a function-local pointer, so resetForTests() can destroy it and the
 * next Instance() builds another; older references then dangle.
 */
#include "game/core/GameManager.h"

#include <memory>

namespace game {

namespace {
std::unique_ptr<GameManager>& slot() {
  static std::unique_ptr<GameManager> instance;
  return instance;
}
}  // namespace

GameManager& GameManager::Instance() {
  auto& s = slot();
  if (!s) s.reset(new GameManager());
  return *s;
}

void GameManager::resetForTests() { slot().reset(); }

}  // namespace game
