/*
 * Plays levels through the on-screen buttons and sliders, and plugs that player into headless
 * runs, window runs and scripts. Autoplayer::beforeFrame is a state machine that loads a level,
 * lets a LevelPlayer tick once per frame, records the outcome and moves on. LevelPlayer::tick
 * either drives to the current destination through an Autopilot or, while the excavator controls
 * are enabled, works the arm towards angles found by planArm. beforeFrame has to run before each
 * Session::step, since both the loading delay and the stuck limit count frames. The static
 * initializer at the end registers the run hooks and the script actions.
 */
#include "app/autoplay.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/run.h"
#include "app/script.h"
#include "app/session.h"
#include "game/core/GameManager.h"
#include "game/excavator/dropPlayer.h"
#include "game/level/LevelManager.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace app {

using eng::GameObject;
using eng::Vec3;

namespace {

// Used both to request the scene and to check, two frames later, that it really became the active
// one.
constexpr int kGameplayScene = 2;

GameObject* driveButton(eng::Engine& e, const char* name) {
  GameObject* canvas = e.find("DriveCanvas");
  return canvas ? canvas->findChild(name) : nullptr;
}

// A missing canvas, or one without a Canvas component, counts as hidden, so no new press is made.
bool driveCanvasShown(eng::Engine& e) {
  GameObject* canvas = e.find("DriveCanvas");
  auto* c = canvas ? canvas->getComponent<eng::Canvas>() : nullptr;
  return c && c->enabled();
}

eng::VehicleController* drivenVehicle(eng::Engine& e) { return e.findObjectOfType<eng::VehicleController>(); }

// Takes the vector by value, so dropping the height here leaves the caller's vector alone.
float flatLength(Vec3 v) {
  v.y = 0;
  return glm::length(v);
}

// beforeFrame looks for the same three names to end a level, so a new end dialog has to be added
// in both places.
bool dialogShown(eng::Engine& e) {
  return e.find("LevelComplete") || e.find("FinalComplete") || e.find("LevelFailed");
}

}  // namespace

// ---- driving --------------------------------------------------------------------------------

void Autopilot::hold(const char* button, bool on) {
  for (Held& h : held_) {
    if (h.name != button || h.on == on) continue;
    GameObject* b = driveButton(e_, button);
    if (!b) return;
    if (on) {
      // A finger cannot press a hidden button.
      if (!driveCanvasShown(e_) || !e_.ui->press(*b)) return;
    } else {
      // Letting go does not ask whether the canvas is enabled, so a button held when the canvas
      // gets disabled can still be released.
      e_.ui->release(*b);
    }
    // Reached only after the press or release went through. A refused press leaves the entry off,
    // and the next frame's call tries again.
    h.on = on;
  }
}

void Autopilot::releaseAll() {
  for (Held& h : held_) hold(h.name, false);
}

// Steers by distance and bearing on the ground plane, recomputed every call, so the target may
// move between frames. Without a vehicle it lets go of the buttons and reports not arrived.
bool Autopilot::driveTo(const Vec3& target, float radius) {
  eng::VehicleController* v = drivenVehicle(e_);
  if (!v) {
    releaseAll();
    return false;
  }
  GameObject& o = v->gameObject();
  auto* rb = o.getComponent<eng::Rigidbody>();
  // Height is dropped so that a marker above or below the vehicle's origin does not add to the
  // distance.
  Vec3 to = target - o.position();
  to.y = 0;
  const float dist = glm::length(to);
  // Turns the offset into the vehicle's own frame, where z is ahead and x is right. A local offset
  // of (1, 0, 1) gives a bearing of 45 degrees, so Right is held.
  const Vec3 local = glm::inverse(o.rotation()) * to;
  const float bearing = glm::degrees(std::atan2(local.x, local.z));  // positive: target on the right
  const float speed = rb ? flatLength(rb->velocity()) : 0.0f;
  const bool tracked = v->kind == eng::DriveKind::Tracked;

  hold("Reverse", false);
  if (dist < radius) {
    hold("Throttle", false), hold("Left", false), hold("Right", false);
    hold("Brake", true);
    // Being inside the radius is not enough: the brake stays held and the result is false until
    // the ground speed falls below 0.2.
    return speed < 0.2f;
  }
  hold("Brake", false);
  // The turn stops as the key is let go, so a narrow band lines up without hunting.
  const float dead = dist < 4 ? 8.0f : 2.0f;
  hold("Right", bearing > dead);
  hold("Left", bearing < -dead);
  // Tracks turn on the spot, so line up first; wheels need to roll to turn.
  const bool facing = tracked ? std::abs(bearing) < 35 : true;
  // Ease off near the target so the stop lands inside the radius.
  const float wanted = std::min(v->topSpeed, 0.8f + 0.7f * dist);
  // With a high enough topSpeed, the wanted speed is 7.8 at distance 10 and 2.2 at distance 2.
  const bool tooFast = speed > wanted;
  // A mark holds the machine against a throttle kept down as it arrives: let go to drive on.
  hold("Throttle", facing && !tooFast && !v->throttleHeldBack());
  // The throttle is already off once the speed is above wanted; the brake joins in only past a
  // further 1.5. At distance 2 that means coasting between 2.2 and 3.7 and braking above.
  if (tooFast && speed > wanted + 1.5f) hold("Brake", true);
  return false;
}

