/*
 * Mirrors the scene's bodies and colliders into a Bullet world, steps it, and turns overlaps with
 * triggers into Enter, Stay and Exit calls. The mirror is rebuilt whole when a dirty flag says its
 * makeup changed; between rebuilds, version numbers show which poses to copy in. A step runs in a
 * fixed order: rebuild if needed, poses in, simulate, poses out, gather contacts, then game
 * callbacks. Callbacks may destroy or deactivate objects, so pairs and events hold ids and are
 * checked again on delivery. Raycasts use the same mirror and can build it before the first step.
 */
#include "platform/physics_world.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

btVector3 toBt(const Vec3& v) { return {v.x, v.y, v.z}; }
Vec3 toGl(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion toBt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat toGl(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// A number that changes whenever the object's transform or one of its ancestors'
// changes (transform versions only grow), or the chain itself changes. `stop` ends
// the walk below a body, so a child's pose relative to it is what gets tracked.
uint64_t chainVersion(const GameObject* o, const GameObject* stop = nullptr) {
  // The sum is only compared for equality. An object of slot 2, version 3 under a parent of slot
  // 1, version 5 gives (3 << 32) + 8; moving either makes the low part 9, and a new parent changes
  // the slot part.
  uint64_t s = 0;
  for (; o && o != stop; o = o->parent()) s += (static_cast<uint64_t>(o->id().slot) << 32) + o->transformVersion();
  return s;
}

// The column lengths of the matrix are the scale along each axis. They are never negative, so a
// mirrored object yields the same scale as a plain one.
Vec3 lossyScale(const Mat4& m) {
  return {glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2]))};
}

// World pose of a collider: its object's pose, moved by its (scaled) center.
btTransform colliderPose(const GameObject& o, const Vec3& center) {
  const Mat4 m = o.worldMatrix();
  const Vec3 p(m * Vec4(center, 1.0f));
  // The scale is left out of this pose because makeShape has already worked it into the shape's
  // size.
  return btTransform(toBt(glm::normalize(o.rotation())), toBt(p));
}

}  // namespace

struct Body;
struct ColliderEntry;

// What every Bullet object points back to.
struct Node {
  Body* owner = nullptr;             // the body it moves with; a body is its own owner
  ColliderEntry* collider = nullptr;  // set for a stand-alone collider object
  uint32_t layers = 1, masks = ~0u;
  bool trigger = false;
  bool moving = false;  // a body-less collider whose object has been moved: kinematic
};

// Takes one of two forms. A solid collider under a body is a child of that body's compound and has
// no Bullet object; a trigger, or a collider without a body, gets its own object, even when the
// trigger has an owner.
struct ColliderEntry : Node {
  Collider* comp = nullptr;
  GameObject* obj = nullptr;
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btCollisionObject> object;  // stand-alone; null for a solid child of a body
  int child = -1;                             // index in the owner's compound
  uint64_t version = 0;
};

// Bullet, the solids lists and the owner fields keep raw pointers to these, so bodies and entries
// live on the heap and keep their address when the vectors holding them grow.
struct Body : Node {
  Rigidbody* comp = nullptr;
  GameObject* obj = nullptr;
  std::unique_ptr<btCompoundShape> compound;
  std::unique_ptr<btSphereShape> placeholder;  // a body without solid colliders
  std::unique_ptr<btRigidBody> rb;
  std::vector<ColliderEntry*> solids;  // by compound child index; null for the placeholder
  uint64_t version = 0;
  Vec3 com{0.0f};
  bool dynamic = true, kinematic = false, upright = false, wasAwake = true;

  // Bullet puts a body's origin at its center of mass. With com (0, -0.5, 0), an unrotated object
  // at y = 2 gives a frame at y = 1.5; syncOut subtracts the same offset to get 2 back.
  btTransform frameOf() const {
    const Quat r = glm::normalize(obj->rotation());
    return btTransform(toBt(r), toBt(obj->position() + r * com));
  }
};

namespace {

// Which pairs Bullet looks at: layers and masks both ways, never a body with its own
// parts, never two things that both stand still.
struct PairFilter : btOverlapFilterCallback {
  bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
    const auto* a = static_cast<const Node*>(static_cast<btCollisionObject*>(p0->m_clientObject)->getUserPointer());
    const auto* b = static_cast<const Node*>(static_cast<btCollisionObject*>(p1->m_clientObject)->getUserPointer());
    if (!a || !b) return false;
    if (a->owner && a->owner == b->owner) return false;
    // A body's bits are the union of its solid colliders' bits, so this test is coarse. For
    // triggers, collectContacts tests the exact colliders again.
    if (!(a->layers & b->masks) || !(b->layers & a->masks)) return false;
    return a->owner || a->moving || b->owner || b->moving;
  }
};

