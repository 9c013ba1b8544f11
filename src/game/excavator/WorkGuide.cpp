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
  const float ceiling = z.top - kOverlap, floor = std::max(0.1f, z.bottom + 0.1f);
  const char* what = z.target.c_str();
  const float d = std::max(0.5f, std::hypot(tx, tz));
  // The swing is right while the bucket lies this close to the line from the machine to the
  // target, whatever the boom: how far along that line the bucket lands is the stop's
  // business, which the mark has judged, and a high boom's reach changes as it comes down.
  // Judged with the bucket half turned, so the advice does not flicker while it turns; a
  // little inside the swing range that really scoops (level 1 from its mark: -14 to 4, the
  // advice -12 to 4), so "swing" never goes quiet early.
  const reach::Point set = reach::bucketCentre(g, swing, boom, z.scoop ? g.scoopBelow * 0.5f : (g.tipAbove + g.bucketMax) * 0.5f);
  const float lateral = std::fabs(set.x * tz - set.z * tx) / d;
  const float low = reach::bucketCentre(g, swing, boom, bucket).y - g.bucketHalfHeight;
  if (lateral > std::max(0.3f, z.radius * 0.9f) || set.x * tx + set.z * tz <= 0) {
    float want = 0;
    reach::swingFor(g, std::atan2(tx, tz) * kDeg, want);
    std::snprintf(out, size, swing > want ? "swing left to %s" : "swing right to %s", what);
  } else if (z.scoop) {
    // Boom first: a bucket turned past the mark above the pile scoops the air.
    if (low > ceiling)
      std::snprintf(out, size, "lower the boom into %s", what);
    else if (bucket >= g.scoopBelow)
      std::snprintf(out, size, "turn the bucket left past the scoop mark");
    else
      out[0] = 0;
  } else if (low < floor) {
    std::snprintf(out, size, "raise the boom over %s", what);
  } else if (low > ceiling) {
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
      // The driving buttons and keys work with the panel open.
      phrase(g, zone->target, text_, sizeof text_);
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
