#include "render/sounds.h"

#include <algorithm>
#include <cmath>

namespace render {

namespace {
constexpr float kTau = 6.28318530718f;
constexpr float kRate = static_cast<float>(kSampleRate);

struct Noise {
  uint32_t s = 22222;
  float next() {
    s ^= s << 13, s ^= s >> 17, s ^= s << 5;
    return static_cast<float>(s & 0xffff) / 32767.5f - 1.0f;
  }
};

std::vector<int16_t> toPcm(const std::vector<float>& v, float gain) {
  float peak = 1e-6f;
  for (float x : v) peak = std::max(peak, std::fabs(x));
  const float k = gain / peak * 32767.0f;
  std::vector<int16_t> out(v.size());
  for (size_t i = 0; i < v.size(); ++i) out[i] = static_cast<int16_t>(std::clamp(v[i] * k, -32767.0f, 32767.0f));
  return out;
}

float midi(int note) { return 440.0f * std::pow(2.0f, static_cast<float>(note - 69) / 12.0f); }

// A plucked tone with a short attack and exponential decay, added into `v` at `start`.
void tone(std::vector<float>& v, size_t start, float seconds, float freq, float amp, float decay, bool square = false) {
  const size_t n = static_cast<size_t>(seconds * kRate);
  for (size_t i = 0; i < n && start + i < v.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float env = std::min(1.0f, t * 200.0f) * std::exp(-t * decay) * std::min(1.0f, (seconds - t) * 100.0f);
    const float ph = kTau * freq * t;
    const float w = square ? (std::sin(ph) > 0 ? 0.6f : -0.6f) + 0.4f * std::sin(ph) : std::sin(ph) + 0.3f * std::sin(2 * ph);
    v[start + i] += amp * env * w;
  }
}

std::vector<float> music() {
  // 8 bars of 4 beats at 112 bpm in A minor; the length is whole beats, so it loops cleanly.
  const float beat = 60.0f / 112.0f;
  const int beats = 32;
  std::vector<float> v(static_cast<size_t>(beat * beats * kRate));
  const int bass[8] = {45, 45, 41, 41, 48, 48, 43, 44};
  const int chords[8][3] = {{57, 60, 64}, {57, 60, 64}, {53, 57, 60}, {53, 57, 60}, {55, 60, 64}, {55, 60, 64}, {55, 59, 62}, {56, 59, 64}};
  Noise nz;
  for (int b = 0; b < beats; ++b) {
    const size_t at = static_cast<size_t>(static_cast<float>(b) * beat * kRate);
    const int bar = b / 4;
    tone(v, at, beat * 0.9f, midi(bass[bar] - 12), 0.5f, 3.0f);
    for (int k = 0; k < 2; ++k) {
      const int note = chords[bar][(b * 2 + k) % 3] + 12;
      tone(v, at + static_cast<size_t>(k * beat * 0.5f * kRate), beat * 0.45f, midi(note), 0.18f, 7.0f, true);
    }
    // Kick on the beat, hat on the off-beat.
    const size_t kick = static_cast<size_t>(0.12f * kRate);
    for (size_t i = 0; i < kick && at + i < v.size(); ++i) {
      const float t = static_cast<float>(i) / kRate;
      v[at + i] += 0.6f * std::exp(-t * 30) * std::sin(kTau * (50 + 80 * std::exp(-t * 40)) * t);
    }
    const size_t hat = at + static_cast<size_t>(beat * 0.5f * kRate);
    for (size_t i = 0; i < static_cast<size_t>(0.04f * kRate) && hat + i < v.size(); ++i)
      v[hat + i] += 0.12f * std::exp(-static_cast<float>(i) / kRate * 90) * nz.next();
  }
  return v;
}

std::vector<float> engine() {
  // Whole periods of the 30 Hz firing rate, so the loop has no seam.
  const float f = 30.0f;
  const int periods = 15;
  const size_t n = static_cast<size_t>(static_cast<float>(periods) / f * kRate);
  std::vector<float> v(n);
  Noise nz;
  float lp = 0;
  for (size_t i = 0; i < n; ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float ph = std::fmod(t * f, 1.0f);
    const float pulse = std::exp(-ph * 9.0f);
    lp += (nz.next() - lp) * 0.08f;
    v[i] = 0.55f * pulse * std::sin(kTau * f * 2 * t) + 0.3f * std::sin(kTau * f * t) + 0.25f * pulse * lp + 0.12f * std::sin(kTau * f * 4 * t);
  }
  return v;
}

// Noise has no period: a layer of it is made `fade` samples longer than the loop and its
// tail is faded into its head, so the loop's end runs on into its start.
void addLoopedNoise(std::vector<float>& v, std::vector<float> layer) {
  const size_t fade = layer.size() - v.size();
  for (size_t i = 0; i < fade; ++i) {
    const float w = static_cast<float>(i) / static_cast<float>(fade);
    layer[i] = layer[i] * w + layer[v.size() + i] * (1 - w);
  }
  for (size_t i = 0; i < v.size(); ++i) v[i] += layer[i];
}

std::vector<float> tracks() {
  // One second of track links meeting the sprockets and rollers: twelve metallic clanks
  // (three ringing partials and a thump each, no two alike) over a low grinding rumble.
  // Every clank dies away within its slot, so the loop has no seam.
  const int links = 12;
  std::vector<float> v(static_cast<size_t>(kRate));
  Noise nz;
  float lp = 0, lp2 = 0;
  const size_t slot = v.size() / links;
  for (int k = 0; k < links; ++k) {
    const float amp = 0.7f + 0.3f * std::fabs(nz.next());
    const float detune = 1.0f + 0.04f * nz.next();
    for (size_t i = 0; i < slot; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float ring = std::sin(kTau * 920 * detune * t) + 0.7f * std::sin(kTau * 1480 * detune * t) + 0.45f * std::sin(kTau * 2350 * detune * t);
      const float hit = std::exp(-t * 70) * (0.35f * ring + 0.8f * nz.next()) + std::exp(-t * 45) * std::sin(kTau * 120 * t);
      const float edges = std::min(1.0f, t * 400.0f) * std::min(1.0f, static_cast<float>(slot - i) / 40.0f);
      v[static_cast<size_t>(k) * slot + i] += amp * hit * edges;
    }
  }
  std::vector<float> rumble(v.size() + 2000);
  for (float& x : rumble) {
    lp += (nz.next() - lp) * 0.05f;
    lp2 += (lp - lp2) * 0.05f;
    x = 1.6f * lp2;
  }
  addLoopedNoise(v, std::move(rumble));
  return v;
}

std::vector<float> hydraulic() {
  // The pump's whine: a buzzing tone of 330 Hz with a slow waver and a 30 Hz pump ripple,
  // over oil hiss. Whole cycles of everything in one second, so it loops cleanly.
  std::vector<float> v(static_cast<size_t>(kRate));
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    const float ph = kTau * 330 * t + 0.6f * std::sin(kTau * 5 * t);
    float tone = 0;
    for (int h = 1; h <= 6; ++h) tone += std::sin(ph * static_cast<float>(h)) / static_cast<float>(h);
    v[i] = 0.6f * tone * (0.75f + 0.25f * std::sin(kTau * 30 * t));
  }
  Noise nz;
  float lo = 0;
  std::vector<float> hiss(v.size() + 2000);
  for (float& x : hiss) {
    const float n = nz.next();
    lo += (n - lo) * 0.3f;
    x = 0.1f * (n - lo);  // high-passed
  }
  addLoopedNoise(v, std::move(hiss));
  return v;
}

std::vector<float> pickdrop() {
  std::vector<float> v(static_cast<size_t>(0.45f * kRate));
  Noise nz;
  float lp = 0;
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    lp += (nz.next() - lp) * 0.25f;
    const float thump = std::exp(-t * 18) * std::sin(kTau * (70 + 60 * std::exp(-t * 25)) * t);
    const float gravel = std::exp(-t * 7) * lp * (0.6f + 0.4f * std::sin(kTau * 23 * t));
    v[i] = 0.8f * thump + 0.6f * gravel;
  }
  return v;
}

