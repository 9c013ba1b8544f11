/*
 * Keeps a text label showing a smoothed frame rate, coloured by how it compares with a target,
 * behind two optional blocks of device and display text. The blocks are gathered at start and
 * again whenever the key brings the label back, while the rate is recomputed on each visible
 * frame.
 */
#include "game/tools/EasyFramerateCounter.h"

#include <charconv>
#include <cmath>

namespace game {

void EasyFramerateCounter::start() { buildSpecs(); }

void EasyFramerateCounter::buildSpecs() {
  const dev::SystemInfo info = engine().services.systemInfo();
  pcSpecs = "CPU: " + info.processorType + " " + std::to_string(info.processorCount) + " cores \n" +
            "RAM: " + std::to_string(info.systemMemoryMB) + " MB\n" + "GPU: " + info.graphicsDeviceName +
            " VRAM :" + std::to_string(info.graphicsMemoryMB);
  qualityLevels = info.qualityLevels;
  // An index outside the list yields an empty quality name instead of an out-of-range read.
  const bool known = info.qualityLevel >= 0 && info.qualityLevel < static_cast<int>(qualityLevels.size());
  qualitySettings = "Quality Settings: " + (known ? qualityLevels[info.qualityLevel] : std::string()) + "\n" +
                    "Display: " + std::to_string(info.screenWidth) + " x " + std::to_string(info.screenHeight) +
                    " @ " + std::to_string(info.refreshRate) + "Hz";
  // The 64 spare characters cover separators, colour tags and rate, 38 at the longest, so
  // rebuilding the label need not reallocate.
  label_.reserve(pcSpecs.size() + qualitySettings.size() + 64);
}

void EasyFramerateCounter::update() {
  if (keyCode != eng::Key::None && engine().input.getKeyUp(keyCode)) {
    if (visible) {
      visible = false;
      // Cleared once here, because frameStep does not run while hidden.
      if (FramerateCounterText) FramerateCounterText->setText("");
    } else {
      visible = true;
      buildSpecs();
    }
  }
  if (visible) frameStep();
}

void EasyFramerateCounter::frameStep() {
  // Moves a tenth of the way towards the newest frame time. From 0 with steady 0.02 s frames it
  // becomes 0.002, then 0.0038, so the label reads about 500, then 263, before settling near 50.
  deltaTime += (engine().time.deltaTime() - deltaTime) * 0.1f;
  const float r = 1.0f / deltaTime;  // +inf once deltaTime reaches 0
  // Compared as a float first, since converting infinity to int is undefined.
  rate_ = r < static_cast<float>(kMaxShownRate) ? static_cast<int>(r) : kMaxShownRate;

  label_.clear();
  if (PcSpecs) label_ += pcSpecs;
  if (QualitySpecs) {
    label_ += "\n\n";
    label_ += qualitySettings;
    label_ += "\n\n";
  }
  label_ += "FPS: ";
  const float shown = static_cast<float>(rate_);
  // The rate is already truncated, so 29.9 counts as 29 and is red against a target of 30.
  label_ += targetFrameRate > shown ? "<color=#ff0000ff>" : targetFrameRate == shown ? "<color=#ffff00ff>" : "<color=#00ff00ff>";
  char buf[16];
  label_.append(buf, std::to_chars(buf, buf + sizeof buf, rate_).ptr);
  label_ += "</color>";
  if (FramerateCounterText) FramerateCounterText->setText(label_);
}

void EasyFramerateCounter::describe(eng::TypeBuilder<EasyFramerateCounter>& b) {
  b.field("PcSpecs", &EasyFramerateCounter::PcSpecs)
      .field("QualitySpecs", &EasyFramerateCounter::QualitySpecs)
      .field("visible", &EasyFramerateCounter::visible)
      .field("targetFrameRate", &EasyFramerateCounter::targetFrameRate)
      .field("keyCode", &EasyFramerateCounter::keyCode)
      .field("FramerateCounterText", &EasyFramerateCounter::FramerateCounterText);
}

EXC_COMPONENT(EasyFramerateCounter)

}  // namespace game
