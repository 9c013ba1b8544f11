#include "render/audio_openal.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cstdlib>
#include <chrono>
#include <future>
#include <limits>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/jobs.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "platform/ui.h"
#include "render/sound_system.h"
#include "render/sounds.h"

namespace render {

namespace {
constexpr int kShotVoices = 8;
// Nothing sent yet: unequal to any value, so the first frame sends everything.
constexpr float kUnsent = std::numeric_limits<float>::quiet_NaN();

}  // namespace

struct Audio::Impl {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  eng::Job<std::vector<Clip>> pending;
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
    // What the source was last told: each change costs the browser's OpenAL a
    // rescheduling of its queue, so only changes are sent.
    float sent[7] = {kUnsent, kUnsent, kUnsent, kUnsent, kUnsent, kUnsent, kUnsent};  // gain, pitch, looping, relative, position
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
    if (!pending.valid() || !pending.ready()) return;
    for (Clip& c : pending.get()) {
      ALuint id = 0;
      alGenBuffers(1, &id);
      alBufferData(id, AL_FORMAT_MONO16, c.samples.data(), static_cast<ALsizei>(c.samples.size() * sizeof(int16_t)), kSampleRate);
      std::vector<int16_t>().swap(c.samples);  // OpenAL has its copy: this one need not wait for the rest
      buffers.push_back({c.name, id});
    }
  }
  // One-shot on the next voice of the small pool, beside whatever the sources play.
  void shot(ALuint b, float gain) {
    const ALuint src = shotSources[nextShot];
    nextShot = (nextShot + 1) % kShotVoices;
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(b));
    alSourcef(src, AL_GAIN, std::clamp(gain, 0.0f, 1.0f));
    alSourcePlay(src);
  }
  uint32_t presses = 0;
  bool pressesSeen = false;
  float listenerSent[10] = {kUnsent, kUnsent, kUnsent, kUnsent, kUnsent, kUnsent, kUnsent, kUnsent, kUnsent, kUnsent};  // gain, position, orientation
  bool loopback = false;
  void* renderSamples = nullptr;  // alcRenderSamplesSOFT of a loopback device
  bool startContext(const ALCint* attributes);
};

Audio::Audio() : d_(std::make_unique<Impl>()) {}
Audio::~Audio() { shutdown(); }

bool Audio::muted() const { return d_->context == nullptr; }

bool Audio::Impl::startContext(const ALCint* attributes) {
  context = alcCreateContext(device, attributes);
  if (!context || !alcMakeContextCurrent(context)) {
    if (context) alcDestroyContext(context);
    context = nullptr;
    alcCloseDevice(device);
    device = nullptr;
    return false;
  }
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alGenSources(kShotVoices, shotSources);
  for (ALuint src : shotSources) alSourcei(src, AL_SOURCE_RELATIVE, AL_TRUE);
  // Synthesis takes a moment; the first frames do not wait for it.
  pending = startClips();
  voices.reserve(32);
  sources.reserve(32);
  return true;
}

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
#ifdef __EMSCRIPTEN__
  const ALCint* attributes = nullptr;
#else
  // No effect sends: the game uses no effects, and each of OpenAL Soft's voices is smaller.
  const ALCint attributes[] = {0x20003 /* ALC_MAX_AUXILIARY_SENDS */, 0, 0};
#endif
  if (!d_->startContext(attributes)) {
    log.warning("audio: the sound device would not start; playing without sound");
    return false;
  }
  return true;
}

// OpenAL Soft's loopback extension, declared here so no extension header is needed.
namespace {
constexpr ALCint kFormatChannels = 0x1990, kFormatType = 0x1991, kStereo = 0x1501, kShort = 0x1402;
using OpenLoopback = ALCdevice* (*)(const ALCchar*);
using RenderSamples = void (*)(ALCdevice*, ALCvoid*, ALCsizei);
}  // namespace

// Opens a device that mixes into memory when renderInto() asks, not to a speaker. Returns false
// without logging if the extension or one of its functions is absent.
bool Audio::initLoopback(eng::Log& log, int rate) {
  d_->log = &log;
  // The last argument, 0, keeps a value already set in the environment.
  setenv("ALSOFT_LOGLEVEL", "0", 0);
  if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return false;
  auto open = reinterpret_cast<OpenLoopback>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto render = reinterpret_cast<RenderSamples>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  if (!open || !render) return false;
  d_->device = open(nullptr);
  if (!d_->device) return false;
  // Stereo 16-bit samples, the layout that renderInto() writes to its int16_t buffer.
  const ALCint attributes[] = {kFormatChannels, kStereo, kFormatType, kShort, ALC_FREQUENCY, rate, 0};
  if (!d_->startContext(attributes)) return false;
  d_->loopback = true;
  d_->renderSamples = reinterpret_cast<void*>(render);
  return true;
}

