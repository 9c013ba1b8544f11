// A player who stops where a person would, not to the centimetre: short of the mark or past
// it, turned off line, at the frame rates people's machines give. It plays every level with
// the keys, reading only what the screen says (the prompt bar, the blue way label, the red
// bucket hint) and, while driving the excavator to a marker, its direction as the minimap
// shows it. Each
// level must still be won, and at every moment something on screen must say what to do next.
// A player who aims instead drags each arm slider onto its aim tick, and wins by the ticks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/session.h"
#include "game/core/GameManager.h"
#include "platform/packages.h"
#include "platform/ui.h"
#include "shipped_game.h"

namespace {

namespace fs = std::filesystem;
using eng::Key;

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

class SloppyPlayer {
 public:
  SloppyPlayer(eng::Engine& e, float stopOff, float headingOff, bool aims)
      : e_(e), stopOff_(stopOff), headingOff_(headingOff), aims_(aims) {}

  // One frame's keys. Returns false while it has no instruction to follow.
  bool act() {
    for (Key k : {Key::W, Key::S, Key::A, Key::D, Key::J, Key::U, Key::K, Key::I, Key::L, Key::O, Key::E}) held_[idx(k)] = false;
    const std::string prompt = text("Alert"), way = shown("WorkGuideBox", "WorkGuideText"),
                      hint = shown("BucketHint/Box", "BucketHintText");
    eng::GameObject* crane = e_.find("Crane");
    const bool armOpen = game::GameManager::Instance().isEnableExacavatorControls;
    bool followed = true;
    if (has(prompt, "Move Truck")) {
      followed = driveTruck(way);
    } else if (has(prompt, "Use Excavator Controls")) {
      followed = work(crane, armOpen, way, hint);
    } else if (has(prompt, "Go to Destination")) {
      followed = approach(crane, armOpen, way);
    } else {
      followed = false;
    }
    apply();
    return followed;
  }

