#pragma once
// Developer overlay: the smoothed frame rate, coloured against a target, after
// an optional block of device specifications and of quality/display settings.
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/ui.h"

namespace game {

class EasyFramerateCounter : public eng::Component {
 public:
  // The shown rate never exceeds this. With game time frozen (time scale 0) the
  // scaled frame time is 0, the smoothed time decays to 0 and 1 / time grows
  // without bound (to infinity once it underflows); the label then reads 9999.
  static constexpr int kMaxShownRate = 9999;

  bool PcSpecs = true;
  bool QualitySpecs = true;
  bool visible = true;
  float targetFrameRate = 30;
  eng::Key keyCode = eng::Key::None;
  eng::Ref<eng::Text> FramerateCounterText;

  void start() override;
  void update() override;

  // For tests: the rate the last frame step showed.
  int shownRate() const { return rate_; }

  static void describe(eng::TypeBuilder<EasyFramerateCounter>& b);

 private:
  void buildSpecs();
  void frameStep();

  float deltaTime = 0;
  std::string pcSpecs;
  std::string qualitySettings;
  std::vector<std::string> qualityLevels;
  std::string label_;  // reused every frame
  int rate_ = 0;
};

}  // namespace game
