#pragma once
// A location service fed from a configured position: off (as if the user had
// switched it off) when none is configured; otherwise it reports Initializing
// for a short while after a start, then Running with that position.
#include <chrono>
#include <optional>
#include <utility>

#include "device/device.h"

namespace dev {

class ConfiguredLocation {
 public:
  static constexpr double kWarmUpSeconds = 1.5;
  // Headless runs stamp readings with unscaled time instead, so traces repeat.
  bool wallClock = true;

  void configure(std::optional<std::pair<double, double>> latLon) { position_ = latLon; }
  bool configured() const { return position_.has_value(); }

  bool enabledByUser() const { return configured(); }
  void start() {
    if (!configured() || status_ == LocationStatus::Running) return;
    status_ = LocationStatus::Initializing;
    startedAt_ = now_;
  }
  void stop() { status_ = LocationStatus::Stopped; }
  LocationStatus status() const { return status_; }
  LocationReading reading() const { return reading_; }

  // Unscaled time, once a frame.
  void tick(double unscaledTime) {
    now_ = unscaledTime;
    if (status_ == LocationStatus::Initializing && now_ - startedAt_ >= kWarmUpSeconds) {
      status_ = LocationStatus::Running;
      reading_.latitude = static_cast<float>(position_->first);
      reading_.longitude = static_cast<float>(position_->second);
      reading_.altitude = 0;
      reading_.horizontalAccuracy = 10;
      reading_.timestamp = wallClock ? std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count()
                                     : now_;
    }
  }

 private:
  std::optional<std::pair<double, double>> position_;
  LocationStatus status_ = LocationStatus::Stopped;
  LocationReading reading_;
  double now_ = 0, startedAt_ = 0;
};

}  // namespace dev
