#pragma once
// The Bullet world behind Rigidbody and Collider. One per engine; it follows the
// loaded scene (bodies are rebuilt when the scene changes) and is stepped once
// per fixed step by Engine::frame. Game code never includes this header.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/physics.h"

namespace eng {

class PhysicsWorld final : public PhysicsHook, public Engine::ComponentListener {
 public:
  explicit PhysicsWorld(Engine& e);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  // The engine's world, if it runs this one.
  static PhysicsWorld* of(Engine& e);

  // PhysicsHook
  void step(float dt) override;
  void objectActiveChanged(GameObject& o, bool active) override;
  void objectDestroyed(GameObject& o) override;
  void sceneUnloaded() override;

  // ComponentListener
  void added(Component& c) override;
  void removed(Component& c) override;

  Vec3 gravity{0, -9.81f, 0};

  // Closest hit of a ray against solid colliders (triggers never block rays).
  // staticOnly skips every collider that belongs to a rigid body; `skip`, those of the body
  // on that object.
  bool raycast(const Vec3& from, const Vec3& to, Vec3& hit, bool staticOnly = false, const GameObject* skip = nullptr);

  // Layer bit of a layer name; names get bits in order of first use (at most 32).
  uint32_t layerBit(std::string_view name);

  // For tests and benchmarks.
  size_t bodyCount() const;
  size_t awakeBodyCount() const;
  size_t colliderCount() const;
  size_t contactPairCount() const;
  uint64_t rebuildCount() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  Engine& engine_;
};

}  // namespace eng
