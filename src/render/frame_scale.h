#pragma once
// The world's drawing scale, following the frames: it drops while frames come late and
// rises again while they come early, between a floor and a ceiling. The UI is not
// scaled (the renderer stretches the world under it), so the HUD stays sharp and keeps
// its layout whatever the scale.
namespace render {

class FrameScale {
 public:
  struct Limits {
    float floor = 0.5f;    // of the frame's size
    float ceiling = 1.0f;
  };
  FrameScale() = default;
  explicit FrameScale(Limits limits);

  // One frame: the time since the previous one began, the time this one kept the
  // thread busy, and the frame's budget (the interval the frame rate asks for).
  // Returns the scale for the next frame.
  float frame(double intervalMs, double workMs, double budgetMs);
  float scale() const { return scale_; }
  // A new floor or ceiling (the canvas changed size); the scale stays inside them.
  void setLimits(Limits limits);

  // A frame this much over its budget missed its turn.
  static constexpr double kLate = 1.3;
  // Longer than this is a stall (a hidden page, a scene loading), not a trend.
  static constexpr double kStallMs = 250;
  // Frames to wait after a change before judging again, so the change is what is judged.
  static constexpr int kSettle = 8;
  // Of the last frames, this many late ones make the scale drop.
  static constexpr int kWindow = 8, kLateToDrop = 3;
  // On-time frames in a row, with the thread idle for part of each, before a rise; each
  // rise that ends in a drop soon after doubles the wait, up to kMaxQuiet.
  static constexpr int kQuiet = 45, kMaxQuiet = 720;
  static constexpr double kIdleShare = 0.6;
  static constexpr float kDrop = 0.85f, kRise = 1.08f;

 private:
  Limits limits_;
  float scale_ = 1.0f;
  unsigned lateBits_ = 0;  // the last kWindow frames, 1 = late
  int settle_ = 0, onTime_ = 0;
  int quiet_ = kQuiet;
  int sinceRise_ = -1;  // frames since the last rise; -1 when none is pending
};

}  // namespace render