// ---- arm planning -----------------------------------------------------------------------------

Vec3 bucketPositionFor(eng::Engine& e, float base, float middle, float top) {
  // The middle argument poses toolMiddle, top poses tooltop and base poses ToolBase. If one of the
  // joints or the bucket is missing the result is the zero vector, which callers cannot tell from
  // a real position.
  GameObject* j1 = e.find("tooltop");
  GameObject* j2 = e.find("toolMiddle");
  GameObject* j3 = e.find("ToolBase");
  GameObject* bucket = e.find("Bucket");
  if (!j1 || !j2 || !j3 || !bucket) return Vec3(0.0f);
  // Saved before posing and written back before returning, so that planning leaves no trace on the
  // visible arm.
  const eng::Quat q1 = j1->localRotation(), q2 = j2->localRotation(), q3 = j3->localRotation();
  // The same poses the arm component writes each frame.
  j1->setLocalEulerAngles({0, 0, std::clamp(top, -10.0f, 90.0f)});
  // These clamps and fixed angles have to match the arm component, or the planned pose differs
  // from the one the sliders produce.
  j2->setLocalEulerAngles({270, 180, std::clamp(middle, 0.0f, 50.0f)});
  j3->setLocalEulerAngles({270, 0, std::clamp(base, -200.0f, 200.0f)});
  // Must be read while the trial pose is still set, because the bucket's world position follows
  // from its parent joints.
  const Vec3 p = bucket->position();
  j1->setLocalRotation(q1), j2->setLocalRotation(q2), j3->setLocalRotation(q3);
  return p;
}

// Returns the first child of the level's Destinations that is active and not about to be
// destroyed, so the order of the children decides the route. CurrentLevel 3 looks under "Level-3".
// Null means there is nowhere to drive, and tick then lets go of the buttons.
GameObject* LevelPlayer::activeDestination() const {
  const int level = game::GameManager::Instance().CurrentLevel;
  char name[16];
  std::snprintf(name, sizeof name, "Level-%d", level);
  GameObject* lo = e_.find(name);
  GameObject* dests = lo ? lo->findChild("Destinations") : nullptr;
  if (!dests) return nullptr;
  for (size_t i = 0; i < dests->childCount(); ++i)
    if (dests->child(i)->activeInHierarchy() && !dests->child(i)->pendingDestroy()) return dests->child(i);
  return nullptr;
}

// Tells tick which job comes next: false makes planArm look for a pile, true makes it look for a
// place to tip.
bool LevelPlayer::loaded() const {
  GameObject* sand = e_.find("level1Mat");
  auto* r = sand ? sand->getComponent<eng::MeshRenderer>() : nullptr;
  return (r && r->enabled()) || e_.find("BricksLoad");
}

