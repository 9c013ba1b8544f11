#pragma once
// The built-in player. It plays levels the way a person does: it holds the
// on-screen driving buttons (press / release through the UI), opens the arm
// panel with the "Exacavator" button and drags the three sliders. It never
// writes the drive input record or the game state.
//
//   excavator --headless --autoplay LEVEL|all [--trace]
//
// prints "level N: won in S s (K stars)" or "level N: lost (REASON) in S s" per level and
// exits 0 only when every level asked for was won.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"

namespace app {

class Session;

// Drives the driven vehicle towards a point through the driving buttons.
class Autopilot {
 public:
  explicit Autopilot(eng::Engine& e) : e_(e) {}
  // One frame of driving. Returns true once the vehicle stands within `radius` of `target`.
  bool driveTo(const eng::Vec3& target, float radius);
  // Lets go of every held button.
  void releaseAll();

 private:
  void hold(const char* button, bool on);
  eng::Engine& e_;
  struct Held {
    const char* name;
    bool on;
  };
  Held held_[5] = {{"Throttle", false}, {"Brake", false}, {"Left", false}, {"Right", false}, {"Reverse", false}};
};

// Plays the level the gameplay scene is running, one frame at a time.
class LevelPlayer {
 public:
  explicit LevelPlayer(eng::Engine& e) : e_(e), pilot_(e) {}
  void tick();

 private:
  enum class Arm { Idle, Approach, Work };
  eng::GameObject* activeDestination() const;
  bool loaded() const;
  void planArm(bool pick);
  bool moveSlider(const char* name, float target, float rate);

  eng::Engine& e_;
  Autopilot pilot_;
  Arm arm_ = Arm::Idle;
  bool pick_ = false;
  float targetC_ = 0, targetB_ = 25, hoverB_ = 15;
  double armSince_ = 0;
  int attempt_ = 0;
};

// The level number that stands for the played level file (the director gives it its own).
inline constexpr int kFileLevel = 0;

struct LevelOutcome {
  int level = 0;
  bool won = false;
  std::string reason;
  double seconds = 0;  // game time the level took
  int stars = 0;       // of a win, against the level's par time
};

// Plays levels one after another, a frame at a time: call beforeFrame() before every
// Session::step. Headless runs loop over it; a window run hangs it on Session::beforeFrame.
class Autoplayer {
 public:
  Autoplayer(Session& s, std::vector<int> levels, double pauseSeconds = 0);
  ~Autoplayer();
  void beforeFrame();
  bool done() const { return phase_ == Phase::Done; }
  const std::vector<LevelOutcome>& outcomes() const { return outcomes_; }
  bool allWon() const;
  std::function<void(const LevelOutcome&)> onLevelEnd;
  long frameLimit = 60L * 600;  // per level: a stuck player gives up

 private:
  enum class Phase { Next, Loading, Playing, Showing, Done };
  void finishLevel(bool won, std::string reason);
  Session& s_;
  std::vector<int> levels_;
  double pause_;
  size_t next_ = 0;
  Phase phase_ = Phase::Next;
  uint64_t loadFrame_ = 0;
  long frames_ = 0;
  double start_ = 0, showUntil_ = 0;
  std::unique_ptr<LevelPlayer> player_;
  std::vector<LevelOutcome> outcomes_;
};

// Plays one level from a fresh gameplay scene; `frameLimit` guards against a stuck player.
LevelOutcome playLevel(Session& s, int level, long frameLimit = 60L * 600);

// "all" (or "demo") or one level number; empty on a bad value.
std::vector<int> autoplayLevels(const std::string& which);

// Position of the bucket for a slider pose, without moving the arm (planning only).
eng::Vec3 bucketPositionFor(eng::Engine& e, float base, float middle, float top);

}  // namespace app
