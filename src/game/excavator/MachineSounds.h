#pragma once
// The working sounds of every vehicle on the site, one component for the scene: an
// engine loop whose pitch and volume follow throttle and speed on each vehicle, and on
// the tracked excavator the clatter of its tracks and the whine of its hydraulics while
// the arm moves. It gives each vehicle its own looping sources (children, so they sound
// from the vehicle and fall silent with it) and sets their volume and pitch every frame.
#include <vector>

#include "platform/engine.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace game {

class MachineSounds : public eng::Component {
 public:
  void update() override;
  static void describe(eng::TypeBuilder<MachineSounds>& b);

 private:
  struct Machine {
    eng::Ref<eng::VehicleController> vehicle;
    eng::Ref<eng::AudioSource> engine, tracks, hydraulic;
    float rpm = 0;      // 0 idle .. 1 flat out, eased
    float whine = 0;    // 0 still .. 1 the arm at full pace, eased
    float clatter = 0;  // eased track speed, m/s
    float yaw = 0;
    eng::Quat turnedTo{1, 0, 0, 0};  // the world rotation `yaw` was worked out from
    bool moved = false;
  };
  Machine* machineFor(eng::VehicleController& v);
  void sound(Machine& m, float dt);
  std::vector<Machine> machines_;
  std::vector<eng::VehicleController*> scratch_;
  eng::Ref<eng::Slider> sliderRefs_[3];
  eng::Ref<eng::DriveInput> input_;
  float sliders_[3] = {};
  bool haveSliders_ = false;
  float armPace_ = 0;  // slider travel per second, in full travels
};

}  // namespace game
