#pragma once
// Dynamic resolution for the world view. The software rasteriser's cost follows the
// pixel count, so when frames take longer than the frame-rate target allows, the world
// is drawn smaller (and stretched; the UI stays sharp); when there is room again it
// comes back. Decisions are made on whole windows of frames, with a gap between the
// thresholds, so the scale does not flicker.
#include <algorithm>

namespace render {

class SceneScale {
 public:
  static constexpr float kMin = 0.6f, kStep = 0.1f;
  static constexpr int kWindow = 30;  // frames per decision

  float scale() const { return scale_; }
  // `workSeconds`: the frame's time without the pacing sleep; `budget`: 1 / target rate.
  void frame(double workSeconds, double budget) {
    sum_ += workSeconds;
    if (++count_ < kWindow) return;
    const double avg = sum_ / count_;
    sum_ = 0, count_ = 0;
    if (avg > budget * 1.02) scale_ = std::max(kMin, scale_ - kStep);
    // Coming back costs about (scale + step)^2 / scale^2 more: only with clear room.
    else if (avg < budget * 0.6 && scale_ < 1.0f) scale_ = std::min(1.0f, scale_ + kStep);
  }

 private:
  float scale_ = 1.0f;
  double sum_ = 0;
  int count_ = 0;
};

}  // namespace render