// One direction of a contact: `receiver` is told about `other`. `entered` turns true only once
// Enter is really delivered, and without it neither Stay nor Exit is sent.
struct Pair {
  ObjectId receiver, other;
  bool entered = false;
};
// The merge in report, the duplicate removal in collectContacts and the binary search in findPair
// all rely on this one order. `entered` takes no part in it.
bool pairLess(const Pair& a, const Pair& b) {
  if (a.receiver.slot != b.receiver.slot) return a.receiver.slot < b.receiver.slot;
  if (a.receiver.gen != b.receiver.gen) return a.receiver.gen < b.receiver.gen;
  if (a.other.slot != b.other.slot) return a.other.slot < b.other.slot;
  return a.other.gen < b.other.gen;
}
// Bullet's default pools (4096 manifolds and algorithms, several megabytes, all touched at
// start) are far beyond a scene of ours: the busiest level holds under ten of each. A
// pool that runs out falls back to the heap, so this only bounds memory, not the scene.
btDefaultCollisionConstructionInfo poolSizes() {
  btDefaultCollisionConstructionInfo ci;
  ci.m_defaultMaxPersistentManifoldPoolSize = 128;
  ci.m_defaultMaxCollisionAlgorithmPoolSize = 128;
  return ci;
}

bool pairEq(const Pair& a, const Pair& b) { return a.receiver == b.receiver && a.other == b.other; }

struct Event {
  ObjectId receiver, other;
  Engine::TriggerPhase phase;
};

}  // namespace

struct PhysicsWorld::Impl {
  Engine& e;
  PhysicsWorld& self;
  // The dispatcher and the world below keep pointers to the members declared before them, so this
  // order of declaration matters.
  btDefaultCollisionConfiguration config{poolSizes()};
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  std::unique_ptr<btDiscreteDynamicsWorld> world;
  PairFilter filter;

  std::vector<ComponentId> colliderComps, bodyComps;  // every live one, in creation order
  std::vector<ComponentId> skipped;                   // disabled ones on active objects
  std::vector<std::unique_ptr<ColliderEntry>> colliders;
  std::vector<std::unique_ptr<Body>> bodies;
  bool dirty = true, built = false;
  uint64_t rebuilds = 0;
  std::vector<std::string> layerNames{"Default"};

  std::vector<Pair> cur, next;
  std::vector<Event> events, deferred, flushing;

  Impl(Engine& en, PhysicsWorld& s) : e(en), self(s) {
    broadphase.getOverlappingPairCache()->setOverlapFilterCallback(&filter);
    makeWorld();
    cur.reserve(64);
    next.reserve(64);
    events.reserve(128);
    deferred.reserve(16);
    flushing.reserve(16);
  }
  // Members are destroyed in reverse order, which would free `filter` and the bodies before the
  // world that points to them. Hence the objects are taken out and the world is let go here first.
  ~Impl() { teardown(); world.reset(); }

  void makeWorld() {
    // The old world goes before the new one is made, since both use the same broadphase,
    // dispatcher and solver.
    world.reset();
    world = std::make_unique<btDiscreteDynamicsWorld>(&dispatcher, &broadphase, &solver, &config);
    world->setGravity(toBt(self.gravity));
    // Static objects never move by themselves; the ones we move get their box updated by hand.
    world->setForceUpdateAllAabbs(false);
  }

  // Names get bits in order of first use: "Default" is 1, the next new name 2, the third 4. The
  // list outlives rebuilds and scenes, so a bit keeps its meaning.
  uint32_t layerBit(std::string_view name) {
    for (size_t i = 0; i < layerNames.size(); ++i)
      if (layerNames[i] == name) return 1u << i;
    // All 32 bits are taken: an unknown name is not stored, so each further lookup of it logs
    // again and returns the last bit.
    if (layerNames.size() == 32) {
      e.log.error("physics: more than 32 collision layers; \"" + std::string(name) + "\" shares the last one");
      return 1u << 31;
    }
    layerNames.emplace_back(name);
    return 1u << (layerNames.size() - 1);
  }
  uint32_t maskBits(const Collider& c) {
    if (c.mask.empty()) return ~0u;
    uint32_t m = 0;
    for (auto& n : c.mask) m |= layerBit(n);
    return m;
  }

  // ---- building --------------------------------------------------------------------

  void teardown() {
    // Makes repeated calls harmless; removed, sceneUnloaded and build may each call this for the
    // same world.
    if (!built) return;
    built = false;
    for (auto& c : colliders) {
      if (c->object) world->removeCollisionObject(c->object.get());
      c->comp->shape_ = nullptr;
    }
    for (auto& b : bodies) {
      // A body put away (object deactivated, component disabled) comes back at rest.
      const bool keeps = b->comp->isActiveAndEnabled();
      // The velocity is parked in the component and makeBody reads it back, so a rebuild caused by
      // some other object does not stop a moving body.
      b->comp->velocity_ = keeps ? toGl(b->rb->getLinearVelocity()) : Vec3(0.0f);
      b->comp->angular_ = keeps ? toGl(b->rb->getAngularVelocity()) : Vec3(0.0f);
      world->removeRigidBody(b->rb.get());
      b->comp->body_ = nullptr;
    }
    bodies.clear();
    colliders.clear();
  }