// Chooses the nearest target, then finds the base angle from bearings and the boom angle by trying
// poses. The results land in targetC_, targetB_ and hoverB_. Early returns leave those three as
// they were but still restart the timer, so tick tries again after the timeout.
void LevelPlayer::planArm(bool pick) {
  pick_ = pick;
  arm_ = Arm::Approach;
  armSince_ = e_.time.time();
  GameObject* crane = e_.find("Crane");
  if (!crane) return;
  // The nearest thing to work on: a pile to scoop from, or a drop area / truck bed to tip into.
  const char* tags[2][2] = {{"bounds", "TruckLoadingArea"}, {"sand", "bricks"}};
  std::vector<GameObject*> found;
  GameObject* best = nullptr;
  float bestD = 1e9f;
  for (const char* tag : tags[pick ? 1 : 0]) {
    e_.findAllWithTag(tag, found);
    for (GameObject* g : found)
      if (float d = flatLength(g->position() - crane->position()); d < bestD) bestD = d, best = g;
  }
  if (!best) return;
  // The bed trigger is centred on the load; drop areas and piles stand on the ground.
  Vec3 aim = best->position();
  // "bounds" is raised by 1.2 and piles by 0.9, while a truck bed keeps its own height.
  if (best->compareTag("bounds")) aim.y += 1.2f;
  else if (!best->compareTag("TruckLoadingArea")) aim.y += 0.9f;
  // Later attempts aim a little lower and closer.
  aim.y -= 0.35f * static_cast<float>(attempt_);
  // The top joint angle assumed while planning. Scooping uses 0, the angle the Work step moves to
  // first; tipping uses 60, which lies on the way from Approach's 40 to Work's 85.
  const float a = pick ? 0.0f : 60.0f;
  // The swing turns the bucket about the base joint's vertical axis, so the swing that
  // faces the target follows from bearings alone; then only the boom needs a search.
  GameObject* pivot = e_.find("ToolBase");
  if (!pivot) return;
  // Bearings are taken in the crane's own frame, so the result does not depend on which way the
  // machine is standing.
  const eng::Quat body = glm::inverse(crane->rotation());
  auto bearing = [&](const Vec3& p) {
    const Vec3 d = body * (p - pivot->position());
    return glm::degrees(std::atan2(d.x, d.z));
  };
  // The bucket's bearing at base 0 is the offset to subtract. If the aim lies at 30 degrees and
  // the bucket at 10, the swing is 20. The clamp keeps the result within 90 degrees either way.
  targetC_ = std::clamp(bearing(aim) - bearing(bucketPositionFor(e_, 0, 25, a)), -90.0f, 90.0f);
  float bestErr = 1e9f;
  // Coarse pass: tries the boom from 0 to 50 in steps of 1 and keeps the pose whose bucket comes
  // closest to the aim.
  for (float b = 0; b <= 50; b += 1)
    if (float err = glm::length(bucketPositionFor(e_, targetC_, b, a) - aim); err < bestErr) bestErr = err, targetB_ = b;
  const float b0 = targetB_;
  // Fine pass in steps of 0.1 around the coarse result. A coarse best of 25 searches 24 to 26, and
  // one of 0 searches 0 to 1. bestErr carries over, so only a closer pose replaces it.
  for (float b = std::max(0.0f, b0 - 1); b <= std::min(50.0f, b0 + 1); b += 0.1f)
    if (float err = glm::length(bucketPositionFor(e_, targetC_, b, a) - aim); err < bestErr) bestErr = err, targetB_ = b;
  // The height at which Approach swings over the target before Work lowers the boom. A scoop at 20
  // hovers at 32; one at 45 is capped at 50.
  hoverB_ = std::min(50.0f, targetB_ + (pick ? 12.0f : 6.0f));  // boom a little higher
}

bool LevelPlayer::moveSlider(const char* name, float target, float rate) {
  GameObject* o = e_.find(name);
  auto* s = o ? o->getComponent<eng::Slider>() : nullptr;
  // A missing slider counts as arrived, so it cannot hold up the sliders that wait for it.
  if (!s) return true;
  // The rate is in slider units per second of game time. At 120 and 60 frames per second a step is
  // 2 units, so going from 40 to 0 takes 20 frames.
  const float step = rate * e_.time.deltaTime();
  const float v = s->value();
  // Within one step the value is set exactly, which keeps the knob from swinging back and forth
  // around the target.
  if (std::abs(v - target) <= step) {
    s->setValue(target);  // a finger dragging the knob, one frame at a time
    return true;
  }
  s->setValue(v + (target > v ? step : -step));
  return false;
}