 private:
  static int idx(Key k) { return static_cast<int>(k); }
  void hold(Key k) { held_[idx(k)] = true; }
  void tapE() {
    // A press is a key going down: let it up a frame between presses.
    if (!eWasDown_) hold(Key::E);
  }
  void apply() {
    for (Key k : {Key::W, Key::S, Key::A, Key::D, Key::J, Key::U, Key::K, Key::I, Key::L, Key::O, Key::E})
      e_.input.setKey(k, held_[idx(k)]);
    eWasDown_ = held_[idx(Key::E)];
  }
  std::string text(const char* name) {
    eng::GameObject* o = e_.find(name);
    auto* t = o ? o->getComponent<eng::Text>() : nullptr;
    return t ? t->text() : "";
  }
  std::string shown(const char* box, const char* label) {
    eng::Engine::FindCache cache;
    eng::GameObject* b = e_.findPath(box, cache);
    return b && b->activeInHierarchy() ? text(label) : "";
  }
  eng::GameObject* activeMarker() {
    for (int n = 0; n <= 4; ++n) {
      char name[4] = {'D', static_cast<char>('0' + n), 0, 0};
      if (eng::GameObject* d = e_.find(name)) return d;
    }
    return nullptr;
  }
  float headingOf(eng::GameObject& o) {
    const eng::Vec3 f = o.forward();
    return glm::degrees(std::atan2(f.x, f.z));
  }
  // Towards a marker by its direction from the nose, as the minimap shows it.
  void steerTo(eng::GameObject* t) {
    auto* v = e_.findObjectOfType<eng::VehicleController>();
    if (!t || !v) return;
    eng::Vec3 to = glm::inverse(v->gameObject().rotation()) * (t->position() - v->gameObject().position());
    const float bearing = glm::degrees(std::atan2(to.x, to.z));
    const float dead = glm::length(glm::vec2(to.x, to.z)) < 4 ? 20.0f : 3.0f;
    const bool pivot = v->kind == eng::DriveKind::Tracked && std::abs(bearing) > 20;
    if (!pivot) hold(Key::W);
    if (bearing < -dead) hold(Key::A);
    if (bearing > dead) hold(Key::D);
  }
  bool followWay(const std::string& way) {
    if (has(way, "Blocked: back up")) return hold(Key::S), true;
    if (has(way, "Blocked: drive forward")) return hold(Key::W), true;
    if (has(way, "m forward")) return hold(Key::W), true;
    if (has(way, "m back")) return hold(Key::S), true;
    if (has(way, "turn left")) return hold(Key::A), true;
    if (has(way, "turn right")) return hold(Key::D), true;
    return false;
  }
  // The truck by its way label alone; a truck's wheels turn it only while it rolls.
  bool driveTruck(const std::string& way) {
    if (way.empty()) return steerTo(activeMarker()), false;
    if (has(way, "turn ")) hold(Key::W);
    return followWay(way);
  }
  // Driving to the next stop: by the marker until the way label speaks, then as it says, but
  // stopping short of it when this player stops short.
  bool approach(eng::GameObject* crane, bool armOpen, const std::string& way) {
    stopped_ = turned_ = false;
    if (armOpen) return tapE(), true;  // it drives with the arm controls closed
    if (way.empty()) return steerTo(activeMarker()), true;
    if (stopOff_ < 0 && !waited_ && has(way, "m forward") && std::atoi(way.c_str()) <= -stopOff_) {
      // Stopped short: a moment's look at the screen before going on as the label says.
      if (waitFrames_++ < 1.0 / e_.time.unscaledDeltaTime()) return true;
      waited_ = true;
    }
    return followWay(way);
  }
  // At the stop: first this player's own sloppiness (past the mark, off line), then the way
  // label and the arm as the screen says.
  bool work(eng::GameObject* crane, bool armOpen, const std::string& way, const std::string& hint) {
    waited_ = false, waitFrames_ = 0;
    if (crane && !stopped_) {
      if (!armOpen && stopOff_ > 0) {
        if (!overshootFrom_) overshootFrom_ = true, from_ = crane->position(), letGo_ = 0;
        // The mark holds a key kept down: driving on past it takes a fresh press.
        if ((letGo_ += e_.time.unscaledDeltaTime()) < 0.15) return true;
        if (glm::length(crane->position() - from_) < stopOff_) return hold(Key::W), true;
      }
      stopped_ = true, overshootFrom_ = false, startHeading_ = headingOf(*crane);
    }
    if (crane && !turned_ && !armOpen) {
      float turned = headingOf(*crane) - startHeading_;
      turned = std::remainder(turned, 360.0f);
      if (std::abs(turned) < std::abs(headingOff_)) return hold(headingOff_ > 0 ? Key::D : Key::A), true;
      turned_ = true;
    }
    if (!armOpen) {
      if (!way.empty()) return followWay(way);
      return tapE(), true;
    }
    const std::string& say = hint.empty() ? way : hint;
    if (has(say, "drive closer")) return tapE(), true;
    if (followWay(say)) return true;  // the driving keys work with the panel open
    if (aims_) return dragToAims();
    if (has(say, "swing left")) return hold(Key::J), true;
    if (has(say, "swing right")) return hold(Key::U), true;
    if (has(say, "lower the boom")) return hold(Key::K), true;
    if (has(say, "raise the boom")) return hold(Key::I), true;
    if (has(say, "bucket left")) return hold(Key::L), true;
    if (has(say, "bucket right")) return hold(Key::O), true;
    // Nothing said: the bucket is where the work is and set for it; the rules count it now.
    return say.empty();
  }

  // Swing, boom, then bucket, each dragged at a finger's pace until its thumb sits on its tick,
  // as the ticks read on screen. False while no tick shows.
  bool dragToAims() {
    bool shown = false;
    for (const char* name : {"SliderToolBase", "SliderToolMiddle", "SliderToolTop"}) {
      eng::GameObject* o = e_.find(name);
      eng::GameObject* aim = o ? o->findChild("Aim") : nullptr;
      auto* s = o ? o->getComponent<eng::Slider>() : nullptr;
      if (!s || !aim || !aim->activeInHierarchy()) continue;
      shown = true;
      const eng::Rect2 track = e_.ui->screenRect(*o), tick = e_.ui->screenRect(*aim);
      const float want = s->minValue + (s->maxValue - s->minValue) * (tick.center().x - track.min.x) / track.size().x;
      const float step = 0.6f * (s->maxValue - s->minValue) * static_cast<float>(e_.time.unscaledDeltaTime());
      if (std::abs(s->value() - want) <= 0.5f) continue;
      s->setValue(s->value() + std::clamp(want - s->value(), -step, step));
      return true;
    }
    return shown;
  }