  // Finds the nearest active body up the parent chain, passing over disabled ones. It searches
  // `bodies`, so build must have filled that list before it handles colliders.
  Body* ownerOf(const GameObject& o) {
    for (const GameObject* g = &o; g; g = g->parent())
      if (auto* r = g->getComponent<Rigidbody>(); r && r->isActiveAndEnabled()) {
        for (auto& b : bodies)
          if (b->comp == r) return b.get();
        return nullptr;
      }
    return nullptr;
  }

  std::unique_ptr<btCollisionShape> makeShape(const Collider& c, const Vec3& scale) {
    // The minimum sizes below keep a zero or tiny collider from becoming a degenerate shape.
    const Vec3 s = glm::abs(c.size * scale);
    const float radius = std::max(0.005f, 0.5f * s.x);
    switch (c.shape) {
      case ColliderShape::Box: return std::make_unique<btBoxShape>(toBt(glm::max(s * 0.5f, Vec3(0.005f))));
      // A sphere cannot stretch, so the largest of the three scale axes sets its diameter.
      case ColliderShape::Sphere: return std::make_unique<btSphereShape>(0.5f * std::max(c.size.x * std::max({scale.x, scale.y, scale.z}), 0.01f));
      // Bullet's capsule height leaves out the round ends. Size x = 1, y = 2 gives radius 0.5 and
      // a straight part of 1, so the whole is 2 high; a height below the diameter leaves a plain
      // sphere.
      case ColliderShape::Capsule: return std::make_unique<btCapsuleShape>(radius, std::max(0.0f, s.y - 2 * radius));
      case ColliderShape::Cylinder: return std::make_unique<btCylinderShape>(btVector3(radius, std::max(0.005f, 0.5f * s.y), radius));
      // The plane is endless and ignores size: its normal is the object's own up axis, and it
      // passes through the collider's center.
      case ColliderShape::Plane: return std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0);
    }
    return nullptr;
  }

  // Order matters: body records first so that colliders can find their owner, then every collider
  // so that each body knows its parts, and only then the Bullet objects.
  void build() {
    teardown();
    dirty = false;
    built = true;
    ++rebuilds;
    skipped.clear();
    auto skip = [this](Component* c) {
      // Only components on active objects are kept for checkChanges to poll.
      if (c && c->gameObject().activeInHierarchy()) skipped.push_back(c->id());
    };
    for (ComponentId id : bodyComps) {
      auto* r = static_cast<Rigidbody*>(e.component(id));
      if (!r || !r->isActiveAndEnabled()) {
        skip(r);
        continue;
      }
      auto b = std::make_unique<Body>();
      b->comp = r;
      b->obj = &r->gameObject();
      b->owner = b.get();
      b->kinematic = r->isKinematic;
      // A body without positive mass is not dynamic either, and makeBody then marks it kinematic,
      // like one that asks for it.
      b->dynamic = !r->isKinematic && r->mass > 0;
      b->upright = r->freezeRotationXZ;
      b->com = r->centerOfMass;
      // Starts empty so that only the solid colliders add bits; makeBody sets defaults if there
      // are none.
      b->layers = 0;
      b->masks = 0;
      bodies.push_back(std::move(b));
    }
    for (ComponentId id : colliderComps) {
      auto* c = static_cast<Collider*>(e.component(id));
      if (!c || !c->isActiveAndEnabled()) {
        skip(c);
        continue;
      }
      auto en = std::make_unique<ColliderEntry>();
      en->comp = c;
      en->obj = &c->gameObject();
      en->owner = ownerOf(*en->obj);
      en->trigger = c->isTrigger;
      en->moving = c->moved_;
      en->layers = layerBit(c->layer);
      en->masks = maskBits(*c);
      en->shape = makeShape(*c, lossyScale(en->obj->worldMatrix()));
      if (c->shape == ColliderShape::Plane && en->owner) {
        e.log.error("physics: a plane collider is static ground only; " + en->obj->path() + " is ignored");
        continue;
      }
      // Set only after the plane check, because a rejected entry frees its shape at once. A
      // non-null shape_ also tells removed() that the built world refers to this component.
      c->shape_ = en->shape.get();
      // Triggers stay out of the compound: they must overlap without pushing, so each gets its own
      // object that follows the body.
      if (en->owner && !en->trigger) {
        en->owner->solids.push_back(en.get());
        en->owner->layers |= en->layers;
        en->owner->masks |= en->masks;
      }
      colliders.push_back(std::move(en));
    }
    for (auto& b : bodies) makeBody(*b);
    for (auto& c : colliders)
      if (!c->owner || c->trigger) makeStandalone(*c);
  }

  // Joins the body's solid colliders into one compound around its center of mass and adds it to
  // the world. Child i of the compound is always solids[i], which is how a contact's index leads
  // back to a collider.
  void makeBody(Body& b) {
    const btTransform frame = b.frameOf();
    const btTransform inv = frame.inverse();
    b.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(b.solids.size()));
    for (size_t i = 0; i < b.solids.size(); ++i) {
      ColliderEntry& s = *b.solids[i];
      s.child = static_cast<int>(i);
      s.version = chainVersion(s.obj, b.obj);
      b.compound->addChildShape(inv * colliderPose(*s.obj, s.comp->center), s.shape.get());
    }
    // A body with no solid part still needs a shape and inertia, so it gets a 5 cm radius sphere
    // on the first layer. The null entry keeps solids in step with the compound's children.
    if (b.solids.empty()) {
      b.placeholder = std::make_unique<btSphereShape>(0.05f);
      b.compound->addChildShape(btTransform::getIdentity(), b.placeholder.get());
      b.solids.push_back(nullptr);
      b.layers = 1;
      b.masks = ~0u;
    }
    // Bullet treats zero mass as immovable, so a dynamic body keeps at least a tiny mass.
    const float mass = b.dynamic ? std::max(b.comp->mass, 0.001f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (b.dynamic) b.compound->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo ci(mass, nullptr, b.compound.get(), inertia);
    ci.m_startWorldTransform = frame;
    // The body's own friction wins when it is 0 or more; otherwise the first solid collider's
    // value serves for the whole compound, or 0.5 for the placeholder.
    ci.m_friction = b.comp->friction >= 0 ? b.comp->friction : (b.solids[0] ? b.solids[0]->comp->friction : 0.5f);
    ci.m_restitution = 0;
    ci.m_linearDamping = std::clamp(b.comp->linearDamping, 0.0f, 1.0f);
    ci.m_angularDamping = std::clamp(b.comp->angularDamping, 0.0f, 1.0f);
    b.rb = std::make_unique<btRigidBody>(ci);
    if (!b.dynamic) b.rb->setCollisionFlags(b.rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Dynamic bodies at rest sleep (no solving, no ground contact); every trigger stays awake,
    // so a sleeping body inside one is still seen. Moving a body by hand wakes it.
    if (b.dynamic)
      b.rb->setSleepingThresholds(0.05f, 0.05f);
    else
      b.rb->setActivationState(DISABLE_DEACTIVATION);
    // Contacts and torques can then turn the body only about the vertical axis, so it does not tip
    // over.
    if (b.upright) b.rb->setAngularFactor(btVector3(0, 1, 0));
    if (b.dynamic) {
      b.rb->setLinearVelocity(toBt(b.comp->velocity_));
      b.rb->setAngularVelocity(toBt(b.comp->angular_));
    }
    // The cast to Node* matters: the pointer is stored as void* and read back as Node*. It is set
    // before the body is added, because the pair filter refuses objects without one.
    b.rb->setUserPointer(static_cast<Node*>(&b));
    world->addRigidBody(b.rb.get());
    b.comp->body_ = b.rb.get();
    // Records the pose just used, so the next syncIn does not take it for a move.
    b.version = chainVersion(b.obj);
  }

  void makeStandalone(ColliderEntry& c) {
    c.object = std::make_unique<btCollisionObject>();
    c.object->setCollisionShape(c.shape.get());
    c.object->setWorldTransform(colliderPose(*c.obj, c.comp->center));
    c.object->setFriction(c.comp->friction);
    c.object->setRestitution(0);
    // Marks the node as a single collider, so colliderAt can answer without looking at a child
    // index.
    c.collider = &c;
    c.version = chainVersion(c.obj);
    setFlags(c);
    c.object->setUserPointer(static_cast<Node*>(&c));
    world->addCollisionObject(c.object.get());
  }

  void setFlags(ColliderEntry& c) {
    // Both motion bits are cleared first because syncIn calls this again when a static collider
    // turns kinematic.
    int f = c.object->getCollisionFlags() & ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    const bool moves = c.owner || c.moving;
    f |= moves ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (c.trigger) f |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    c.object->setCollisionFlags(f);
    // Still things sleep (their boxes are not refreshed every step); moving ones never do.
    c.object->forceActivationState(moves || c.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
  }

  // ---- stepping ----------------------------------------------------------------------

  void checkChanges() {
    if (dirty) return;
    for (auto& c : colliders)
      if (!c->comp->enabled() || c->comp->isTrigger != c->trigger) {
        dirty = true;
        return;
      }
    for (auto& b : bodies)
      if (!b->comp->enabled() || b->comp->isKinematic != b->kinematic || b->comp->freezeRotationXZ != b->upright) {
        dirty = true;
        return;
      }
    // Components that were disabled on active objects when the world was built: enabling
    // one sends no event. (Inactive objects announce themselves when activated.)
    for (ComponentId id : skipped)
      if (Component* c = e.component(id); c && c->isActiveAndEnabled()) {
        dirty = true;
        return;
      }
  }

  // Copies into Bullet the poses that changed since they were last recorded. Three cases are
  // handled: a whole body, a child collider shifted within its body, and a collider with its own
  // object.
  void syncIn() {
    for (auto& bp : bodies) {
      Body& b = *bp;
      const uint64_t v = chainVersion(b.obj);
      if (v != b.version) {  // spawned, teleported, reset or (kinematic) driven by the game
        b.version = v;
        const btTransform t = b.frameOf();
        b.rb->setWorldTransform(t);
        b.rb->setInterpolationWorldTransform(t);
        b.rb->activate();
        world->updateSingleAabb(b.rb.get());
      }
      bool moved = false;
      for (ColliderEntry* s : b.solids) {
        // Skips the placeholder, and colliders on the body's own object, which cannot move
        // relative to it.
        if (!s || s->obj == b.obj) continue;
        const uint64_t sv = chainVersion(s->obj, b.obj);
        if (sv == s->version) continue;
        s->version = sv;
        // Passing false puts off the compound's bounds, which are recalculated once after all
        // children are placed.
        b.compound->updateChildTransform(s->child, b.frameOf().inverse() * colliderPose(*s->obj, s->comp->center), false);
        moved = true;
      }
      if (moved) {
        b.compound->recalculateLocalAabb();
        b.rb->activate();
        world->updateSingleAabb(b.rb.get());
      }
    }
    for (auto& cp : colliders) {
      ColliderEntry& c = *cp;
      // Solid children of a body have no object of their own and were handled in the loop above.
      if (!c.object) continue;
      const uint64_t v = chainVersion(c.obj);
      if (v == c.version) continue;
      c.version = v;
      c.object->setWorldTransform(colliderPose(*c.obj, c.comp->center));
      // A static collider that moves once becomes kinematic for good. moved_ is kept on the
      // component so that a rebuild does not make it static again.
      if (!c.owner && !c.moving) {
        c.moving = c.comp->moved_ = true;
        setFlags(c);
      }
      world->updateSingleAabb(c.object.get());
    }
  }

  void syncOut() {
    for (auto& bp : bodies) {
      Body& b = *bp;
      // A body that slept through the whole step has not moved (the step it fell asleep in counts).
      const bool awake = b.rb->isActive();
      // For a body that is awake, falls asleep, then stays asleep, the pose is written in the
      // first two steps and skipped from the third. Kinematic bodies are never written, as the
      // game drives them.
      if (!b.dynamic || (!awake && !b.wasAwake)) continue;
      b.wasAwake = awake;
      const btTransform& t = b.rb->getWorldTransform();
      const Quat r = glm::normalize(toGl(t.getRotation()));
      b.obj->setRotation(r);
      // Undoes the center-of-mass offset that frameOf added.
      b.obj->setPosition(toGl(t.getOrigin()) - r * b.com);
      // Without this, the next syncIn would see our own write as a move by the game and wake the
      // body every step, so it could never sleep.
      b.version = chainVersion(b.obj);
    }
  }

  void step(float dt) {
    checkChanges();
    if (dirty) build();
    syncIn();
    // With zero substeps allowed, Bullet advances exactly once by dt and neither saves up time nor
    // interpolates.
    world->stepSimulation(dt, 0, dt);
    syncOut();
    collectContacts();
    // Callbacks run last, when Bullet is done and the objects have their new poses, so game code
    // may change the scene from them.
    report();
  }

  // ---- triggers ------------------------------------------------------------------------

  static const Node* nodeOf(const btCollisionObject* o) { return static_cast<const Node*>(o->getUserPointer()); }

  // Finds which collider a contact belongs to. An index out of range can be resolved only if the
  // body has a single part; the result is null when that is unclear or the part is the
  // placeholder.
  static ColliderEntry* colliderAt(const Node* n, int index) {
    if (n->collider) return n->collider;
    const Body* b = n->owner;
    if (!b) return nullptr;
    if (index >= 0 && index < static_cast<int>(b->solids.size())) return b->solids[index];
    return b->solids.size() == 1 ? b->solids[0] : nullptr;
  }

  void push(GameObject* r, GameObject* o) {
    if (r == o) return;
    next.push_back({r->id(), o->id(), false});
  }

  // Tells both colliders' objects and, where it is a different object, the body that owns each. A
  // wheel on a truck touching a lone trigger gives three pairs: wheel-trigger, truck-trigger and
  // trigger-wheel. `other` is always the collider's object, never its body.
  void addContact(const ColliderEntry& a, const ColliderEntry& b) {
    GameObject* ao = a.obj;
    GameObject* bo = b.obj;
    push(ao, bo);
    if (a.owner && a.owner->obj != ao) push(a.owner->obj, bo);
    push(bo, ao);
    if (b.owner && b.owner->obj != bo) push(b.owner->obj, ao);
  }

  void collectContacts() {
    next.clear();
    const int n = dispatcher.getNumManifolds();
    for (int i = 0; i < n; ++i) {
      const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
      const int nc = m->getNumContacts();
      if (!nc) continue;
      const Node* a = nodeOf(m->getBody0());
      const Node* b = nodeOf(m->getBody1());
      // Contacts between two solid things are left to the solver and are not reported.
      if (!a || !b || (!a->trigger && !b->trigger)) continue;
      const ColliderEntry* lastA = nullptr;
      const ColliderEntry* lastB = nullptr;
      for (int k = 0; k < nc; ++k) {
        const btManifoldPoint& p = m->getContactPoint(k);
        if (p.getDistance() > 0) continue;  // near, not touching
        const ColliderEntry* ca = colliderAt(a, p.m_index0);
        const ColliderEntry* cb = colliderAt(b, p.m_index1);
        // Points of one manifold often share their colliders, so a repeat of the last pair is
        // skipped cheaply; duplicates that remain go in the sort below.
        if (!ca || !cb || (ca == lastA && cb == lastB)) continue;
        lastA = ca;
        lastB = cb;
        if (!(ca->layers & cb->masks) || !(cb->layers & ca->masks)) continue;
        addContact(*ca, *cb);
      }
    }
    std::sort(next.begin(), next.end(), pairLess);
    next.erase(std::unique(next.begin(), next.end(), pairEq), next.end());
  }

  // Searches `cur`, so report must swap the new pairs in before it delivers anything. The pointer
  // holds only until `cur` next changes.
  Pair* findPair(ObjectId r, ObjectId o) {
    const Pair key{r, o, false};
    auto it = std::lower_bound(cur.begin(), cur.end(), key, pairLess);
    return it != cur.end() && pairEq(*it, key) ? &*it : nullptr;
  }

  // Walks the old and new sorted pairs side by side. With old {A-B, A-C} and new {A-B, A-D}, all
  // entered, the events are Stay for A-B, Exit for A-C, then Enter and Stay for A-D.
  void report() {
    events.clear();
    size_t i = 0, j = 0;
    using P = Engine::TriggerPhase;
    while (i < cur.size() || j < next.size()) {
      if (j == next.size() || (i < cur.size() && pairLess(cur[i], next[j]))) {
        if (cur[i].entered) events.push_back({cur[i].receiver, cur[i].other, P::Exit});
        ++i;
      } else if (i == cur.size() || pairLess(next[j], cur[i])) {
        events.push_back({next[j].receiver, next[j].other, P::Enter});
        events.push_back({next[j].receiver, next[j].other, P::Stay});
        ++j;
      } else {
        // Contact goes on, so the flag is carried over. A pair whose Enter was not delivered, for
        // instance because the receiver was inactive, is offered Enter again.
        next[j].entered = cur[i].entered;
        events.push_back({next[j].receiver, next[j].other, cur[i].entered ? P::Stay : P::Enter});
        if (!cur[i].entered) events.push_back({next[j].receiver, next[j].other, P::Stay});
        ++i, ++j;
      }
    }
    cur.swap(next);
    flushDeferred();
    // Goes by index and reads the size each time, since a callback that unloads the scene empties
    // this list.
    for (size_t k = 0; k < events.size(); ++k) deliver(events[k]);
    flushDeferred();
  }

  void flushDeferred() {
    // Exits owed from deactivations; the ones that callbacks cause now wait for the next flush.
    flushing.swap(deferred);
    deferred.clear();
    for (const Event& ev : flushing) deliver(ev);
    flushing.clear();
  }

  void deliver(const Event& ev) {
    GameObject* r = e.object(ev.receiver);
    GameObject* o = e.object(ev.other);
    // Ids of destroyed objects come back null, and an inactive receiver hears nothing, not even an
    // Exit.
    if (!r || !o || !r->activeInHierarchy()) return;
    if (ev.phase != Engine::TriggerPhase::Exit) {
      Pair* p = findPair(ev.receiver, ev.other);
      // An earlier callback may have dropped the pair or switched the other object off since the
      // event was made.
      if (!p || !o->activeInHierarchy()) return;
      if (ev.phase == Engine::TriggerPhase::Stay && !p->entered) return;
      if (ev.phase == Engine::TriggerPhase::Enter) {
        if (p->entered) return;
        // Set before the callback runs: if that callback deactivates or destroys the other object,
        // dropPairs sees that an Exit is owed.
        p->entered = true;
      }
    }
    e.sendTrigger(*r, *o, ev.phase);
  }

  // Drops the contacts of `o`. Exits owed to others are queued, or returned in `now`.
  void dropPairs(GameObject& o, std::vector<Event>* now) {
    const ObjectId id = o.id();
    size_t w = 0;
    for (size_t k = 0; k < cur.size(); ++k) {
      const Pair& p = cur[k];
      // The object's own view of its contacts vanishes without an Exit; only the others are told.
      if (p.receiver == id) continue;
      if (p.other == id) {
        if (p.entered) (now ? *now : deferred).push_back({p.receiver, p.other, Engine::TriggerPhase::Exit});
        continue;
      }
      // Closing the gaps in place keeps `cur` sorted, which findPair needs.
      cur[w++] = p;
    }
    cur.resize(w);
    w = 0;
    for (size_t k = 0; k < deferred.size(); ++k) {
      const Event ev = deferred[k];
      if (ev.receiver == id) continue;
      // Exits already waiting that name this object must go out now as well, because its id will
      // no longer resolve at the next flush.
      if (now && ev.other == id) {
        now->push_back(ev);
        continue;
      }
      deferred[w++] = ev;
    }
    deferred.resize(w);
  }

  static bool hasPhysics(const GameObject& o) {
    for (auto& c : o.components())
      if (dynamic_cast<const Collider*>(c.get()) || dynamic_cast<const Rigidbody*>(c.get())) return true;
    return false;
  }
};

// ---- PhysicsWorld ---------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& e) : impl_(std::make_unique<Impl>(e, *this)), engine_(e) {
  e.addComponentListener(this);
  // Components that exist already (a world made after its scene loaded).
  e.forEachObject([this](GameObject& o) {
    for (auto& c : o.components()) added(*c);
  });
}