void LevelPlayer::tick() {
  game::GameManager& gm = game::GameManager::Instance();
  // Checked before everything else, so no button stays held behind a dialog or in a frozen game.
  if (dialogShown(e_) || e_.time.timeScale() == 0) {
    pilot_.releaseAll();
    return;
  }
  if (gm.isEnableExacavatorControls) {
    // Idle here means the arm controls have just been enabled. The job is decided once, from
    // whether a load is carried.
    if (arm_ == Arm::Idle) planArm(!loaded());
    const double busy = e_.time.time() - armSince_;
    if (busy > 6) {  // nothing happened: aim again, a little differently
      ++attempt_;
      // Passing pick_ keeps the same job, while the raised attempt_ lowers the aim by 0.35 each
      // time. planArm also restarts the six seconds and goes back to Approach.
      planArm(pick_);
    }
    switch (arm_) {
      case Arm::Idle:
        break;
      case Arm::Approach: {
        // The three calls are stored first and tested afterwards. Chained directly with && they
        // would stop at the first unfinished slider, and the joints would move one after another
        // instead of together.
        const bool a = moveSlider("SliderToolTop", 40, 120);
        const bool c = moveSlider("SliderToolBase", targetC_, 90);
        const bool b = moveSlider("SliderToolMiddle", hoverB_, 40);
        if (a && b && c) arm_ = Arm::Work;
        break;
      }
      case Arm::Work:
        if (pick_) {
          // Scooping sets the bucket angle first and then lowers the boom into the pile. Tipping
          // does the reverse: the boom arrives first and only then does the bucket turn, so the
          // load falls over the target.
          if (moveSlider("SliderToolTop", 0, 120)) moveSlider("SliderToolMiddle", targetB_, 25);
        } else {
          if (moveSlider("SliderToolMiddle", targetB_, 25)) moveSlider("SliderToolTop", 85, 90);
        }
        break;
    }
    return;
  }
  // The controls are off again, so the next time they come on a fresh plan is made.
  arm_ = Arm::Idle;

  GameObject* d = activeDestination();
  if (!d) {
    pilot_.releaseAll();
    return;
  }
  // A destination with a Zone is a place to work with the arm: stop there and open the panel.
  // Others only need to be reached.
  if (d->findChild("Zone")) {
    if (pilot_.driveTo(d->position(), 0.9f)) {
      GameObject* b = e_.find("Exacavator");
      auto* button = b ? b->getComponent<eng::Button>() : nullptr;
      // Until the button can be used, driveTo keeps holding the brake and this is tried again next
      // frame.
      if (button && button->interactable) {
        // driveTo has just left the brake held, and the arm branch above never touches the driving
        // buttons, so they are let go before the panel opens.
        pilot_.releaseAll();
        attempt_ = 0;
        e_.ui->click(*b);
      }
    }
  } else {
    pilot_.driveTo(d->position(), 1.0f);
  }
}

// ---- whole levels -----------------------------------------------------------------------------

Autoplayer::Autoplayer(Session& s, std::vector<int> levels, double pauseSeconds)
    : s_(s), levels_(std::move(levels)), pause_(pauseSeconds) {}
Autoplayer::~Autoplayer() = default;

// The size check makes a run that ended early count as not won: three wins out of eight levels
// give false.
bool Autoplayer::allWon() const {
  for (auto& o : outcomes_)
    if (!o.won) return false;
  return outcomes_.size() == levels_.size();
}

// Called only from Loading and Playing, where next_ is a valid index and start_ has been set.
void Autoplayer::finishLevel(bool won, std::string reason) {
  eng::Engine& e = s_.engine();
  LevelOutcome o;
  o.level = levels_[next_];
  o.won = won;
  o.reason = std::move(reason);
  o.seconds = e.time.time() - start_;
  if (auto* lm = e.findObjectOfType<game::LevelManager>(); lm && won) o.stars = lm->stars();
  outcomes_.push_back(o);
  // player_ is null when the level did not start.
  if (player_) player_->tick();  // lets go of the buttons
  player_.reset();
  if (onLevelEnd) onLevelEnd(o);
  phase_ = Phase::Showing;
  // Measured in unscaled time, so the pause also runs out while a time scale of 0 stops the game
  // clock.
  showUntil_ = e.time.unscaledTime() + pause_;
}

