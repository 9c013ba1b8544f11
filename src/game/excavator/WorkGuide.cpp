#include "game/excavator/WorkGuide.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"
#include "game/level/LevelManager.h"

namespace game {

void ReachZone::describe(eng::TypeBuilder<ReachZone>& b) {
  b.field("nearest", &ReachZone::nearest)
      .field("farthest", &ReachZone::farthest)
      .field("target", &ReachZone::target)
      .field("radius", &ReachZone::radius)
      .field("bottom", &ReachZone::bottom)
      .field("top", &ReachZone::top)
      .field("scoop", &ReachZone::scoop);
}
EXC_COMPONENT(ReachZone)

void WorkGuide::phrase(const reach::Guidance& g, const std::string& target, char* out, size_t size) {
  switch (g.kind) {
    case reach::Guidance::Forward: std::snprintf(out, size, "%d m forward", g.metres); break;
    case reach::Guidance::Back: std::snprintf(out, size, "%d m back", g.metres); break;
    case reach::Guidance::TurnLeft: std::snprintf(out, size, "turn left to face %s", target.c_str()); break;
    case reach::Guidance::TurnRight: std::snprintf(out, size, "turn right to face %s", target.c_str()); break;
    case reach::Guidance::There: std::snprintf(out, size, "%s", ""); break;
  }
}

void WorkGuide::armAdvice(const reach::ArmGeometry& g, const ReachZone& z, float tx, float tz, float swing, float boom,
                          float bucket, char* out, size_t size) {
  constexpr float kOverlap = 0.35f;  // as the zones were laid out
  constexpr float kDeg = 57.2957795f;
  float want = 0;
  reach::swingFor(g, std::atan2(tx, tz) * kDeg, want);
  // The bucket works the target while its centre is within this of the target's centre.
  const float within = z.radius + g.bucketHalfReach - kOverlap;
  const reach::Point p = reach::bucketCentre(g, swing, boom, bucket);
  const float low = p.y - g.bucketHalfHeight;
  const char* what = z.target.c_str();
  // Whether the swing is right, judged with the bucket as it will scoop or tip (turning the
  // bucket moves its centre a little, and the advice must not flicker while it turns): the
  // bucket may lie off the line to the target by what its distance leaves of `within`.
  const reach::Point set = reach::bucketCentre(g, 0, boom, z.scoop ? g.scoopBelow - 5 : g.tipAbove + 5);
  const float d = std::hypot(tx, tz);
  const float radial = std::hypot(set.x, set.z) - d;
  const float aside = std::max(0.3f, std::sqrt(std::max(0.0f, within * within - radial * radial)));
  const float slack = std::asin(std::min(1.0f, aside / std::max(d, 1.0f))) * kDeg;
  if (swing - want > slack) {
    std::snprintf(out, size, "swing left to %s", what);
  } else if (want - swing > slack) {
    std::snprintf(out, size, "swing right to %s", what);
  } else if (z.scoop) {
    if (bucket >= g.scoopBelow)
      std::snprintf(out, size, "turn the bucket left past the scoop mark");
    else if (low > z.top - kOverlap)
      std::snprintf(out, size, "lower the boom into %s", what);
    else
      out[0] = 0;
  } else if (low < std::max(0.1f, z.bottom + 0.1f)) {
    std::snprintf(out, size, "raise the boom over %s", what);
  } else if (low > z.top - kOverlap) {
    std::snprintf(out, size, "lower the boom over %s", what);
  } else if (bucket <= g.tipAbove) {
    std::snprintf(out, size, "turn the bucket right past the tip mark");
  } else {
    out[0] = 0;
  }
}

void WorkGuide::start() {
  eng::GameObject* b = engine().find("Exacavator", button_);
  auto* button = b ? b->getComponent<eng::Button>() : nullptr;
  refused_ = button ? button->refusedPresses() : 0;
  hide();
}

// The dig zone of the destination the level director has active, if it is one.
ReachZone* WorkGuide::activeZone() {
  eng::GameObject* d = engine().find("GameManager", director_);
  auto* lm = d ? d->getComponent<LevelManager>() : nullptr;
  if (!lm || lm->current() < 1 || lm->current() > static_cast<int>(lm->Levels.size())) return nullptr;
  const auto& dests = lm->Levels[static_cast<size_t>(lm->current() - 1)].LevelDestinations;
  if (lm->DestinationCount < 0 || lm->DestinationCount >= static_cast<int>(dests.size())) return nullptr;
  eng::GameObject* dest = dests[static_cast<size_t>(lm->DestinationCount)].get();
  eng::GameObject* zone = dest && dest->activeInHierarchy() ? dest->findChild("Zone") : nullptr;
  return zone ? zone->getComponent<ReachZone>() : nullptr;
}

void WorkGuide::show(const char* text) {
  if (eng::Text* t = label.get()) t->setText(text);
  if (eng::GameObject* b = box.get(); b && !b->activeSelf()) b->setActive(true);
}

void WorkGuide::hide() {
  if (eng::GameObject* b = box.get(); b && b->activeSelf()) b->setActive(false);
}

void WorkGuide::update() {
  eng::Engine& e = engine();
  GameManager& gm = GameManager::Instance();
  eng::GameObject* crane = e.find("Crane", crane_);
  ReachZone* zone = activeZone();
  eng::GameObject* b = e.find("Exacavator", button_);
  auto* button = b ? b->getComponent<eng::Button>() : nullptr;
  const int refused = button ? button->refusedPresses() : refused_;
  const bool pressedEarly = refused != refused_;
  refused_ = refused;
  // While the bucket's own hint speaks this label waits; a level that has ended says nothing.
  eng::GameObject* hint = e.findPath("BucketHint/Box", hint_);
  if (!crane || !zone || gm.lost() || e.time.timeScale() == 0 || (hint && hint->activeInHierarchy())) {
    refusedUntil_ = -1;
    return hide();
  }
  const eng::Vec3 at = crane->position(), to = zone->gameObject().position();
  const eng::Vec3 fwd = crane->forward();
  const float heading = std::atan2(fwd.x, fwd.z) * 57.2957795f;
  const reach::Band band{zone->nearest, zone->farthest};
  const reach::Guidance g = reach::guide(arm_, band, at.x, at.z, heading, to.x, to.z);
  if (gm.isEnableExacavatorControls) {
    refusedUntil_ = -1;
    if (g.kind != reach::Guidance::There) {
      char where[96];
      phrase(g, zone->target, where, sizeof where);
      std::snprintf(text_, sizeof text_, "Close the arm controls, then %s", where);
      return show(text_);
    }
    const eng::Vec3 local = glm::inverse(crane->rotation()) * (to - at);
    armAdvice(arm_, *zone, local.x, local.z, sliderValue(e, "SliderToolBase", swing_), sliderValue(e, "SliderToolMiddle", boom_),
              sliderValue(e, "SliderToolTop", bucket_), text_, sizeof text_);
    return text_[0] ? show(text_) : hide();
  }
  const float d = std::hypot(to.x - at.x, to.z - at.z);
  const double now = e.time.time();
  if (pressedEarly && !gm.isnotInRange) refusedUntil_ = now + showSeconds;
  char where[96];
  phrase(g, zone->target, where, sizeof where);
  if (refusedUntil_ >= now && !gm.isnotInRange) {
    if (d > zone->farthest + near || g.kind == reach::Guidance::There)
      std::snprintf(text_, sizeof text_, "The arm works only on the mark: drive to the glowing marker");
    else
      std::snprintf(text_, sizeof text_, "The arm works only on the mark: %s", where);
    return show(text_);
  }
  refusedUntil_ = -1;
  if (g.kind == reach::Guidance::There || d > zone->farthest + near) return hide();
  show(where);
}

void WorkGuide::describe(eng::TypeBuilder<WorkGuide>& b) {
  b.field("box", &WorkGuide::box)
      .field("label", &WorkGuide::label)
      .field("near", &WorkGuide::near)
      .field("showSeconds", &WorkGuide::showSeconds);
}
EXC_COMPONENT(WorkGuide)

}  // namespace game
