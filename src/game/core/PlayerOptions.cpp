/*
 * Turns stored settings into checked options, writes changes back and passes the results on to the
 * engine. Reading replaces each unusable value with its default, so the rest of the code can rely
 * on the ranges. Storing compares against an earlier copy of the options, and applying to the
 * engine is a separate call that writes no settings. Tilt steering is worked out here too, from
 * the calibration that reading produces.
 */
#include "game/core/PlayerOptions.h"

#include <algorithm>
#include <cmath>

#include "platform/engine.h"
#include "platform/keymap.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace game {

namespace {
int percent(const eng::Settings& s, std::string_view key) {
  const int v = s.get(key, 100);
  return v >= 0 && v <= 100 ? v : 100;
}
bool flag(const eng::Settings& s, std::string_view key, bool def) {
  const int v = s.get(key, def ? 1 : 0);
  return v == 0 || v == 1 ? v == 1 : def;
}
// An out-of-range value becomes `def` rather than the nearest bound: a sensitivity of 300 reads as
// 100, not 250.
int within(const eng::Settings& s, std::string_view key, int lo, int hi, int def) {
  const int v = s.get(key, def);
  return v >= lo && v <= hi ? v : def;
}
// The three axes only together, and only a reading a device can give (0.2 g to 2 g).
eng::Vec3 neutralOf(const eng::Settings& s) {
  const eng::Vec3 def{0, 0, -1};
  eng::Vec3 n;
  for (int i = 0; i < 3; ++i) {
    if (!s.has(kTiltNeutralKeys[i])) return def;
    const int v = s.get(kTiltNeutralKeys[i]);
    if (v < -2000 || v > 2000) return def;
    n[i] = static_cast<float>(v) / 1000.0f;
  }
  // The axis limits alone don't bound the length: 2000, 2000, 0 passes them but is 2.83 g long, so
  // the default is used.
  const float len = glm::length(n);
  return len >= 0.2f && len <= 2.0f ? n : def;
}
}  // namespace

// The lean is measured from the neutral along the axis the desktop's stand-in leans on too.
float TiltCalibration::steer(const eng::Vec3& a) const {
  const float lean = glm::dot(a - neutral, eng::leanAxis(neutral));
  // At 100 percent sensitivity, full lock comes at a lean of a third of a g.
  const float s = std::clamp(3.0f * static_cast<float>(sensitivity) / 100.0f * lean, -1.0f, 1.0f);
  // The clamp lets a NaN through, so it is turned into straight steering here.
  if (!std::isfinite(s)) return 0;
  const float dz = static_cast<float>(std::clamp(deadZone, 0, 50)) / 100.0f;
  const float m = std::fabs(s);
  // What lies beyond the dead zone is stretched over the whole range, so steering starts from 0 at
  // its edge and still reaches 1. With a dead zone of 20, 0.6 gives (0.6 - 0.2) / 0.8 = 0.5.
  return m <= dz ? 0.0f : std::copysign((m - dz) / (1 - dz), s);
}

TiltCalibration PlayerOptions::readTilt(const eng::Settings& s) {
  TiltCalibration t;
  t.neutral = neutralOf(s);
  t.sensitivity = within(s, kTiltSensitivityKey, 25, 250, 100);
  t.deadZone = within(s, kTiltDeadZoneKey, 0, 50, 0);
  return t;
}

PlayerOptions PlayerOptions::read(const eng::Settings& s) {
  PlayerOptions o;
  o.musicVolume = percent(s, kMusicVolumeKey);
  o.machineVolume = percent(s, kMachineVolumeKey);
  o.interfaceVolume = percent(s, kInterfaceVolumeKey);
  const int t = s.get(kTextSizeKey, 100);
  o.textSize = t == 125 || t == 150 ? t : 100;
  o.leftHanded = flag(s, kLeftHandedKey, false);
  o.vibration = flag(s, kVibrationKey, true);
  o.colourVision = flag(s, kColourVisionKey, false);
  o.tilt = readTilt(s);
  return o;
}

// Only what changed is written: options never touched stay out of the file.
void PlayerOptions::store(eng::Settings& s, const PlayerOptions& was) const {
  auto put = [&](std::string_view key, int now, int before) {
    // The comparison is with `was`, not with the defaults, so an option set back to its default is
    // still written.
    if (now != before) s.set(key, now);
  };
  put(kMusicVolumeKey, musicVolume, was.musicVolume);
  put(kMachineVolumeKey, machineVolume, was.machineVolume);
  put(kInterfaceVolumeKey, interfaceVolume, was.interfaceVolume);
  put(kTextSizeKey, textSize, was.textSize);
  put(kLeftHandedKey, leftHanded ? 1 : 0, was.leftHanded ? 1 : 0);
  put(kVibrationKey, vibration ? 1 : 0, was.vibration ? 1 : 0);
  put(kColourVisionKey, colourVision ? 1 : 0, was.colourVision ? 1 : 0);
  put(kTiltSensitivityKey, tilt.sensitivity, was.tilt.sensitivity);
  put(kTiltDeadZoneKey, tilt.deadZone, was.tilt.deadZone);
  // Rounded to thousandths and clamped to the 2000 an axis may have in neutralOf, which drops the
  // whole neutral if one key is missing.
  if (tilt.neutral != was.tilt.neutral)  // the three axes go together
    for (int i = 0; i < 3; ++i) s.set(kTiltNeutralKeys[i], static_cast<int>(std::lround(std::clamp(tilt.neutral[i], -2.0f, 2.0f) * 1000.0f)));
}

void PlayerOptions::applyToEngine(eng::Engine& e) const {
  e.volumes[static_cast<size_t>(eng::SoundGroup::Music)] = static_cast<float>(musicVolume) / 100.0f;
  e.volumes[static_cast<size_t>(eng::SoundGroup::Machine)] = static_cast<float>(machineVolume) / 100.0f;
  e.volumes[static_cast<size_t>(eng::SoundGroup::Interface)] = static_cast<float>(interfaceVolume) / 100.0f;
  if (e.ui) e.ui->textScale = textScale();
  eng::setStandInNeutral(tilt.neutral);
}

void pulse(eng::Engine& e, int milliseconds) {
  // Asks the stored setting, not a PlayerOptions, so a changed switch counts only once it has been
  // stored.
  if (flag(e.settings, kVibrationKey, true)) e.services.vibrate(milliseconds);
}

int PlayerOptions::nextTextSize(int size) { return size < 125 ? 125 : size < 150 ? 150 : 100; }

}  // namespace game
