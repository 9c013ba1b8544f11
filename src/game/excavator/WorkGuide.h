#pragma once
// Says how far and which way to go while the excavator is near its work but not yet where
// the arm reaches it ("2 m forward", "turn left to face the pile"), and while the truck is
// driven, the way to its delivery point, on a label of its own: the prompt bar keeps the
// level's own texts. A press of the arm button (or E) before the mark shows why it did nothing,
// and drive held against something says so. With the arm panel open it gives the arm's next
// move, and the sliders' aim ticks show the pose it leads to.
#include <string>

#include "game/excavator/ArmReach.h"
#include "platform/engine.h"
#include "platform/ui.h"

namespace game {

// On a dig zone: the reach band it was laid out from (distances from the swing centre to
// the target's centre at the zone's own position), the target as round (its radius, and the
// heights of its collider or trigger), whether the bucket scoops it or tips into it, and how
// the guidance names it.
class ReachZone : public eng::Component {
 public:
  float nearest = 0, farthest = 0;
  std::string target = "the target";
  float radius = 1, bottom = 0, top = 1;
  bool scoop = true;
  static void describe(eng::TypeBuilder<ReachZone>& b);
};

class WorkGuide : public eng::Component {
 public:
  eng::ObjectRef box;       // shown while there is something to say (authored inactive)
  eng::Ref<eng::Text> label;
  float near = 10;          // metres beyond the band's far edge where guiding starts
  float farBearing = 50;    // degrees off the nose beyond which a far target is out of view
  float showSeconds = 2.5f; // game time a refused press's reason stays
  float stuckSeconds = 1;   // drive held this long without getting stuckMetres on is blocked
  float stuckMetres = 0.3f;
  std::string delivery = "the delivery point";  // how the truck's guidance names its goal

  void start() override;
  void update() override;
  static void describe(eng::TypeBuilder<WorkGuide>& b);

  // What the label says for a guidance to a target named `target`, into `out`.
  static void phrase(const reach::Guidance& g, const std::string& target, char* out, size_t size);

  // The way for a vehicle without an arm, its nose `nose` metres ahead of its centre at (x, z),
  // to touch a square of half side `half` centred at (tx, tz): whole metres the nose still has
  // to go, or the turn that brings the square onto its line.
  static reach::Guidance driveWay(float x, float z, float heading, float tx, float tz, float half, float nose);

  // With the arm panel open: the next move of the sliders that brings the bucket to work the
  // zone's target, seen from the body frame (target at tx, tz), into `out`; empty once the
  // bucket is there and set to scoop or tip.
  static void armAdvice(const reach::ArmGeometry& g, const ReachZone& z, float tx, float tz, float swing, float boom,
                        float bucket, char* out, size_t size);

  // Where that advice leads, shown as the sliders' aim ticks: the swing that puts the bucket
  // on the line to the target (for the boom as it stands, as the advice judges it), a boom
  // that puts the bucket into the target at its distance, and the bucket past the scoop or
  // tip mark.
  struct Pose {
    float swing = 0, boom = 0, bucket = 0;
  };
  static Pose armPose(const reach::ArmGeometry& g, const ReachZone& z, float tx, float tz, float boom);

 private:
  eng::GameObject* activeDestination();
  ReachZone* activeZone();
  void guideTruck();
  void show(const char* text);
  void hide();
  void showAims(const Pose* p);
  bool blocked(bool& reversing);

  eng::Engine::FindCache crane_, director_, button_, hint_, swing_, boom_, bucket_;
  eng::Engine::FindCache aims_[3];
  reach::ArmGeometry arm_;
  int refused_ = 0;
  double refusedUntil_ = -1;
  char text_[160] = {};
  double heldSince_ = -1, blockedUntil_ = -1;
  eng::Vec3 heldAt_{0.0f}, blockedAt_{0.0f};
  float heldHeading_ = 0;
  bool blockedReversing_ = false;
};

}  // namespace game
