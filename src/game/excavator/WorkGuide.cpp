#include "game/excavator/WorkGuide.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/core/GameManager.h"
#include "game/excavator/sceneLookups.h"
#include "game/core/SceneContract.h"
#include "game/level/LevelManager.h"
#include "platform/keymap.h"
#include "platform/packages.h"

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

namespace {
constexpr float kOverlap = 0.35f;  // as the zones were laid out
constexpr float kDeg = 57.2957795f;

float wrapDegrees(float a) { return std::remainder(a, 360.0f); }
}  // namespace

WorkGuide::Pose WorkGuide::armPose(const reach::ArmGeometry& g, const ReachZone& z, float tx, float tz, float boom) {
  Pose p;
  // Judged with the bucket half turned, so neither the advice nor the ticks move while it turns.
  p.bucket = z.scoop ? g.scoopBelow * 0.5f : (g.tipAbove + g.bucketMax) * 0.5f;
  // The bucket's own bearing off the swing (the boom rides right of the swing centre).
  const reach::Point ahead = reach::bucketCentre(g, 0, boom, p.bucket);
  p.swing = std::clamp(wrapDegrees(std::atan2(tx, tz) * kDeg - std::atan2(ahead.x, ahead.z) * kDeg), g.swingMin, g.swingMax);
  // The boom: the middle of the longest run of boom angles that put the bucket's underside
  // inside the target's height and the bucket into it at its distance; failing any, the
  // one that misses least.
  const float ceiling = z.top - kOverlap, floor = std::max(0.1f, z.bottom + 0.1f);
  const float d = std::hypot(tx, tz), spread = std::max(0.1f, z.radius + g.bucketHalfReach - kOverlap);
  constexpr float kStep = 0.25f;
  float bestMiss = 1e9f, runStart = 0, bestRun = -1;
  bool inRun = false;
  for (float b = g.boomMin; b <= g.boomMax + 1e-3f; b += kStep) {
    const reach::Point c = reach::bucketCentre(g, 0, b, p.bucket);
    const float low = c.y - g.bucketHalfHeight;
    const float miss = std::max(0.0f, low - ceiling) + std::max(0.0f, floor - low) +
                       std::max(0.0f, std::fabs(std::hypot(c.x, c.z) - d) - spread);
    if (miss == 0) {
      if (!inRun) inRun = true, runStart = b;
      if (b - runStart > bestRun) bestRun = b - runStart, p.boom = runStart + (b - runStart) * 0.5f, bestMiss = 0;
    } else {
      inRun = false;
      if (bestRun < 0 && miss < bestMiss) bestMiss = miss, p.boom = b;
    }
  }
  return p;
}

