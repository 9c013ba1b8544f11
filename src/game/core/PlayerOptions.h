#pragma once
// The player's options (volumes, text size, hand, vibration), as plain stored settings.
// Every value is read through a range check: a stored value out of range or of the
// wrong kind reads as the default, as a damaged file's values do.
#include <string_view>

#include "platform/math.h"

namespace eng {
class Engine;
class Settings;
}  // namespace eng

namespace game {

// Tilt steering as the player set it up. The neutral is the device's reading (in g, the
// engine's acceleration axes) when the player chose "Set straight": leaning is measured
// from it, so a phone held upright, a tablet lying on a lap or a portrait-locked one held
// sideways all steer straight as they were held.
struct TiltCalibration {
  eng::Vec3 neutral{0, 0, -1};
  int sensitivity = 100;  // percent, 25..250
  int deadZone = 0;       // percent of full lock, 0..50
  // The steering (-1 left .. 1 right) a reading gives.
  float steer(const eng::Vec3& reading) const;
};

struct PlayerOptions {
  // Percent, 0..100.
  int musicVolume = 100;
  int machineVolume = 100;
  int interfaceVolume = 100;
  // Percent of the authored text size: 100, 125 or 150.
  int textSize = 100;
  bool leftHanded = false;
  bool vibration = true;
  bool colourVision = false;  // the markers' palette for red-green colour blindness
  TiltCalibration tilt;

  static PlayerOptions read(const eng::Settings& s);
  static TiltCalibration readTilt(const eng::Settings& s);
  // Writes the options that differ from `was` (what was read or last stored).
  void store(eng::Settings& s, const PlayerOptions& was) const;
  // Volumes and text size go to the engine (the audio output and the UI read them there).
  void applyToEngine(eng::Engine& e) const;
  float textScale() const { return static_cast<float>(textSize) / 100.0f; }
  // The next text size after this one, round from 150 back to 100.
  static int nextTextSize(int size);
};

// A buzz on devices that have one, unless the player switched vibration off.
void pulse(eng::Engine& e, int milliseconds);
inline constexpr int kPickPulseMs = 30;       // a pick or a tip
inline constexpr int kLevelEndPulseMs = 120;  // a win or a loss

inline constexpr std::string_view kMusicVolumeKey = "MusicVolume";
inline constexpr std::string_view kMachineVolumeKey = "MachineVolume";
inline constexpr std::string_view kInterfaceVolumeKey = "InterfaceVolume";
inline constexpr std::string_view kTextSizeKey = "TextSize";
inline constexpr std::string_view kLeftHandedKey = "LeftHanded";
inline constexpr std::string_view kVibrationKey = "Vibration";
inline constexpr std::string_view kColourVisionKey = "ColourVision";
inline constexpr std::string_view kTiltSensitivityKey = "TiltSensitivity";
inline constexpr std::string_view kTiltDeadZoneKey = "TiltDeadZone";
// The neutral in thousandths of g, one key an axis.
inline constexpr std::string_view kTiltNeutralKeys[3] = {"TiltNeutralX", "TiltNeutralY", "TiltNeutralZ"};

}  // namespace game
