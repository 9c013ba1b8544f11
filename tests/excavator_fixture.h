#pragma once
// A small gameplay world for the excavator and driving components: the named
// sliders, sound, sand renderer and a "GameManager" that records the commands it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/headless.h"
#include "game/core/GameManager.h"
#include "platform/engine.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace testing_excavator {

// Stands in for the level director: records what it is told.
class CommandLog : public eng::Component {
 public:
  std::vector<std::string> got;
  // What the game state said when the command arrived.
  std::vector<std::string> statusAt;
  void note(const char* c) {
    got.push_back(c);
    auto& s = game::GameManager::Instance().GameStatus;
    statusAt.push_back(s ? *s : "-");
  }
  eng::ObjectRef hideOnHandOver;  // deactivated when a step follows a drop into the truck
  void destinationActivated() {
    note("destinationActivated");
    if (hideOnHandOver && game::GameManager::Instance().donewithDroping) hideOnHandOver->setActive(false);
  }
  void levelChecking() { note("levelChecking"); }
  void resetAllValues() { note("resetAllValues"); }
  void alertForPickingSand() { note("alertForPickingSand"); }
  void callCurrentNotification() { note("callCurrentNotification"); }
  void OnLevelCheck() { note("OnLevelCheck"); }
  void OnLevelStatus() { note("OnLevelStatus"); }
  int count(const std::string& c) const {
    int n = 0;
    for (auto& g : got) n += g == c;
    return n;
  }
  static void describe(eng::TypeBuilder<CommandLog>& b);
};

// Records the brake commands the driving controls send to "rigid_bike".
class BrakeLog : public eng::Component {
 public:
  int enables = 0, disables = 0;
  void brakeEnable() { ++enables; }
  void brakeDisable() { ++disables; }
  static void describe(eng::TypeBuilder<BrakeLog>& b);
};

class World : public ::testing::Test {
 protected:
  World() : e(services) {
    e.settings.openInMemory();
    e.log.quiet = true;
    game::GameManager::resetForTests();
    director = e.createObject("GameManager").addComponent<CommandLog>();
    top = slider("SliderToolTop", -10, 90, 40);
    middle = slider("SliderToolMiddle", 0, 50, 25);
    base = slider("SliderToolBase", -200, 200, 0);
    sound = e.createObject("pickdropmp3").addComponent<eng::AudioSource>();
    sandMat = e.createObject("level1Mat").addComponent<eng::MeshRenderer>();
    sandMat->setEnabled(false);
    armButton = e.createObject("Exacavator").addComponent<eng::Button>();
    armButton->interactable = false;
    fade = e.createObject("ScreenFade").addComponent<eng::ScreenFade>();
  }
  eng::Slider* slider(const char* name, float lo, float hi, float v) {
    auto* s = e.createObject(name).addComponent<eng::Slider>();
    s->minValue = lo, s->maxValue = hi;
    s->setValue(v);
    return s;
  }
  eng::GameObject& tagged(const char* name, const char* tag) {
    auto& o = e.createObject(name);
    o.setTag(tag);
    return o;
  }
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) e.frame(dt);
  }
  game::GameManager& gm() { return game::GameManager::Instance(); }

  dev::HeadlessServices services;
  eng::Engine e;
  CommandLog* director;
  eng::Slider *top, *middle, *base;
  eng::AudioSource* sound;
  eng::MeshRenderer* sandMat;
  eng::Button* armButton;
  eng::ScreenFade* fade;
};

}  // namespace testing_excavator