PhysicsWorld::~PhysicsWorld() {
  impl_->teardown();
  // A session destroys its engine first; a test may destroy the world first.
  if (Engine::currentOrNull() == &engine_) {
    engine_.removeComponentListener(this);
    if (engine_.physics == this) engine_.physics = nullptr;
  }
}

PhysicsWorld* PhysicsWorld::of(Engine& e) { return dynamic_cast<PhysicsWorld*>(e.physics); }

void PhysicsWorld::step(float dt) {
  // Gravity is copied every step, so a change to the public field works without a rebuild.
  impl_->world->setGravity(toBt(gravity));
  impl_->step(dt);
}

void PhysicsWorld::objectActiveChanged(GameObject& o, bool active) {
  if (Impl::hasPhysics(o)) impl_->dirty = true;
  // With no list passed, the Exits are queued and go out when report next flushes, not from inside
  // the deactivation.
  if (!active) impl_->dropPairs(o, nullptr);
}

void PhysicsWorld::objectDestroyed(GameObject& o) {
  if (Impl::hasPhysics(o)) impl_->dirty = true;
  if (engine_.unloading()) {  // nobody is told: everything goes
    impl_->dropPairs(o, nullptr);
    impl_->deferred.clear();
    return;
  }
  // The object is about to go: what it leaves hears of it now, while it still exists.
  std::vector<Event> now;
  impl_->dropPairs(o, &now);
  for (auto& ev : now) impl_->deliver(ev);
}