void Autoplayer::beforeFrame() {
  eng::Engine& e = s_.engine();
  switch (phase_) {
    case Phase::Showing:
      if (e.time.unscaledTime() < showUntil_) return;
      ++next_;
      phase_ = Phase::Next;
      [[fallthrough]];
    case Phase::Next:
      // Covers an empty level list as well, which goes straight to Done without loading anything.
      if (next_ >= levels_.size()) {
        phase_ = Phase::Done;
        return;
      }
      game::GameManager::Instance().CurrentLevel = levels_[next_];
      e.loadScene(kGameplayScene);
      // A load requested in frame 100 is judged from frame 102 on.
      loadFrame_ = e.time.frameCount();
      phase_ = Phase::Loading;
      return;
    case Phase::Loading:
      // The switch happens at the end of the requesting frame; the director starts in the next.
      // A level that cannot start sends the game back to the menu instead.
      if (e.time.frameCount() >= loadFrame_ + 2 && e.activeSceneIndex() != kGameplayScene) {
        start_ = e.time.time();
        return finishLevel(false, "did not start");
      }
      if (e.time.frameCount() < loadFrame_ + 2) return;
      player_ = std::make_unique<LevelPlayer>(e);
      start_ = e.time.time();
      // The count starts over for each level, as the frame limit applies per level.
      frames_ = 0;
      phase_ = Phase::Playing;
      [[fallthrough]];
    case Phase::Playing: {
      if (e.find("LevelComplete") || e.find("FinalComplete")) return finishLevel(true, "");
      if (e.find("LevelFailed")) {
        std::vector<game::dropPlayer*> drops;
        e.findObjectsOfType(drops);
        bool hazard = false;
        // isOnce on one drop is enough to call it a hazard. That is tested before the timer, so a
        // hazard is reported even if the clock also reads 00:00.
        for (auto* d : drops) hazard = hazard || d->isOnce;
        GameObject* timer = e.find("Timer_txt");
        auto* t = timer ? timer->getComponent<eng::Text>() : nullptr;
        return finishLevel(false, hazard ? "hazard" : (t && t->text() == "00:00") ? "time out" : "wrong tip");
      }
      // The default limit of 36000 frames is ten minutes at 60 frames per second.
      if (++frames_ > frameLimit) return finishLevel(false, "stuck");
      player_->tick();
      return;
    }
    case Phase::Done:
      return;
  }
}

// Runs a one-level Autoplayer until it is done or the session stops. If the session stops before
// the level ends there is no outcome, and the reason becomes "quit".
LevelOutcome playLevel(Session& s, int level, long frameLimit) {
  Autoplayer a(s, {level});
  a.frameLimit = frameLimit;
  const double dt = 1.0 / s.options().fps;
  for (;;) {
    a.beforeFrame();
    if (a.done() || !s.step(dt)) break;
  }
  if (!a.outcomes().empty()) return a.outcomes()[0];
  LevelOutcome o;
  o.level = level;
  o.reason = "quit";
  return o;
}

std::vector<int> autoplayLevels(const std::string& which) {
  std::vector<int> levels;
  if (which == "all" || which == "demo") {
    for (int i = 1; i <= 8; ++i) levels.push_back(i);
    return levels;
  }
  int n = 0;
  try {
    size_t used = 0;
    n = std::stoi(which, &used);
    // stoi stops at the first character it cannot use, so "3x" would read as 3; comparing the used
    // length turns it into 0. Text without a number, or one too large, throws and leaves n at 0.
    // Either way the list comes back empty.
    if (used != which.size()) n = 0;
  } catch (...) {
  }
  if (n >= 1 && n <= 8) levels.push_back(n);
  return levels;
}

