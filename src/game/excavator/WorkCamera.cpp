#include "game/excavator/WorkCamera.h"

#include <algorithm>
#include <cmath>

#include "game/core/GameManager.h"
#include "game/excavator/WorkGuide.h"
#include "game/level/LevelManager.h"
#include "platform/physics_world.h"

namespace game {

void WorkCamera::start() {
  camera_ = gameObject().getComponent<eng::Camera>();
  director_ = engine().find("GameManager");
  lastSwitch_ = switches();
  if (eng::Camera* c = camera_.get()) c->setEnabled(false);
}

bool WorkCamera::zoneTarget(eng::Vec3& at) {
  eng::GameObject* d = director_.get();
  auto* lm = d ? d->getComponent<LevelManager>() : nullptr;
  if (!lm || lm->current() < 1 || lm->current() > static_cast<int>(lm->Levels.size())) return false;
  const auto& dests = lm->Levels[static_cast<size_t>(lm->current() - 1)].LevelDestinations;
  if (lm->DestinationCount < 0 || lm->DestinationCount >= static_cast<int>(dests.size())) return false;
  eng::GameObject* dest = dests[static_cast<size_t>(lm->DestinationCount)].get();
  eng::GameObject* zone = dest && dest->activeInHierarchy() ? dest->findChild("Zone") : nullptr;
  if (!zone || !zone->getComponent<ReachZone>()) return false;
  at = zone->position();
  return true;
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
  if (!open) {
    engaged_ = dismissed_ = false;
    lastSwitch_ = n;
    if (cam->enabled()) cam->setEnabled(false);
    return;
  }
  // The camera button: the player's view wins, but the driving view's turn in the cycle is
  // this one's, as the driving view would put the arm under the panel.
  if (n != lastSwitch_) dismissed_ = n != kDrivingView;
  lastSwitch_ = n;
  if (dismissed_) {
    engaged_ = false;
    if (cam->enabled()) cam->setEnabled(false);
    return;
  }
  const bool joining = !engaged_;
  engaged_ = true;
  if (!cam->enabled()) cam->setEnabled(true);

  eng::GameObject& me = gameObject();
  const eng::Vec3 centre = frame->position();
  eng::Vec3 fwd = frame->forward();
  fwd.y = 0;
  fwd = glm::dot(fwd, fwd) > 1e-6f ? glm::normalize(fwd) : eng::Vec3(0, 0, 1);
  // The work: the zone's target when there is one (the pile, the drop area, the truck's bed),
  // else the spot ahead of the swing. The view looks between it and the bucket from behind
  // both, so the two stay on screen however far apart the swing has them.
  eng::Vec3 work = centre + fwd * reach;
  zoneTarget(work);
  const eng::GameObject* b = bucket.get();
  const eng::Vec3 tool = b ? b->position() : work;
  eng::Vec3 along = fwd;
  for (const eng::Vec3& p : {work, tool}) {
    eng::Vec3 d = p - centre;
    d.y = 0;
    if (glm::dot(d, d) > 1.0f) along += glm::normalize(d);
  }
  along = glm::dot(along, along) > 1e-6f ? glm::normalize(along) : fwd;
  const eng::Vec3 right(along.z, 0, -along.x);
  eng::Vec3 apart = work - tool;
  apart.y = 0;
  // Farther back as they spread, so both fit.
  const float pull = 0.6f * glm::length(apart);
  const eng::Vec3 want = centre - along * (back + pull) + right * side + eng::Vec3(0, height + 0.4f * pull, 0);
  eng::Vec3 pos = want;
  if (!joining) pos = me.position() + (want - me.position()) * (1.0f - std::exp(-smoothing * engine().time.deltaTime()));
  // Never under the ground, never inside a vehicle.
  eng::Vec3 hit;
  if (auto* w = eng::PhysicsWorld::of(engine()); w && w->raycast(pos + eng::Vec3(0, 50, 0), pos - eng::Vec3(0, 50, 0), hit, true))
    pos.y = std::max(pos.y, hit.y + groundClearance);
  pos = eng::CameraKeepOut::clear(engine(), pos);
  me.setPosition(pos);
  const eng::Vec3 target = (tool + work) * 0.5f - eng::Vec3(0, aimBelow, 0);
  eng::Vec3 look = target - pos;
  // Turned a little right of the work, so it shows left of the arm panel in the lower right.
  look = glm::angleAxis(glm::radians(aimAside), eng::Vec3(0, 1, 0)) * look;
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
      .field("aimAside", &WorkCamera::aimAside)
      .field("smoothing", &WorkCamera::smoothing)
      .field("groundClearance", &WorkCamera::groundClearance);
}
EXC_COMPONENT(WorkCamera)

}  // namespace game
