#include "render/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/jobs.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "render/sound_system.h"
#include "render/sounds.h"

namespace render {

namespace {
constexpr int kShotVoices = 8;

}  // namespace

struct Audio::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::future<std::vector<Clip>> pending;
  struct Buffer {
    std::string name;
    ALuint id;
  };
  std::vector<Buffer> buffers;
  struct Voice {
    eng::ComponentId id;
    ALuint source = 0;
    int plays = 0;
    size_t shots = 0;
    bool started = false;
    bool seen = false;
    std::string clip;
    ALuint buffer = 0;
  };
  std::vector<Voice> voices;
  ALuint shotSources[kShotVoices] = {};
  int nextShot = 0;
  std::vector<eng::AudioSource*> sources;
  std::vector<std::string> warned;
  eng::Log* log = nullptr;

  ALuint buffer(const std::string& name) {
    for (auto& b : buffers)
      if (b.name == name) return b.id;
    if (!name.empty() && buffersReady() && std::find(warned.begin(), warned.end(), name) == warned.end()) {
      warned.push_back(name);
      log->warning("audio: no sound named \"" + name + "\"");
    }
    return 0;
  }
  bool buffersReady() const { return !pending.valid(); }
  void takeClips() {
    if (!pending.valid() || pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
    for (Clip& c : pending.get()) {
      ALuint id = 0;
      alGenBuffers(1, &id);
      alBufferData(id, AL_FORMAT_MONO16, c.samples.data(), static_cast<ALsizei>(c.samples.size() * sizeof(int16_t)), kSampleRate);
      buffers.push_back({c.name, id});
    }
  }
  // The engine loop rises with the speed of the vehicle it belongs to.
  static float enginePitch(const eng::AudioSource& s) {
    auto* v = s.gameObject().getComponentInParent<eng::VehicleController>();
    if (!v) return 1.0f;
    auto* rb = v->gameObject().getComponent<eng::Rigidbody>();
    if (!rb) return 1.0f;
    const float speed = glm::length(rb->velocity());
    return 0.75f + 0.85f * std::min(speed / std::max(v->topSpeed, 0.1f), 1.2f);
  }
};

Audio::Audio() : d_(std::make_unique<Impl>()) {}
Audio::~Audio() { shutdown(); }

bool Audio::muted() const { return d_->context == nullptr; }

bool Audio::init(eng::Log& log) {
  d_->log = &log;
  // OpenAL's own diagnostics would repeat what the one line below says.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  quietSoundSystem();
  d_->device = alcOpenDevice(nullptr);
  if (!d_->device) {
    log.warning("audio: no sound device; playing without sound");
    return false;
  }
  d_->context = alcCreateContext(d_->device, nullptr);
  if (!d_->context || !alcMakeContextCurrent(d_->context)) {
    if (d_->context) alcDestroyContext(d_->context);
    d_->context = nullptr;
    alcCloseDevice(d_->device);
    d_->device = nullptr;
    log.warning("audio: the sound device would not start; playing without sound");
    return false;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alGenSources(kShotVoices, d_->shotSources);
  for (ALuint s : d_->shotSources) alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
  // Synthesis takes a moment; the first frames do not wait for it.
  d_->pending = eng::startJob(synthesiseClips);
  d_->voices.reserve(32);
  d_->sources.reserve(32);
  return true;
}

void Audio::update(eng::Engine& e) {
  Impl& d = *d_;
  if (!d.context) return;
  d.takeClips();
  if (!d.buffersReady()) return;

  // The sound setting: everything goes through the listener.
  alListenerf(AL_GAIN, e.soundOn ? 1.0f : 0.0f);
  // The listener is the shown camera. OpenAL is right-handed: flip Z.
  if (eng::Camera* cam = eng::Camera::main(e)) {
    const eng::Vec3 p = cam->gameObject().position();
    const eng::Quat q = cam->gameObject().rotation();
    const eng::Vec3 f = eng::forwardOf(q), u = eng::upOf(q);
    alListener3f(AL_POSITION, p.x, p.y, -p.z);
    const ALfloat ori[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListenerfv(AL_ORIENTATION, ori);
  }

  for (auto& v : d.voices) v.seen = false;
  e.findObjectsOfType<eng::AudioSource>(d.sources);
  for (eng::AudioSource* s : d.sources) {
    Impl::Voice* v = nullptr;
    for (auto& x : d.voices)
      if (x.id == s->id()) v = &x;
    if (!v) {
      d.voices.emplace_back();
      v = &d.voices.back();
      v->id = s->id();
      alGenSources(1, &v->source);
      v->plays = s->plays;
      v->shots = s->oneShots.size();
    }
    v->seen = true;
    if (v->clip != s->clip) {
      v->clip = s->clip;
      alSourceStop(v->source);
      alSourcei(v->source, AL_BUFFER, 0);
      v->buffer = d.buffer(s->clip);
      if (v->buffer) alSourcei(v->source, AL_BUFFER, static_cast<ALint>(v->buffer));
      v->started = false;
    }
    const float pitch = std::clamp(s->pitch * (s->clip == "engine" ? Impl::enginePitch(*s) : 1.0f), 0.1f, 4.0f);
    alSourcef(v->source, AL_GAIN, std::clamp(s->volume, 0.0f, 1.0f));
    alSourcef(v->source, AL_PITCH, pitch);
    alSourcei(v->source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    if (s->spatial) {
      const eng::Vec3 p = s->gameObject().position();
      alSourcei(v->source, AL_SOURCE_RELATIVE, AL_FALSE);
      alSourcef(v->source, AL_REFERENCE_DISTANCE, 8.0f);  // full volume within a vehicle length or two
      alSource3f(v->source, AL_POSITION, p.x, p.y, -p.z);
    } else {
      alSourcei(v->source, AL_SOURCE_RELATIVE, AL_TRUE);
      alSource3f(v->source, AL_POSITION, 0, 0, 0);
    }
    const bool want = s->enabled() && s->isPlaying() && v->buffer;
    if (s->plays != v->plays) {  // play() again: from the start
      v->plays = s->plays;
      v->started = false;
    }
    if (want && !v->started) {
      alSourceRewind(v->source);
      alSourcePlay(v->source);
      v->started = true;
    } else if (!want && v->started) {
      alSourceStop(v->source);
      v->started = false;
    }
    // One-shots play beside the main clip on a small pool of voices.
    if (s->oneShots.size() < v->shots) v->shots = s->oneShots.size();
    for (; v->shots < s->oneShots.size(); ++v->shots) {
      if (!s->enabled()) continue;
      const ALuint b = d.buffer(s->oneShots[v->shots]);
      if (!b) continue;
      const ALuint src = d.shotSources[d.nextShot];
      d.nextShot = (d.nextShot + 1) % kShotVoices;
      alSourceStop(src);
      alSourcei(src, AL_BUFFER, static_cast<ALint>(b));
      alSourcef(src, AL_GAIN, std::clamp(s->volume, 0.0f, 1.0f));
      alSourcePlay(src);
    }
  }
  // Sources that went away (destroyed, or their object deactivated) fall silent.
  for (size_t i = 0; i < d.voices.size();) {
    if (!d.voices[i].seen) {
      alSourceStop(d.voices[i].source);
      alDeleteSources(1, &d.voices[i].source);
      d.voices[i] = std::move(d.voices.back());
      d.voices.pop_back();
      continue;
    }
    ++i;
  }
}

void Audio::waitUntilReady() {
  if (d_->pending.valid()) d_->pending.wait();
  if (d_->context) d_->takeClips();
}

int Audio::soundingVoices() const {
  if (!d_->context) return 0;
  int n = 0;
  auto count = [&](ALuint s) {
    ALint st = 0;
    alGetSourcei(s, AL_SOURCE_STATE, &st);
    if (st == AL_PLAYING) ++n;
  };
  for (auto& v : d_->voices) count(v.source);
  for (ALuint s : d_->shotSources) count(s);
  return n;
}

void Audio::shutdown() {
  Impl& d = *d_;
  if (d.pending.valid()) d.pending.wait();
  if (!d.context) return;
  for (auto& v : d.voices) alDeleteSources(1, &v.source);
  d.voices.clear();
  alDeleteSources(kShotVoices, d.shotSources);
  for (auto& b : d.buffers) alDeleteBuffers(1, &b.id);
  d.buffers.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(d.context);
  alcCloseDevice(d.device);
  d.context = nullptr;
  d.device = nullptr;
}

}  // namespace render