namespace {

void printOutcome(const LevelOutcome& o) {
  const std::string& file = game::GameManager::Instance().PlayedLevelFile;
  const std::string what = o.level == kFileLevel ? file : "level " + std::to_string(o.level);
  if (o.won)
    std::printf("%s: won in %.1f s (%d %s)\n", what.c_str(), o.seconds, o.stars, o.stars == 1 ? "star" : "stars");
  else
    std::printf("%s: lost (%s) in %.1f s\n", what.c_str(), o.reason.c_str(), o.seconds);
  // Flushed so that a result appears as its level ends, even when the output goes to a pipe or a
  // file.
  std::fflush(stdout);
}

// The levels --autoplay plays: with --level-file, that file alone.
std::vector<int> autoplayed(const Options& o) {
  if (!o.levelFile.empty()) return {kFileLevel};
  return autoplayLevels(o.autoplay);
}

// The exit code is 0 when every level was won, 1 when one was lost or the run was cut short, and 2
// for a bad level value. Without --autoplay it loads the chosen level, if there is one, and hands
// over to the plain headless run.
int runAutoplay(Session& s) {
  const std::string& which = s.options().autoplay;
  if (!s.options().levelFile.empty()) game::GameManager::Instance().PlayedLevelFile = s.options().levelFile;
  if (which.empty()) {
    if (const int n = s.options().level; n >= 1 && n <= 8) {  // --level: straight into the gameplay scene
      game::GameManager::Instance().CurrentLevel = n;
      s.engine().loadScene(kGameplayScene);
    } else if (!s.options().levelFile.empty()) {
      s.engine().loadScene(kGameplayScene);
    }
    return s.runHeadless();
  }
  std::vector<int> levels = autoplayed(s.options());
  if (levels.empty()) {
    std::fprintf(stderr, "excavator: --autoplay takes a level 1-8 or all, not \"%s\"\n", which.c_str());
    return 2;
  }
  Autoplayer a(s, std::move(levels));
  a.onLevelEnd = printOutcome;
  // One line per level; the game's own progress lines only with --trace.
  if (!s.options().trace) s.engine().log.quietDebug = true;
  const double dt = 1.0 / s.options().fps;
  for (;;) {
    a.beforeFrame();
    if (a.done() || !s.step(dt)) break;
  }
  s.finish();
  return a.allWon() ? 0 : 1;
}

// In a window the player runs inside the window's own loop, with a pause on each result.
void setupWindowAutoplay(Session& s) {
  if (s.options().headless || s.options().autoplay.empty()) return;
  std::vector<int> levels = autoplayed(s.options());
  if (levels.empty()) return;
  // The lambda below shares ownership, so the player lives on after this function returns, for as
  // long as the hook does.
  auto a = std::make_shared<Autoplayer>(s, std::move(levels), 2.5);
  a->onLevelEnd = printOutcome;
  s.beforeFrame = [a, &s] {
    a->beforeFrame();
    if (a->done()) s.engine().quit();
  };
}

}  // namespace

// ---- script actions ---------------------------------------------------------------------------