void WorkGuide::armAdvice(const reach::ArmGeometry& g, const ReachZone& z, float tx, float tz, float swing, float boom,
                          float bucket, char* out, size_t size) {
  const float ceiling = z.top - kOverlap, floor = std::max(0.1f, z.bottom + 0.1f);
  const char* what = z.target.c_str();
  const float d = std::max(0.5f, std::hypot(tx, tz));
  const Pose want = armPose(g, z, tx, tz, boom);
  // The swing is right while the bucket lies this close to the line from the machine to the
  // target, whatever the boom: how far along that line the bucket lands is the stop's
  // business, which the mark has judged, and a high boom's reach changes as it comes down.
  // A little inside the swing range that really scoops (level 1 from its mark: -14 to 4, the
  // advice -12 to 4), so "swing" never goes quiet early.
  const reach::Point set = reach::bucketCentre(g, swing, boom, want.bucket);
  const float lateral = std::fabs(set.x * tz - set.z * tx) / d;
  const float low = reach::bucketCentre(g, swing, boom, bucket).y - g.bucketHalfHeight;
  if (lateral > std::max(0.3f, z.radius * 0.9f) || set.x * tx + set.z * tz <= 0) {
    std::snprintf(out, size, swing > want.swing ? "swing left to %s" : "swing right to %s", what);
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

reach::Guidance WorkGuide::driveWay(float x, float z, float heading, float tx, float tz, float half, float nose) {
  using G = reach::Guidance;
  const float d = std::hypot(tx - x, tz - z);
  const float bearing = reach::bearingTo(x, z, heading, tx, tz);
  const float ahead = std::fabs(bearing);
  // On line while the nose's path passes well inside the square, not grazing a corner.
  const float onLine = std::max(6.0f, std::atan2(half * 0.6f, std::max(d, 0.1f)) * kDeg);
  const auto metres = [](float m) { return std::max(1, static_cast<int>(std::ceil(m))); };
  if (ahead <= onLine) return {G::Forward, metres(d - half - nose)};
  // Just past it, straight behind: backing up meets it; further off a turn is shorter.
  if (180 - ahead <= onLine && d - half - nose < 10) return {G::Back, metres(d - half - nose)};
  return {bearing < 0 ? G::TurnLeft : G::TurnRight, 0};
}

// The destination the level director has active, if any.
eng::GameObject* WorkGuide::activeDestination() {
  eng::GameObject* d = engine().find("GameManager", director_);
  auto* lm = d ? d->getComponent<LevelManager>() : nullptr;
  if (!lm || lm->current() < 1 || lm->current() > static_cast<int>(lm->Levels.size())) return nullptr;
  const auto& dests = lm->Levels[static_cast<size_t>(lm->current() - 1)].LevelDestinations;
  if (lm->DestinationCount < 0 || lm->DestinationCount >= static_cast<int>(dests.size())) return nullptr;
  eng::GameObject* dest = dests[static_cast<size_t>(lm->DestinationCount)].get();
  return dest && dest->activeInHierarchy() ? dest : nullptr;
}

// The dig zone of the destination the level director has active, if it is one.
ReachZone* WorkGuide::activeZone() {
  eng::GameObject* dest = activeDestination();
  eng::GameObject* zone = dest ? dest->findChild("Zone") : nullptr;
  return zone ? zone->getComponent<ReachZone>() : nullptr;
}

// With the excavator put away the driven vehicle is the truck, on its way to the delivery point.
void WorkGuide::guideTruck() {
  eng::Engine& e = engine();
  eng::GameObject* dest = activeDestination();
  auto* v = e.findObjectOfType<eng::VehicleController>();
  if (!dest || !v || dest->tag() != scene::tag::destination || GameManager::Instance().lost() || e.time.timeScale() == 0)
    return hide();
  const eng::GameObject& truck = v->gameObject();
  const auto* goal = dest->getComponent<eng::Collider>();
  const auto* body = truck.getComponent<eng::Collider>();
  const float half = goal ? std::max(goal->size.x, goal->size.z) * 0.5f : 4.0f;
  const float nose = body ? body->size.z * 0.5f + body->center.z : 3.0f;
  const eng::Vec3 at = truck.position(), to = dest->position(), fwd = truck.forward();
  const reach::Guidance g = driveWay(at.x, at.z, std::atan2(fwd.x, fwd.z) * kDeg, to.x, to.z, half, nose);
  phrase(g, delivery, text_, sizeof text_);
  show(text_);
}

void WorkGuide::show(const char* text) {
  if (eng::Text* t = label.get()) t->setText(text);
  if (eng::GameObject* b = box.get(); b && !b->activeSelf()) b->setActive(true);
}

void WorkGuide::hide() {
  if (eng::GameObject* b = box.get(); b && b->activeSelf()) b->setActive(false);
}

void WorkGuide::showAims(const Pose* p) {
  static const char* const kSliders[3] = {"SliderToolBase", "SliderToolMiddle", "SliderToolTop"};
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* s = engine().find(kSliders[i], aims_[i]);
    eng::GameObject* aim = s ? s->findChild("Aim") : nullptr;
    if (!aim) continue;
    auto* slider = s->getComponent<eng::Slider>();
    auto* rect = aim->getComponent<eng::RectTransform>();
    if (!p || !slider || !rect || slider->maxValue == slider->minValue) {
      if (aim->activeSelf()) aim->setActive(false);
      continue;
    }
    const float v = i == 0 ? p->swing : i == 1 ? p->boom : p->bucket;
    const float f = std::clamp((v - slider->minValue) / (slider->maxValue - slider->minValue), 0.0f, 1.0f);
    rect->anchorMin.x = rect->anchorMax.x = f;
    if (!aim->activeSelf()) aim->setActive(true);
  }
}

// Drive held for a second while the machine gets nowhere: it is up against something.
bool WorkGuide::blocked(bool& reversing) {
  eng::Engine& e = engine();
  auto* v = e.findObjectOfType<eng::VehicleController>();
  const double now = e.time.time();
  if (!v) return heldSince_ = -1, false;
  const eng::Vec3 at = v->gameObject().position(), f = v->gameObject().forward();
  const float heading = std::atan2(f.x, f.z) * kDeg;
  if (blockedUntil_ >= now && glm::length(at - blockedAt_) > 1.0f) blockedUntil_ = -1;
  if (v->throttle() < 0.3f) {
    heldSince_ = -1;
  } else if (heldSince_ < 0 || glm::length(at - heldAt_) > stuckMetres ||
             std::fabs(wrapDegrees(heading - heldHeading_)) > 10) {
    heldSince_ = now, heldAt_ = at, heldHeading_ = heading;
  } else if (now - heldSince_ >= stuckSeconds) {
    blockedUntil_ = now + showSeconds, blockedAt_ = at, blockedReversing_ = v->reversing();
  }
  reversing = blockedReversing_;
  return blockedUntil_ >= now;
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
  const Pose* aim = nullptr;
  Pose pose;
  struct Aims {
    WorkGuide& w;
    const Pose*& p;
    ~Aims() { w.showAims(p); }
  } aims{*this, aim};
  if (gm.lost() || e.time.timeScale() == 0) {
    refusedUntil_ = blockedUntil_ = heldSince_ = -1;
    return hide();
  }
  // While the bucket's own hint speaks this label waits.
  eng::GameObject* hint = e.findPath("BucketHint/Box", hint_);
  if (hint && hint->activeInHierarchy()) {
    refusedUntil_ = -1;
    return hide();
  }
  bool reversing = false;
  if (blocked(reversing)) {
    // The player's own key, in brackets a key hint can hide.
    std::string key = eng::withPlayerKeys(reversing ? "<key>W</key>" : "<key>S</key>");
    key = key.substr(5, key.size() - 11);
    std::snprintf(text_, sizeof text_, reversing ? "Blocked: drive forward<key> (%s)</key> and turn" : "Blocked: back up<key> (%s)</key> and turn",
                  key.c_str());
    return show(text_);
  }
  if (!crane) {
    refusedUntil_ = -1;
    return guideTruck();
  }
  if (!zone) {
    refusedUntil_ = -1;
    return hide();
  }
  const eng::Vec3 at = crane->position(), to = zone->gameObject().position();
  const eng::Vec3 fwd = crane->forward();
  const float heading = std::atan2(fwd.x, fwd.z) * kDeg;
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
    const float boom = sliderValue(e, "SliderToolMiddle", boom_);
    pose = armPose(arm_, *zone, local.x, local.z, boom);
    aim = &pose;
    armAdvice(arm_, *zone, local.x, local.z, sliderValue(e, "SliderToolBase", swing_), boom,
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
  if (g.kind == reach::Guidance::There) return hide();
  // Far off, only a target out of sight is worth a word: which way to turn to see its marker.
  // No distance, since the straight line may cross pits; the roads and the minimap lead there.
  if (d > zone->farthest + near &&
      std::fabs(reach::bearingTo(at.x, at.z, heading, to.x, to.z)) < farBearing)
    return hide();
  show(where);
}

void WorkGuide::describe(eng::TypeBuilder<WorkGuide>& b) {
  b.field("box", &WorkGuide::box)
      .field("label", &WorkGuide::label)
      .field("near", &WorkGuide::near)
      .field("farBearing", &WorkGuide::farBearing)
      .field("showSeconds", &WorkGuide::showSeconds)
      .field("stuckSeconds", &WorkGuide::stuckSeconds)
      .field("stuckMetres", &WorkGuide::stuckMetres)
      .field("delivery", &WorkGuide::delivery);
}
EXC_COMPONENT(WorkGuide)

}  // namespace game