void PhysicsWorld::sceneUnloaded() {
  // Must come before makeWorld, which destroys the world these objects are registered in.
  impl_->teardown();
  impl_->cur.clear();
  impl_->deferred.clear();
  impl_->events.clear();
  // A fresh Bullet world per scene: no pair caches or solver state carried over.
  impl_->makeWorld();
  impl_->dirty = true;
}

void PhysicsWorld::added(Component& c) {
  if (dynamic_cast<Collider*>(&c))
    impl_->colliderComps.push_back(c.id());
  else if (dynamic_cast<Rigidbody*>(&c))
    impl_->bodyComps.push_back(c.id());
  else
    return;
  impl_->dirty = true;
}

void PhysicsWorld::removed(Component& c) {
  auto drop = [&](std::vector<ComponentId>& v) {
    v.erase(std::remove(v.begin(), v.end(), c.id()), v.end());
  };
  if (auto* col = dynamic_cast<Collider*>(&c)) {
    drop(impl_->colliderComps);
    // The built world holds a raw pointer to this component, and teardown writes to it, so that
    // has to happen while it still exists. The next step or raycast builds again.
    if (col->shape_) impl_->teardown();
  } else if (auto* rb = dynamic_cast<Rigidbody*>(&c)) {
    drop(impl_->bodyComps);
    if (rb->body_) impl_->teardown();
  } else {
    return;
  }
  impl_->dirty = true;
}

