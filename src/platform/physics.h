#pragma once
// Physics components. The Bullet world behind them lives in physics_world.cpp;
// game code sees only these components and never a Bullet header.
#include "platform/engine.h"

namespace eng {

// A collider's layer is a name (Collider.layer); its mask names the layers it sees
// (empty: all). Two colliders meet when each one's mask holds the other's layer.
// Colliders on an object without a Rigidbody belong to the nearest ancestor's body
// and move with it; with none up the chain they are static (kinematic once moved).
class Rigidbody : public Component {
 public:
  float mass = 1;
  bool isKinematic = false;
  float linearDamping = 0.05f, angularDamping = 0.2f;
  Vec3 centerOfMass{0.0f};
  bool freezeRotationXZ = false;  // vehicles: stay upright-ish
  float friction = -1;            // < 0: the first collider's friction

  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& v);
  void addForce(const Vec3& f);             // world space, per fixed step
  void addTorque(const Vec3& t);
  void teleport(const Vec3& pos, const Quat& rot);  // moves body and object, velocity zero
  bool simulated() const { return body_ != nullptr; }  // in the physics world now

  static void describe(TypeBuilder<Rigidbody>& b);
  // Physics world state.
  void* body_ = nullptr;
  Vec3 velocity_{0.0f}, angular_{0.0f};
};

enum class ColliderShape { Box, Sphere, Capsule, Cylinder, Plane };

class Collider : public Component {
 public:
  ColliderShape shape = ColliderShape::Box;
  Vec3 size{1, 1, 1};  // box: full extents; sphere: size.x = diameter; capsule/cylinder: x diameter, y height
  Vec3 center{0.0f};
  bool isTrigger = false;
  std::string layer = "Default";
  std::vector<std::string> mask;  // empty: every layer
  float friction = 0.8f;
  static void describe(TypeBuilder<Collider>& b);
  // Physics world state.
  void* shape_ = nullptr;
  bool moved_ = false;  // body-less and moved by the game once: kinematic from then on
};

}  // namespace eng
