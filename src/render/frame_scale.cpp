/*
 * Turns frame timings into a drawing scale: recent late frames lower it, a long run of on-time
 * frames with idle time raises it, and each change restarts both counts.
 */
#include "render/frame_scale.h"

#include <algorithm>
#include <bit>

namespace render {

FrameScale::FrameScale(Limits limits) { setLimits(limits); }

void FrameScale::setLimits(Limits limits) {
  limits.ceiling = std::clamp(limits.ceiling, 0.05f, 1.0f);
  // Needs the ceiling clamped first, as std::clamp requires its lower bound not to exceed its
  // upper.
  limits.floor = std::clamp(limits.floor, 0.05f, limits.ceiling);
  limits_ = limits;
  scale_ = std::clamp(scale_, limits_.floor, limits_.ceiling);
}

float FrameScale::frame(double intervalMs, double workMs, double budgetMs) {
  // The negated comparisons also reject NaN; a rejected frame leaves every counter as it was.
  if (!(budgetMs > 0) || !(intervalMs >= 0) || intervalMs > kStallMs) return scale_;
  const bool late = intervalMs > budgetMs * kLate;
  lateBits_ = ((lateBits_ << 1) | (late ? 1u : 0u)) & ((1u << kWindow) - 1);
  if (sinceRise_ >= 0 && ++sinceRise_ > quiet_) {
    // The last rise held: the next one may come sooner again.
    sinceRise_ = -1;
    quiet_ = std::max(kQuiet, quiet_ / 2);
  }
  onTime_ = late || workMs > budgetMs * kIdleShare ? 0 : onTime_ + 1;
  if (settle_ > 0) {
    --settle_;
    return scale_;
  }
  if (std::popcount(lateBits_) >= kLateToDrop && scale_ > limits_.floor) {
    scale_ = std::max(limits_.floor, scale_ * kDrop);
    // Dropping while the last rise is still on trial doubles the wait, say from 45 frames to 90.
    if (sinceRise_ >= 0) quiet_ = std::min(kMaxQuiet, quiet_ * 2), sinceRise_ = -1;
    lateBits_ = 0, onTime_ = 0, settle_ = kSettle;
  } else if (onTime_ >= quiet_ && scale_ < limits_.ceiling) {
    scale_ = std::min(limits_.ceiling, scale_ * kRise);
    sinceRise_ = 0;
    lateBits_ = 0, onTime_ = 0, settle_ = kSettle;
  }
  return scale_;
}

}  // namespace render
