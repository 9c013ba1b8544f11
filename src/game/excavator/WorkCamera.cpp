/*
 * Takes over the view while the arm panel is open and gives it up when the panel closes or the
 * player switches cameras. Each lateUpdate() first settles which of these holds, using engaged_,
 * dismissed_ and the last seen switch count, and only then places and aims the camera. A dismissal
 * lasts until a frame finds the panel closed.
 */
#include "game/excavator/WorkCamera.h"

#include <algorithm>
#include <cmath>

#include "game/core/GameManager.h"
#include "game/level/LevelManager.h"
#include "platform/physics_world.h"

namespace game {

void WorkCamera::start() {
  camera_ = gameObject().getComponent<eng::Camera>();
  director_ = engine().find("GameManager");
  lastSwitch_ = switches();
  if (eng::Camera* c = camera_.get()) c->setEnabled(false);
}

// Reads as 0 when the director or its LevelManager is missing.
int WorkCamera::switches() const {
  eng::GameObject* d = director_.get();
  auto* lm = d ? d->getComponent<LevelManager>() : nullptr;
  return lm ? lm->switchCount : 0;
}

void WorkCamera::lateUpdate() {
  eng::Camera* cam = camera_.get();
  eng::GameObject* frame = swing.get();
  if (!cam) return;
  const bool open = GameManager::Instance().isEnableExacavatorControls && frame && frame->activeInHierarchy();
  const int n = switches();
  // Keeping lastSwitch_ current while closed means a camera change made then does not dismiss the
  // view at the next opening.
  if (!open) {
    engaged_ = dismissed_ = false;
    lastSwitch_ = n;
    if (cam->enabled()) cam->setEnabled(false);
    return;
  }
  if (n != lastSwitch_) dismissed_ = true;  // the camera button: the player's view wins
  lastSwitch_ = n;
  if (dismissed_) {
    engaged_ = false;
    if (cam->enabled()) cam->setEnabled(false);
    return;
  }
  // On the first engaged frame the camera jumps to its place; easing from wherever it was last
  // left would sweep it across the scene.
  const bool joining = !engaged_;
  engaged_ = true;
  if (!cam->enabled()) cam->setEnabled(true);

  eng::GameObject& me = gameObject();
  const eng::Vec3 centre = frame->position();
  eng::Vec3 fwd = frame->forward();
  // Only the heading counts, so a tilted frame does not tilt the offsets. Facing (0,0,1), right is
  // (1,0,0) and the default offset from the centre is (3.6, 7, -9).
  fwd.y = 0;
  fwd = glm::dot(fwd, fwd) > 1e-6f ? glm::normalize(fwd) : eng::Vec3(0, 0, 1);
  const eng::Vec3 right(fwd.z, 0, -fwd.x);
  const eng::Vec3 want = centre - fwd * back + right * side + eng::Vec3(0, height, 0);
  eng::Vec3 pos = want;
  // Exponential easing keeps the pace independent of frame rate: at smoothing 5 a 1/60 s frame
  // closes about 8% of the gap.
  if (!joining) pos = me.position() + (want - me.position()) * (1.0f - std::exp(-smoothing * engine().time.deltaTime()));
  // Never under the ground, never inside a vehicle.
  eng::Vec3 hit;
  // The ray runs from 50 above to 50 below the camera, and a hit can only raise it, never lower
  // it.
  if (auto* w = eng::PhysicsWorld::of(engine()); w && w->raycast(pos + eng::Vec3(0, 50, 0), pos - eng::Vec3(0, 50, 0), hit, true))
    pos.y = std::max(pos.y, hit.y + groundClearance);
  pos = eng::CameraKeepOut::clear(engine(), pos);
  me.setPosition(pos);
  // Between the bucket and the spot it works: both stay in view as the arm moves.
  const eng::Vec3 work = centre + fwd * reach;
  const eng::GameObject* b = bucket.get();
  const eng::Vec3 target = (b ? (b->position() + work) * 0.5f : work) - eng::Vec3(0, aimBelow, 0);
  const eng::Vec3 look = target - pos;
  // A near-zero direction cannot be normalised, so the last rotation is kept.
  if (glm::dot(look, look) > 1e-6f) me.setRotation(glm::quatLookAtLH(glm::normalize(look), eng::Vec3(0, 1, 0)));
}

void WorkCamera::describe(eng::TypeBuilder<WorkCamera>& b) {
  b.field("swing", &WorkCamera::swing)
      .field("bucket", &WorkCamera::bucket)
      .field("back", &WorkCamera::back)
      .field("height", &WorkCamera::height)
      .field("side", &WorkCamera::side)
      .field("reach", &WorkCamera::reach)
      .field("aimBelow", &WorkCamera::aimBelow)
      .field("smoothing", &WorkCamera::smoothing)
      .field("groundClearance", &WorkCamera::groundClearance);
}
EXC_COMPONENT(WorkCamera)

}  // namespace game