namespace {

// Where a segment (in a box's frame, half extents `h`) first meets the solid box, as a
// fraction of the segment. A segment that starts inside or on the box is Bullet's call.
enum class BoxHit { Miss, Hit, Unsure };
// Clips the segment against the three pairs of faces; lo is the latest entry, hi the earliest
// exit. From x = -3 to 1 against half extent 1, t0 = 2/4 = 0.5 and t1 = 4/4 = 1, so it hits at
// 0.5, where x = -1.
BoxHit segmentIntoBox(const btVector3& a, const btVector3& b, const btVector3& h, btScalar& t) {
  btScalar lo = 0, hi = 1;
  const btVector3 d = b - a;
  for (int i = 0; i < 3; ++i) {
    // The segment runs parallel to these faces, so dividing by d[i] is impossible: it is either
    // between them all the way or outside.
    if (d[i] == 0) {
      if (a[i] > -h[i] && a[i] < h[i]) continue;
      return a[i] == -h[i] || a[i] == h[i] ? BoxHit::Unsure : BoxHit::Miss;
    }
    btScalar t0 = (-h[i] - a[i]) / d[i], t1 = (h[i] - a[i]) / d[i];
    if (t0 > t1) std::swap(t0, t1);
    lo = std::max(lo, t0);
    hi = std::min(hi, t1);
    if (lo > hi) return BoxHit::Miss;
  }
  // No face was crossed after the start, so the segment begins inside or on the box.
  if (lo <= 0) return BoxHit::Unsure;
  t = lo;
  return BoxHit::Hit;
}

// The closest hit along a segment. Boxes (nearly every static collider) are met
// exactly here; anything else, and a segment starting inside a box, goes to Bullet.
struct RayVisit : btBroadphaseRayCallback {
  btVector3 from, to;
  btTransform fromT, toT;
  bool staticOnly = false;
  const GameObject* skip = nullptr;
  btScalar best = 1;
  bool hit = false;
  btVector3 point;

