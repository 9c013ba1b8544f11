#pragma once
#include "platform/render_model.h"

namespace game {

class truckController;

// The dump truck's bed: a load tipped into it pours in and stays there while the truck
// drives; at its delivery point the bed tips, the load slides out and the bed comes
// back down. Only the look: the rules are the bucket's and the truck controller's.
class TruckLoad : public eng::Component {
 public:
  eng::ObjectRef sand, bricks;            // the loads shown in the bed
  eng::ObjectRef bed;                     // the bed's pivot at the tailgate
  eng::Ref<eng::ParticleSystem> pour;     // falling into the bed
  eng::Ref<eng::ParticleSystem> tailPour; // sliding out at the back
  float tipAngle = 50;                    // degrees the bed lifts
  float fillSeconds = 1.0f, tipSeconds = 1.8f, holdSeconds = 1.4f;

  enum class Bed { Down, Raising, Emptying, Lowering };
  void start() override;
  void update() override;
  bool showsLoad() const;
  Bed bedState() const { return state_; }
  static void describe(eng::TypeBuilder<TruckLoad>& b);

 private:
  void show(eng::GameObject* load, float amount);
  bool wasDropped_ = false, wasDelivered_ = false;
  eng::ObjectRef shown_;
  float fill_ = 0;   // 0..1 of the load in the bed
  double since_ = 0; // clock_ when the bed state began
  double clock_ = 0; // game time, and real time once a won level has stopped it
  Bed state_ = Bed::Down;
  eng::Vec3 sandScale_{1.0f}, bricksScale_{1.0f};
  float sandFoot_ = 0;
  eng::Ref<truckController> controller_;  // the first on this object, looked up once
};

}  // namespace game
