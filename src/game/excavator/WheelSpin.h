#pragma once
#include "platform/packages.h"

namespace game {

// Turns a wheel with its vehicle's speed and, on a steered axle, yaws the wheel's
// parent (its pivot) with the steering of the driver.
class WheelSpin : public eng::Component {
 public:
  float radius = 0.5f;   // metres
  bool steers = false;
  float maxSteer = 30;   // degrees at full lock

  void start() override;
  void update() override;
  static void describe(eng::TypeBuilder<WheelSpin>& b);

 private:
  eng::Ref<eng::VehicleController> vehicle_;
  eng::Ref<eng::DriveInput> input_;
  float angle_ = 0, steer_ = 0;
};

}  // namespace game