  RayVisit(const btVector3& a, const btVector3& b) : from(a), to(b) {
    fromT.setIdentity();
    fromT.setOrigin(a);
    toT.setIdentity();
    toT.setOrigin(b);
    btVector3 dir = b - a;
    dir.normalize();
    for (int i = 0; i < 3; ++i) {
      // The broadphase tests its boxes with these inverses; a zero component gets a huge number in
      // place of a division by zero.
      m_rayDirectionInverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1) / dir[i];
      m_signs[i] = m_rayDirectionInverse[i] < 0;
    }
    m_lambda_max = dir.dot(b - a);
  }

  bool process(const btBroadphaseProxy* p) override {
    // Nothing can be closer than a hit at the very start.
    if (best == 0) return false;
    const auto* o = static_cast<const btCollisionObject*>(p->m_clientObject);
    const auto* n = static_cast<const Node*>(o->getUserPointer());
    // Triggers never block a ray. staticOnly passes over whatever belongs to a body, but a
    // body-less collider that the game has moved still counts.
    if (!n || n->trigger || (staticOnly && n->owner) || (skip && n->owner && n->owner->obj == skip)) return true;
    const btCollisionShape* shape = o->getCollisionShape();
    if (shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
      const btTransform inv = o->getWorldTransform().inverse();
      const btVector3 h = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
      btScalar t = 1;
      // Moving both ends into the box's frame leaves fractions along the segment unchanged, so t
      // can be compared with `best` and used on the world-space ends.
      const BoxHit r = segmentIntoBox(inv * from, inv * to, h, t);
      if (r == BoxHit::Miss) return true;
      if (r == BoxHit::Hit) {
        if (t < best) {
          best = t;
          hit = true;
          point = from.lerp(to, t);
        }
        return true;
      }
    }
    btCollisionWorld::ClosestRayResultCallback one(from, to);
    // Starting from the best fraction so far makes Bullet ignore anything farther away.
    one.m_closestHitFraction = best;
    btCollisionWorld::rayTestSingle(fromT, toT, const_cast<btCollisionObject*>(o), shape, o->getWorldTransform(), one);
    if (one.hasHit() && one.m_closestHitFraction < best) {
      best = one.m_closestHitFraction;
      hit = true;
      point = one.m_hitPointWorld;
    }
    return true;
  }
};

}  // namespace

