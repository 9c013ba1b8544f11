// The vehicles' working sounds follow what the machine does: the engine loop's pitch and
// volume rise with throttle and speed, the tracks clatter while they turn, the hydraulics
// whine while the arm moves, and each settles back when the work stops.
#include "app/session.h"
#include "level_world.h"

namespace {

struct Site : leveltest::World {
  explicit Site(int level) : physics(app::physicsFactory()(*e)) {
    e->physics = physics.get();
    std::string error;
    EXPECT_TRUE(app::loadBuildTable(*e, error)) << error;
    gm().CurrentLevel = level;
    EXPECT_TRUE(e->loadSceneNow(2));
    frame(2);
  }
  ~Site() {
    e.reset();  // the scene goes first, telling physics
    physics.reset();
  }
  eng::AudioSource& source(const char* vehicle, const char* name) {
    eng::GameObject* v = e->find(vehicle);
    EXPECT_TRUE(v) << vehicle;
    eng::GameObject* o = v ? v->findChild(name) : nullptr;
    EXPECT_TRUE(o) << vehicle << "/" << name;
    return *o->getComponent<eng::AudioSource>();
  }
  void hold(eng::Key k, double s) {
    e->input.setKey(k, true);
    seconds(s);
    e->input.setKey(k, false);
  }
  std::unique_ptr<eng::PhysicsHook> physics;
};

TEST(MachineSounds, EngineTracksAndHydraulicsFollowTheWork) {
  Site w(1);
  w.seconds(1);
  eng::AudioSource& engine = w.source("Crane", "EngineSound");
  eng::AudioSource& tracks = w.source("Crane", "TrackSound");
  eng::AudioSource& hydraulic = w.source("Crane", "HydraulicSound");
  for (eng::AudioSource* a : {&engine, &tracks, &hydraulic}) {
    EXPECT_TRUE(a->isPlaying() && a->loop && a->spatial) << a->clip;
    EXPECT_TRUE(eng::isSoundName(a->clip)) << a->clip;
  }
  const float idlePitch = engine.pitch, idleVolume = engine.volume;
  EXPECT_GT(idleVolume, 0.2f) << "it idles, audibly";
  EXPECT_LT(tracks.volume, 0.05f);
  EXPECT_LT(hydraulic.volume, 0.05f);

  w.e->input.setKey(eng::Key::W, true);
  w.seconds(0.15);
  const float revving = engine.pitch;
  w.seconds(2);
  EXPECT_GT(revving, idlePitch) << "the throttle revs it before the machine moves much";
  EXPECT_GT(engine.pitch, revving + 0.1f) << "and speed takes it further";
  EXPECT_GT(engine.volume, idleVolume + 0.2f);
  EXPECT_GT(tracks.volume, 0.4f);
  w.e->input.setKey(eng::Key::W, false);
  w.hold(eng::Key::Space, 3);
  EXPECT_NEAR(engine.pitch, idlePitch, 0.05f);
  EXPECT_LT(tracks.volume, 0.05f);

  w.hold(eng::Key::D, 1);  // turning on the spot runs the tracks too
  EXPECT_GT(tracks.volume, 0.25f);
  w.seconds(2);

  w.send("exacavatorControls");
  w.e->input.setKey(eng::Key::I, true);
  w.seconds(0.5);
  EXPECT_GT(hydraulic.volume, 0.3f) << "the arm moving";
  w.e->input.setKey(eng::Key::I, false);
  w.seconds(1);
  EXPECT_LT(hydraulic.volume, 0.05f) << "the arm still";
}

TEST(MachineSounds, TheTruckRunsItsOwnEngineLouderOnceDriven) {
  Site w(3);
  w.seconds(0.5);
  eng::GameObject* truck = w.e->find("Level-3")->findChild("Truck");
  ASSERT_TRUE(truck);
  eng::GameObject* sound = truck->findChild("EngineSound");
  ASSERT_TRUE(sound);
  eng::AudioSource& engine = *sound->getComponent<eng::AudioSource>();
  EXPECT_FALSE(truck->findChild("TrackSound")) << "wheels, no tracks";
  const float parked = engine.volume;
  EXPECT_GT(parked, 0.05f);
  // Hand over to the truck: the excavator and its sounds go.
  w.send("destinationActivated");
  w.gm().donewithDroping = true;
  w.send("destinationActivated");
  w.seconds(0.5);
  EXPECT_FALSE(w.e->find("Crane"));
  EXPECT_GT(engine.volume, parked + 0.05f);
}

}  // namespace
