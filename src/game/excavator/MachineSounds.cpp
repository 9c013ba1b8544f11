#include "game/excavator/MachineSounds.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/physics.h"
#include "platform/ui.h"

namespace game {

namespace {
// The arm's three sliders: a change of their values is the arm moving.
const char* const kSliders[3] = {"SliderToolBase", "SliderToolMiddle", "SliderToolTop"};

float ease(float v, float target, float up, float down, float dt) {
  const float rate = target > v ? up : down;
  return v + (target - v) * std::min(1.0f, rate * dt);
}

eng::AudioSource* loop(eng::Engine& e, eng::GameObject& on, const char* name, const char* clip) {
  eng::GameObject& o = e.createObject(name, &on);
  auto* a = o.addComponent<eng::AudioSource>();
  a->clip = clip;
  a->loop = true;
  a->spatial = true;
  a->volume = 0;
  a->play();
  return a;
}

float yawOf(const eng::Quat& r) {
  const eng::Vec3 f = eng::forwardOf(r);
  return std::atan2(f.x, f.z);
}
}  // namespace

MachineSounds::Machine* MachineSounds::machineFor(eng::VehicleController& v) {
  for (Machine& m : machines_)
    if (m.vehicle.get() == &v) return &m;
  eng::Engine& e = engine();
  Machine m;
  m.vehicle = &v;
  m.engine = loop(e, v.gameObject(), "EngineSound", "engine");
  if (v.kind == eng::DriveKind::Tracked) {
    m.tracks = loop(e, v.gameObject(), "TrackSound", "tracks");
    m.hydraulic = loop(e, v.gameObject(), "HydraulicSound", "hydraulic");
  }
  m.turnedTo = v.gameObject().rotation();
  m.yaw = yawOf(m.turnedTo);
  machines_.push_back(m);
  return &machines_.back();
}

void MachineSounds::sound(Machine& m, float dt) {
  eng::VehicleController& v = *m.vehicle;
  const eng::Rigidbody* rb = v.body();
  const eng::Vec3 vel = rb ? rb->velocity() : eng::Vec3(0.0f);
  const float speed = std::hypot(vel.x, vel.z);
  const bool driven = v.isDriven();
  float throttle = 0;
  if (driven && !input_)
    if (eng::GameObject* hub = engine().find("gameScenario")) input_ = hub->getComponent<eng::DriveInput>();
  if (driven)
    if (eng::DriveInput* in = input_.get()) throttle = std::clamp(in->Vertical / std::max(v.fullThrottle, 0.01f), 0.0f, 1.0f);
  const float top = std::max(v.topSpeed, 0.1f);

  // A diesel takes a moment to rev up and longer to settle back to idle.
  const float wanted = 0.45f * throttle + 0.55f * std::min(speed / top, 1.0f);
  m.rpm = ease(m.rpm, wanted, 3.0f, 1.5f, dt);
  const float voice = v.kind == eng::DriveKind::Tracked ? 1.0f : 1.25f;  // the truck's smaller engine runs higher
  if (eng::AudioSource* a = m.engine.get()) {
    a->pitch = voice * (0.7f + 0.8f * m.rpm);
    a->volume = (driven ? 1.0f : 0.45f) * (0.3f + 0.6f * m.rpm);
  }

  // Tracks clatter with the links' speed: driving, or turning on the spot (half the
  // track gauge times the turn rate).
  // A machine standing still keeps its rotation to the bit: its yaw is the one worked out before.
  const eng::Quat r = v.gameObject().rotation();
  const float yaw = std::memcmp(&r, &m.turnedTo, sizeof r) == 0 ? m.yaw : yawOf(r);
  m.turnedTo = r;
  float turn = yaw - m.yaw;
  if (turn > 3.14159265f) turn -= 6.2831853f;
  if (turn < -3.14159265f) turn += 6.2831853f;
  m.yaw = yaw;
  const float linkSpeed = speed + (dt > 0 ? std::fabs(turn) / dt * 1.2f : 0.0f);
  m.clatter = ease(m.clatter, linkSpeed, 8.0f, 6.0f, dt);
  if (eng::AudioSource* a = m.tracks.get()) {
    a->volume = 0.75f * std::min(m.clatter / 1.5f, 1.0f);  // full from a slow walking pace
    a->pitch = 0.6f + 0.7f * std::min(m.clatter / top, 1.2f);
  }

  // The pump whines while the sliders move the arm.
  m.whine = ease(m.whine, std::min(armPace_ / 0.5f, 1.0f), 14.0f, 5.0f, dt);
  if (eng::AudioSource* a = m.hydraulic.get()) {
    a->volume = 0.6f * m.whine;
    a->pitch = 0.85f + 0.35f * m.whine;
  }
}

void MachineSounds::update() {
  eng::Engine& e = engine();
  // Sounds ease in real time: a paused game still idles.
  const float dt = e.time.unscaledDeltaTime();

  float pace = 0;
  for (int i = 0; i < 3; ++i) {
    if (!sliderRefs_[i])
      if (eng::GameObject* o = e.find(kSliders[i])) sliderRefs_[i] = o->getComponent<eng::Slider>();
    eng::Slider* s = sliderRefs_[i].get();
    if (!s) continue;
    const float travel = std::max(s->maxValue - s->minValue, 1e-3f);
    if (haveSliders_ && dt > 0) pace += std::fabs(s->value() - sliders_[i]) / travel / dt;
    sliders_[i] = s->value();
  }
  haveSliders_ = true;
  armPace_ = pace;

  e.findObjectsOfType(scratch_);
  for (eng::VehicleController* v : scratch_)
    if (Machine* m = machineFor(*v)) sound(*m, dt);
}

void MachineSounds::describe(eng::TypeBuilder<MachineSounds>&) {}
EXC_COMPONENT(MachineSounds)

}  // namespace game
