/*
 * Registers the camera, environment, mesh, particle and sound components with the type registry
 * and keeps the play state that outputs read. Each EXC_COMPONENT static runs its type's describe
 * during static initialisation, which fills the field table used for authored data. Playing or
 * stopping here draws and mixes nothing: it only changes flags, counters, start times and the
 * one-shot list.
 */
#include "platform/render_model.h"

namespace eng {

Camera* Camera::main(Engine& e) {
  // Kept per thread so that repeated calls reuse the vector's capacity.
  static thread_local std::vector<Camera*> all;
  e.findObjectsOfType<Camera>(all);
  Camera* best = nullptr;
  // The >= lets the later of two equal depths win: with enabled cameras at 0, 1 and 1, the third
  // is returned. With no enabled camera the result is null.
  for (Camera* c : all)
    if (c->enabled() && (!best || c->depth >= best->depth)) best = c;
  return best;
}

void Camera::describe(TypeBuilder<Camera>& b) {
  b.field("depth", &Camera::depth)
      .field("fieldOfView", &Camera::fieldOfView)
      .field("nearClip", &Camera::nearClip)
      .field("farClip", &Camera::farClip)
      .field("clearFlags", &Camera::clearFlags)
      .field("backgroundColor", &Camera::backgroundColor);
}
EXC_COMPONENT(Camera)
static const bool kClearNames = [] {
  // The numbers must match the order of ClearFlags, since the enum and this list are not tied
  // together.
  registerEnumNames(typeid(ClearFlags), {{"Skybox", 0}, {"SolidColor", 1}, {"DepthOnly", 2}});
  return true;
}();

void Environment::describe(TypeBuilder<Environment>& b) {
  b.field("sunDirection", &Environment::sunDirection)
      .field("sunColor", &Environment::sunColor)
      .field("sunIntensity", &Environment::sunIntensity)
      .field("ambient", &Environment::ambient)
      .field("fogColor", &Environment::fogColor)
      .field("fogStart", &Environment::fogStart)
      .field("fogEnd", &Environment::fogEnd)
      .field("skyTop", &Environment::skyTop)
      .field("skyHorizon", &Environment::skyHorizon)
      .field("shadows", &Environment::shadows);
}
EXC_COMPONENT(Environment)

void MeshRenderer::describe(TypeBuilder<MeshRenderer>& b) {
  b.field("mesh", &MeshRenderer::mesh).field("material", &MeshRenderer::material).field("castShadows", &MeshRenderer::castShadows);
}
EXC_COMPONENT(MeshRenderer)

void ParticleSystem::play() {
  playing_ = true;
  ++plays;
  // Both clocks are stamped because unscaledTime decides which one the effect runs on. Playing
  // again while already playing restarts both.
  startedAt = gameObject().engine().time.time();
  startedAtUnscaled = gameObject().engine().time.unscaledTime();
}
void ParticleSystem::stop() {
  playing_ = false;
  ++stops;
}
void ParticleSystem::awake() {
  if (playOnAwake) play();
}
void ParticleSystem::describe(TypeBuilder<ParticleSystem>& b) {
  b.field("playOnAwake", &ParticleSystem::playOnAwake)
      .field("loop", &ParticleSystem::loop)
      .field("duration", &ParticleSystem::duration)
      .field("rate", &ParticleSystem::rate)
      .field("burst", &ParticleSystem::burst)
      .field("lifetime", &ParticleSystem::lifetime)
      .field("speed", &ParticleSystem::speed)
      .field("size", &ParticleSystem::size)
      .field("gravity", &ParticleSystem::gravity)
      .field("color", &ParticleSystem::color)
      .field("endColor", &ParticleSystem::endColor)
      .field("unscaledTime", &ParticleSystem::unscaledTime);
}
EXC_COMPONENT(ParticleSystem)

const std::vector<std::string_view>& soundNames() {
  static const std::vector<std::string_view> names = {"music", "engine", "tracks", "hydraulic", "pickdrop", "level_complete", "level_failed", "countdown", "click"};
  return names;
}

bool isSoundName(std::string_view name) {
  for (std::string_view n : soundNames())
    if (n == name) return true;
  return false;
}

void AudioSource::play() {
  playing_ = true;
  ++plays;
  ++playSerial;
}
// Leaves playing_ and plays alone, so a one-shot neither starts nor interrupts the source's own
// clip state; only the serial shows that something new was requested.
void AudioSource::playOneShot(std::string_view c) {
  oneShots.emplace_back(c);
  ++playSerial;
}
void AudioSource::stop() { playing_ = false; }
void AudioSource::awake() {}
void AudioSource::onEnable() {
  // onDisable clears playing_, so a playOnAwake source starts again at each re-enable. The
  // playing_ test keeps a source that is already playing from being counted and restarted twice.
  if (playOnAwake && !playing_) play();
}
void AudioSource::onDisable() { playing_ = false; }
void AudioSource::describe(TypeBuilder<AudioSource>& b) {
  b.field("clip", &AudioSource::clip)
      .field("volume", &AudioSource::volume)
      .field("pitch", &AudioSource::pitch)
      .field("loop", &AudioSource::loop)
      .field("playOnAwake", &AudioSource::playOnAwake)
      .field("spatial", &AudioSource::spatial)
      .field("group", &AudioSource::group);
}
EXC_COMPONENT(AudioSource)

float AudioSource::groupVolume() const {
  // The modulo keeps an out-of-range group inside the array: 4 % 3 reads slot 1, Music.
  const float v = engine().volumes[static_cast<size_t>(group) % kSoundGroups];
  return v >= 0 && v <= 1 ? v : (v > 1 ? 1.0f : 0.0f);  // NaN reads as silent
}

static const bool kSoundGroupNames = [] {
  // These values also index Engine::volumes, so renumbering one would attach sources to another
  // volume.
  registerEnumNames(typeid(SoundGroup), {{"Machine", 0}, {"Music", 1}, {"Interface", 2}});
  return true;
}();

}  // namespace eng