namespace {

// Falls back to walking the objects when find comes up empty, which lets scripts name inactive
// ones. The walk does not stop early, so the !found test keeps the first match.
GameObject* findAny(eng::Engine& e, const std::string& name) {
  if (GameObject* o = e.find(name)) return o;
  GameObject* found = nullptr;
  e.forEachObject([&](GameObject& o) {
    if (!found && o.name() == name && !o.pendingDestroy()) found = &o;
  });
  return found;
}

// The lambda runs during static initialization; the bool exists only to make that happen.
const bool kRegistered = [] {
  sessionSetup().run = &runAutoplay;
  sessionSetup().before = &setupWindowAutoplay;
  auto& a = scriptActions();
  a["drive"] = {1, 1, [](eng::Engine& e, const ScriptLine& l) -> ActionResult {
                  if (!e.find(l.args[0])) return {"no active object named \"" + l.args[0] + "\"", {}, 0};
                  // Shared with the check below, because the pilot has to remember between frames
                  // which buttons it holds.
                  auto pilot = std::make_shared<Autopilot>(e);
                  const std::string name = l.args[0];
                  ActionResult r;
                  r.waitUntil = [&e, pilot, name] {
                    // Looked up by name on every check, as a kept pointer could outlive the
                    // marker.
                    GameObject* t = e.find(name);
                    // Reaching a marker may end it (destroyed, or deactivated by the step it caused),
                    // and so does a frozen game (a dialog).
                    if (!t || e.time.timeScale() == 0 || pilot->driveTo(t->position(), 1.0f)) {
                      pilot->releaseAll();
                      return true;
                    }
                    return false;
                  };
                  r.timeout = 60;
                  return r;
                }};
  a["teleport"] = {2, 2, [](eng::Engine& e, const ScriptLine& l) -> ActionResult {
                     GameObject* o = findAny(e, l.args[0]);
                     GameObject* t = findAny(e, l.args[1]);
                     if (!o) return {"no object named \"" + l.args[0] + "\"", {}, 0};
                     if (!t) return {"no object named \"" + l.args[1] + "\"", {}, 0};
                     if (auto* rb = o->getComponent<eng::Rigidbody>())
                       rb->teleport(t->position(), t->rotation());
                     else
                       o->setPosition(t->position());
                     return {};
                   }};
  a["level"] = {1, 1, [](eng::Engine& e, const ScriptLine& l) -> ActionResult {
                  long n = 0;
                  if (!readWhole(l.args[0].c_str(), n) || n < 1 || n > 8) return {"level takes a number from 1 to 8, not \"" + l.args[0] + "\"", {}, 0};
                  game::GameManager::Instance().CurrentLevel = static_cast<int>(n);
                  e.loadScene(kGameplayScene);
                  return {};
                }};
  a["expect-text"] = {2, 64, [](eng::Engine& e, const ScriptLine& l) -> ActionResult {
                        GameObject* o = e.find(l.args[0]);
                        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
                        if (!t) return {"no active text named \"" + l.args[0] + "\"", {}, 0};
                        std::string want;
                        // Joins the remaining arguments with single spaces, so the words Wrong and
                        // tip are compared as "Wrong tip".
                        for (size_t i = 1; i < l.args.size(); ++i) want += (i > 1 ? " " : "") + l.args[i];
                        if (t->text() != want) return {"expected \"" + want + "\", found \"" + t->text() + "\"", {}, 0};
                        return {};
                      }};
  // Holds the next lines back until the label reads the text, as a player waits for a prompt.
  a["wait-text"] = {2, 64, [](eng::Engine& e, const ScriptLine& l) -> ActionResult {
                      std::string want;
                      for (size_t i = 1; i < l.args.size(); ++i) want += (i > 1 ? " " : "") + l.args[i];
                      // Copied into the check, which runs after this call has returned.
                      const std::string name = l.args[0];
                      ActionResult r;
                      r.waitUntil = [&e, name, want] {
                        GameObject* o = e.find(name);
                        auto* t = o ? o->getComponent<eng::Text>() : nullptr;
                        return t && t->text() == want;
                      };
                      r.timeout = 600;  // a countdown may take minutes
                      return r;
                    }};
  a["expect-active"] = {2, 2, [](eng::Engine& e, const ScriptLine& l) -> ActionResult {
                          if (l.args[1] != "0" && l.args[1] != "1") return {"expect-active takes 0 or 1", {}, 0};
                          // Uses findAny so that an inactive object can be told from a missing
                          // one, which is an error here.
                          GameObject* o = findAny(e, l.args[0]);
                          if (!o) return {"no object named \"" + l.args[0] + "\"", {}, 0};
                          const bool want = l.args[1] == "1";
                          if (o->activeInHierarchy() != want)
                            return {"\"" + l.args[0] + "\" is " + (want ? "inactive" : "active"), {}, 0};
                          return {};
                        }};
  // Holds the next lines back until an object shows or goes, as a player waits for a dialog.
  a["wait-active"] = {2, 2, [](eng::Engine& e, const ScriptLine& l) -> ActionResult {
                        if (l.args[1] != "0" && l.args[1] != "1") return {"wait-active takes 0 or 1", {}, 0};
                        const std::string name = l.args[0];
                        const bool want = l.args[1] == "1";
                        ActionResult r;
                        r.waitUntil = [&e, name, want] {
                          GameObject* o = findAny(e, name);
                          // A missing object counts as inactive, so waiting for 0 also ends when
                          // the object is destroyed.
                          return (o && o->activeInHierarchy()) == want;
                        };
                        r.timeout = 600;
                        return r;
                      }};
  return true;
}();

}  // namespace

}  // namespace app
