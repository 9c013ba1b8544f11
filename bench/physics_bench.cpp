// Cost of the physics step, and of a whole headless frame, in a scene shaped like
// a level: two vehicles on the ground, a dozen static boxes, ten trigger volumes,
// and the excavator's bucket trigger on its posed arm.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "device/headless.h"
#include "platform/packages.h"
#include "platform/physics_world.h"

// Counting allocations: a steady-state step must make none.
#include "alloc_counter.h"

using namespace eng;

namespace {

class Counter : public Component {
 public:
  long stays = 0;
  void onTriggerStay(GameObject&) override { ++stays; }
  static void describe(TypeBuilder<Counter>&) {}
};
EXC_COMPONENT(Counter)

struct Level {
  dev::HeadlessServices services;
  Engine e{services};
  PhysicsWorld world{e};
  DriveInput* input = nullptr;
  GameObject* arm = nullptr;
  long frames = 0;

  Collider& collider(GameObject& o, ColliderShape s, Vec3 size, bool trigger = false) {
    auto* c = o.addComponent<Collider>();
    c->shape = s;
    c->size = size;
    c->isTrigger = trigger;
    return *c;
  }
  GameObject& object(const char* name, Vec3 pos, GameObject* parent = nullptr) {
    GameObject& o = e.createObject(name, parent);
    o.setLocalPosition(pos);
    return o;
  }
  GameObject& vehicle(const char* name, DriveKind kind, Vec3 pos) {
    GameObject& v = object(name, pos);
    v.setTag("Player");
    collider(v, ColliderShape::Box, Vec3(2.5f, 1.5f, 4)).layer = "Player";
    v.addComponent<Rigidbody>()->mass = 3000;
    v.addComponent<VehicleController>()->kind = kind;
    return v;
  }

  Level() {
    e.settings.openInMemory();
    e.physics = &world;
    collider(object("ground", Vec3(0)), ColliderShape::Plane, Vec3(1));
    for (int i = 0; i < 12; ++i) {  // fences and walls
      const float a = static_cast<float>(i) * 0.5236f;
      collider(object("fence", Vec3(40 * std::cos(a), 1, 40 * std::sin(a))), ColliderShape::Box, Vec3(6, 2, 0.5f));
    }
    for (int i = 0; i < 10; ++i) {  // dig zones, destinations, drop areas, hazards
      const float a = static_cast<float>(i) * 0.628f;
      GameObject& z = object("zone", Vec3(20 * std::cos(a), 1, 20 * std::sin(a)));
      z.setTag("destination");
      collider(z, ColliderShape::Box, Vec3(4, 2, 4), true).mask = {"Player", "Bucket"};
      z.addComponent<Counter>();
    }
    input = object("gameScenario", Vec3(0)).addComponent<DriveInput>();
    object("rigid_bike", Vec3(0)).addComponent<BrakeRelay>();
    GameObject& ex = vehicle("excavator", DriveKind::Tracked, Vec3(0, 0.75f, 0));
    arm = &object("arm", Vec3(0, 1, 1.5f), &ex);
    GameObject& bucket = object("bucket", Vec3(0, 0, 3), arm);
    Collider& bc = collider(bucket, ColliderShape::Box, Vec3(1, 0.6f, 0.8f), true);
    bc.layer = "Bucket";
    vehicle("truck", DriveKind::Wheeled, Vec3(8, 0.75f, 0));
    object("DriveCamera", Vec3(0, 5, -10)).addComponent<FollowCamera>();
    input->Vertical = 0.37167448f;
    input->Horizontal = 0.35f;  // circles through the zones
    for (int i = 0; i < 100; ++i) frame();
  }
  void frame() {
    // The arm is posed by the sliders every frame.
    arm->setLocalEulerAngles(Vec3(20 * std::sin(static_cast<float>(++frames) * 0.05f), 0, 0));
    e.frame(0.02);
  }
};

void reportAllocs(benchmark::State& state, long before) {
  state.counters["allocs/iter"] =
      benchmark::Counter(static_cast<double>(allocationCount() - before), benchmark::Counter::kAvgIterations);
}

void BM_PhysicsStep(benchmark::State& state) {
  Level level;
  const long before = allocationCount();
  for (auto _ : state) {
    level.arm->setLocalEulerAngles(Vec3(20 * std::sin(static_cast<float>(++level.frames) * 0.05f), 0, 0));
    level.world.step(0.02f);
  }
  reportAllocs(state, before);
  state.counters["bodies"] = static_cast<double>(level.world.bodyCount());
  state.counters["colliders"] = static_cast<double>(level.world.colliderCount());
}
BENCHMARK(BM_PhysicsStep);

// Engine frame at 50 fps: one fixed step (vehicles), the step, the camera.
void BM_HeadlessFrame(benchmark::State& state) {
  Level level;
  const long before = allocationCount();
  for (auto _ : state) level.frame();
  reportAllocs(state, before);
  long stays = 0;
  std::vector<Counter*> zones;
  level.e.findObjectsOfType(zones);
  for (auto* z : zones) stays += z->stays;
  state.counters["stays/frame"] = benchmark::Counter(static_cast<double>(stays), benchmark::Counter::kAvgIterations);
  state.counters["rebuilds"] = static_cast<double>(level.world.rebuildCount());
}
BENCHMARK(BM_HeadlessFrame);

// A frame in which a destination marker appears: the world is rebuilt.
void BM_FrameWithActivation(benchmark::State& state) {
  Level level;
  GameObject* zone = level.e.find("zone");
  bool on = true;
  for (auto _ : state) {
    zone->setActive(on = !on);
    level.frame();
  }
  state.counters["rebuilds"] = static_cast<double>(level.world.rebuildCount());
}
BENCHMARK(BM_FrameWithActivation);

// The same frame without physics, for the share the world takes.
void BM_HeadlessFrameNoPhysics(benchmark::State& state) {
  Level level;
  level.e.physics = nullptr;
  for (auto _ : state) level.frame();
}
BENCHMARK(BM_HeadlessFrameNoPhysics);

}  // namespace

BENCHMARK_MAIN();
