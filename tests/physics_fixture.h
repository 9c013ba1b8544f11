#pragma once
// A small world for physics tests: an engine with its Bullet world, and helpers
// that build objects with colliders and bodies. One frame of 0.02 s is one step.
#include <gtest/gtest.h>

#include <memory>

#include "device/headless.h"
#include "platform/packages.h"
#include "platform/physics_world.h"

namespace physics_test {
using namespace eng;

class PhysicsFixture : public ::testing::Test {
 protected:
  dev::HeadlessServices services;
  std::unique_ptr<Engine> e;
  std::unique_ptr<PhysicsWorld> world;

  void SetUp() override {
    e = std::make_unique<Engine>(services);
    e->settings.openInMemory();
    world = std::make_unique<PhysicsWorld>(*e);
    e->physics = world.get();
  }
  void TearDown() override {
    world.reset();
    e.reset();
  }
  void steps(int n) {
    for (int i = 0; i < n; ++i) e->frame(0.02);
  }
  GameObject& object(const char* name, Vec3 pos, GameObject* parent = nullptr) {
    GameObject& o = e->createObject(name, parent);
    o.setPosition(pos);
    return o;
  }
  Collider& collider(GameObject& o, ColliderShape s, Vec3 size, bool trigger = false) {
    auto* c = o.addComponent<Collider>();
    c->shape = s;
    c->size = size;
    c->isTrigger = trigger;
    return *c;
  }
  Rigidbody& body(GameObject& o, float mass = 1) {
    auto* r = o.addComponent<Rigidbody>();
    r->mass = mass;
    return *r;
  }
  GameObject& ground() {
    GameObject& g = object("ground", Vec3(0));
    collider(g, ColliderShape::Plane, Vec3(1));
    return g;
  }
};

}  // namespace physics_test