std::vector<float> arpeggio(const int* notes, int count, float step, float tail) {
  std::vector<float> v(static_cast<size_t>((step * static_cast<float>(count) + tail) * kRate));
  for (int k = 0; k < count; ++k) {
    const float len = k == count - 1 ? tail + step : step * 1.5f;
    tone(v, static_cast<size_t>(static_cast<float>(k) * step * kRate), len, midi(notes[k]), 0.5f, k == count - 1 ? 2.5f : 6.0f, true);
  }
  return v;
}

std::vector<float> countdown() {
  // The warning source loops this: one tick a second, as the clock counts.
  std::vector<float> v(static_cast<size_t>(kRate));
  tone(v, 0, 0.16f, 1046.5f, 0.6f, 18.0f);
  return v;
}

std::vector<float> click() {
  std::vector<float> v(static_cast<size_t>(0.035f * kRate));
  for (size_t i = 0; i < v.size(); ++i) {
    const float t = static_cast<float>(i) / kRate;
    v[i] = std::exp(-t * 160) * std::sin(kTau * 1800 * t);
  }
  return v;
}
}  // namespace

namespace {
const int kUp[] = {60, 64, 67, 72, 76, 79, 84};
const int kDown[] = {67, 63, 60, 55};
using Make = Clip (*)();
constexpr Make kClips[] = {
    [] { return Clip{"music", toPcm(music(), 0.5f)}; },
    [] { return Clip{"engine", toPcm(engine(), 0.6f)}; },
    [] { return Clip{"tracks", toPcm(tracks(), 0.6f)}; },
    [] { return Clip{"hydraulic", toPcm(hydraulic(), 0.5f)}; },
    [] { return Clip{"pickdrop", toPcm(pickdrop(), 0.9f)}; },
    [] { return Clip{"level_complete", toPcm(arpeggio(kUp, 7, 0.09f, 0.7f), 0.8f)}; },
    [] { return Clip{"level_failed", toPcm(arpeggio(kDown, 4, 0.22f, 0.8f), 0.8f)}; },
    [] { return Clip{"countdown", toPcm(countdown(), 0.8f)}; },
    [] { return Clip{"click", toPcm(click(), 0.7f)}; },
};
}  // namespace

std::vector<Clip> synthesiseClips() {
  std::vector<Clip> out;
  for (Make make : kClips) out.push_back(make());
  return out;
}

eng::Job<std::vector<Clip>> startClips() {
  if (eng::jobsHaveThreads()) return eng::startJob(synthesiseClips);
  // On the page's one thread: a clip a job, one browser task each.
  auto clips = std::make_shared<std::vector<eng::Job<Clip>>>();
  for (Make make : kClips) clips->push_back(eng::startJob(make, "sounds"));
  return eng::startJob([clips] {
    std::vector<Clip> out;
    for (auto& c : *clips) out.push_back(c.get());
    return out;
  }, "sounds");
}

}  // namespace render
