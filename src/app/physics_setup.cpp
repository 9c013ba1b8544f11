// Every session simulates its scenes with the Bullet world.
#include "app/session.h"
#include "platform/physics_world.h"

namespace app {
namespace {
const bool kPhysicsFactory = [] {
  physicsFactory() = [](eng::Engine& e) -> std::unique_ptr<eng::PhysicsHook> { return std::make_unique<eng::PhysicsWorld>(e); };
  return true;
}();
}  // namespace
}  // namespace app