  eng::Engine& e_;
  float stopOff_, headingOff_;
  bool aims_;
  bool held_[eng::kKeyCount] = {};
  bool eWasDown_ = false, stopped_ = false, turned_ = false, waited_ = false, overshootFrom_ = false;
  int waitFrames_ = 0;
  double letGo_ = 0;
  eng::Vec3 from_{0.0f};
  float startHeading_ = 0;
};

struct Sloppy {
  int level;
  float stopOff;     // metres: below zero it stops short of the mark, above zero it runs past
  float headingOff;  // degrees it turns off line at each stop
  double fps;
  bool aims = false;  // drags the arm sliders onto their aim ticks instead of reading the advice
};

class SloppyPlayerRun : public ::testing::TestWithParam<Sloppy> {};

TEST_P(SloppyPlayerRun, StillWinsAndIsToldWhatToDoAtEveryStep) {
  const Sloppy c = GetParam();
  testgame::ShippedGame shipped(0, c.fps);
  app::Session& s = shipped.session;
  ASSERT_TRUE(s.start());
  eng::Engine& e = s.engine();
  game::GameManager::Instance().CurrentLevel = c.level;
  e.loadScene(2);
  s.step(1.0 / c.fps);
  SloppyPlayer p(e, c.stopOff, c.headingOff, c.aims);
  const double dt = 1.0 / c.fps;
  double untold = 0, longestUntold = 0;
  std::string untoldAt;
  bool won = false;
  for (double t = 0; t < 300 && !won; t += dt) {
    if (e.find("LevelComplete") || e.find("FinalComplete")) won = true;
    if (e.find("LevelFailed") || won) break;
    const bool told = p.act();
    untold = told ? 0 : untold + dt;
    if (untold > longestUntold) {
      longestUntold = untold;
      eng::GameObject* a = e.find("Alert");
      untoldAt = a ? a->getComponent<eng::Text>()->text() : "";
    }
    s.step(dt);
  }
  EXPECT_TRUE(won) << "status " << game::GameManager::Instance().GameStatus.value_or("none");
  // The rules take a moment to count a scoop or a tip; past that the screen must say more.
  EXPECT_LT(longestUntold, 2.0) << "nothing to do for " << longestUntold << " s at \"" << untoldAt << "\"";
}

INSTANTIATE_TEST_SUITE_P(Table, SloppyPlayerRun,
                         ::testing::Values(Sloppy{1, -2, 20, 30}, Sloppy{1, 2, -20, 144}, Sloppy{1, -1, 0, 60},
                                           Sloppy{2, 2, -20, 60}, Sloppy{2, -1, 20, 144}, Sloppy{3, -1, -20, 144},
                                           Sloppy{3, 2, 20, 30}, Sloppy{4, 1, 20, 30}, Sloppy{4, -2, -20, 60},
                                           Sloppy{5, -2, -20, 60}, Sloppy{5, 1, 20, 144}, Sloppy{6, 2, 20, 144},
                                           Sloppy{6, -2, -20, 30}, Sloppy{7, -1, 20, 60}, Sloppy{7, 2, -20, 30},
                                           Sloppy{8, 1, -20, 30}, Sloppy{8, -2, 20, 144}, Sloppy{1, -1, 20, 60, true},
                                           Sloppy{2, 1, -20, 60, true}, Sloppy{3, -2, 0, 30, true}, Sloppy{5, 1, 20, 144, true},
                                           Sloppy{8, -1, -20, 60, true}),
                         [](const auto& p) {
                           const Sloppy& c = p.param;
                           auto m = [](float v) { return (v < 0 ? "minus" : "plus") + std::to_string(static_cast<int>(std::abs(v))); };
                           return "level" + std::to_string(c.level) + "_stop" + m(c.stopOff) + "m_heading" + m(c.headingOff) + "_" +
                                  std::to_string(static_cast<int>(c.fps)) + "fps" + (c.aims ? "_aims" : "");
                         });

}  // namespace