bool PhysicsWorld::raycast(const Vec3& from, const Vec3& to, Vec3& hit, bool staticOnly, const GameObject* skip) {
  // Lets a ray see the scene before the first step or after a change. Otherwise poses are those of
  // the last step, as only step() runs syncIn.
  if (impl_->dirty) impl_->build();
  RayVisit v(toBt(from), toBt(to));
  v.staticOnly = staticOnly;
  v.skip = skip;
  impl_->broadphase.rayTest(v.from, v.to, v);
  // `hit` is left untouched on a miss.
  if (!v.hit) return false;
  hit = toGl(v.point);
  return true;
}

// Asking about an unknown name registers it and uses up one of the 32 bits.
uint32_t PhysicsWorld::layerBit(std::string_view name) { return impl_->layerBit(name); }
size_t PhysicsWorld::bodyCount() const { return impl_->bodies.size(); }
size_t PhysicsWorld::awakeBodyCount() const {
  size_t n = 0;
  // Kinematic bodies always count as awake, because makeBody turns sleeping off for them.
  for (auto& b : impl_->bodies) n += b->rb->isActive() ? 1 : 0;
  return n;
}
size_t PhysicsWorld::colliderCount() const { return impl_->colliders.size(); }
// Counts directions, so one trigger touching one lone collider counts as two.
size_t PhysicsWorld::contactPairCount() const { return impl_->cur.size(); }
uint64_t PhysicsWorld::rebuildCount() const { return impl_->rebuilds; }

}  // namespace eng
