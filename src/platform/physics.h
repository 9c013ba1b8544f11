#pragma once
// Physics components. The Bullet world behind them lives in physics_world.cpp;
// game code sees only these components and never a Bullet header.
#include "platform/engine.h"

namespace eng {

// Collision layers by name, declared in the scene file's "layer" key of an object.
// Masks name the layers a collider sees.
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
  void* shape_ = nullptr;
};

}  // namespace eng
