#pragma once
#include "platform/packages.h"
#include "platform/render_model.h"

namespace game {

// The arm view: while the arm panel is open this camera (above the others by depth)
// looks past the boom at the bucket and what it works on, from behind and a little to
// the right of the house, and turns with the swing. Pressing the camera button hands
// the view to the side view or the view from above; it comes back in the driving view's
// turn of the cycle, and whenever the panel opens again.
class WorkCamera : public eng::Component {
 public:
  eng::ObjectRef swing;   // the upper structure's frame (turns with the swing slider)
  eng::ObjectRef bucket;
  float back = 9, height = 7, side = 3.6f;  // metres from the swing centre; negative side is left
  float aimBelow = 0.3f;  // look this far below the work, so it sits above the arm panel
  float aimAside = 12;    // degrees the view turns right of the work, so it sits left of the panel
  float reach = 5.8f;     // where the work lies ahead of the swing centre when no zone names it
  float smoothing = 5;    // 1/s
  float groundClearance = 0.8f;

  void start() override;
  void lateUpdate() override;
  bool engaged() const { return engaged_; }
  static constexpr int kDrivingView = 3;  // the director's camera count at the driving view
  static void describe(eng::TypeBuilder<WorkCamera>& b);

 private:
  int switches() const;
  // The target of the dig zone the level director has active, if any.
  bool zoneTarget(eng::Vec3& at);
  eng::Engine::FindCache zone_;
  eng::Ref<eng::Camera> camera_;
  eng::ObjectRef director_;
  bool engaged_ = false, dismissed_ = false;
  int lastSwitch_ = 0;
};

}  // namespace game