// stereo must have room for two samples per frame, so 512 frames need 1024 values. Without a
// loopback device the buffer is left as it was.
void Audio::renderInto(int16_t* stereo, int frames) {
  if (!d_->loopback || !d_->device) return;
  reinterpret_cast<RenderSamples>(d_->renderSamples)(d_->device, stereo, frames);
}

void Audio::update(eng::Engine& e) {
  Impl& d = *d_;
  if (!d.context) return;
  d.takeClips();
  if (!d.buffersReady()) return;

  // The sound setting: everything goes through the listener.
  const float gain = e.soundOn ? 1.0f : 0.0f;
  if (gain != d.listenerSent[0]) alListenerf(AL_GAIN, gain), d.listenerSent[0] = gain;
  // A click for every button press since the last frame (one is enough for several).
  if (e.ui) {
    const uint32_t p = e.ui->presses();
    if (d.pressesSeen && p != d.presses)
      if (const ALuint b = d.buffer("click")) d.shot(b, 0.6f * std::clamp(e.volumes[static_cast<size_t>(eng::SoundGroup::Interface)], 0.0f, 1.0f));
    d.presses = p, d.pressesSeen = true;
  }
  // The listener is the shown camera. OpenAL is right-handed: flip Z.
  if (eng::Camera* cam = eng::Camera::main(e)) {
    const eng::Vec3 p = cam->gameObject().position();
    const eng::Quat q = cam->gameObject().rotation();
    const eng::Vec3 f = eng::forwardOf(q), u = eng::upOf(q);
    const ALfloat pos[3] = {p.x, p.y, -p.z};
    const ALfloat ori[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    float* sent = d.listenerSent + 1;
    if (!std::equal(pos, pos + 3, sent)) alListenerfv(AL_POSITION, pos), std::copy(pos, pos + 3, sent);
    if (!std::equal(ori, ori + 6, sent + 3)) alListenerfv(AL_ORIENTATION, ori), std::copy(ori, ori + 6, sent + 3);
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
    const eng::Vec3 p = s->spatial ? s->gameObject().position() : eng::Vec3(0.0f);
    const float now[7] = {std::clamp(s->volume, 0.0f, 1.0f) * s->groupVolume(), std::clamp(s->pitch, 0.1f, 4.0f), s->loop ? 1.0f : 0.0f,
                          s->spatial ? 0.0f : 1.0f, p.x, p.y, -p.z};
    float* sent = v->sent;
    if (now[0] != sent[0]) alSourcef(v->source, AL_GAIN, now[0]);
    if (now[1] != sent[1]) alSourcef(v->source, AL_PITCH, now[1]);
    if (now[2] != sent[2]) alSourcei(v->source, AL_LOOPING, s->loop ? AL_TRUE : AL_FALSE);
    if (now[3] != sent[3]) {
      alSourcei(v->source, AL_SOURCE_RELATIVE, s->spatial ? AL_FALSE : AL_TRUE);
      alSourcef(v->source, AL_REFERENCE_DISTANCE, 8.0f);  // full volume within a vehicle length or two
    }
    if (!std::equal(now + 4, now + 7, sent + 4)) alSource3f(v->source, AL_POSITION, now[4], now[5], now[6]);
    std::copy(now, now + 7, sent);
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
      d.shot(b, now[0]);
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

// Blocks until synthesis is done and uploads at once, so the next update() can already play.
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

// Waits for the synthesis job even when muted. Sources go before buffers, since OpenAL will not
// delete a buffer that a source still uses. A second call stops at the context check.
void Audio::shutdown() {
  Impl& d = *d_;
  if (d.pending.valid()) d.pending.wait();
  if (!d.context) return;
  for (auto& v : d.voices) alDeleteSources(1, &v.source);
  d.voices.clear();
  alDeleteSources(kShotVoices, d.shotSources);
  for (auto& b : d.buffers) alDeleteBuffers(1, &b.id);
  d.buffers.clear();
  // The context must not be current when it is destroyed, and it must be gone before its device
  // closes.
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(d.context);
  alcCloseDevice(d.device);
  d.context = nullptr;
  d.device = nullptr;
}

}  // namespace render
