/*
 * Gives a test its own engine on headless services, loads a fixture scene for a chosen level and
 * steps it in fixed frames of 0.05 s. A test calls load() first, because the readers look objects
 * up in the loaded scene; it then acts through send(), lets time pass with frame() or seconds()
 * and reads the result back. Game state and preferences are process-wide and each World resets
 * them, so two Worlds should not be alive together.
 */
#pragma once
// A headless engine with the level fixture as build scene 2, and small readers
// for what the level director drives.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "device/headless.h"
#include "game/core/GameManager.h"
#include "game/core/Preferences.h"
#include "game/level/LevelManager.h"
#include "game/services/AdsHandler.h"
#include "platform/engine.h"
#include "platform/packages.h"
#include "platform/render_model.h"
#include "platform/ui.h"

namespace leveltest {

constexpr double kDt = 0.05;  // exact in nanoseconds: 20 frames a second of game time

inline std::string data(const std::string& f) { return std::string(EXC_TEST_DATA) + "/" + f; }

// Fresh process state and an engine; scenes are the fixtures unless a test says otherwise.
class World {
 public:
  // An empty dataDir keeps settings in memory. With a folder they outlive this object, so a second
  // World on the same folder acts as a restart.
  explicit World(const std::string& dataDir = "") {
    game::GameManager::resetForTests();
    game::Preferences::resetForTests();
    e = std::make_unique<eng::Engine>(services);
    e->log.quiet = true;
    // Kinds other than Error all land in debug. The text is copied into an owned string, as the
    // view need not outlive the call.
    e->log.addListener([this](eng::LogKind k, std::string_view l) {
      (k == eng::LogKind::Error ? errors : debug).emplace_back(l);
    });
    if (dataDir.empty())
      e->settings.openInMemory();
    else
      e->settings.open(dataDir, &e->log);
    // The position in this list is the build index: load() asks for 2, the gameplay fixture.
    e->buildScenes = {{"MainMenu", data("menu_fixture.json")}, {"Selection", data("menu_fixture.json")},
                      {"Gameplay", data("level_fixture.json")}};
  }
  ~World() {
    // The log listener appends to errors and debug, which are declared after the engine and would
    // be destroyed before it. Ending the engine here keeps both lists alive for its last log
    // lines.
    e.reset();
    game::Preferences::resetForTests();
  }

  // Loads the gameplay fixture for `level`; `before` may edit the director before it starts.
  template <class F>
  void load(int level, F before) {
    game::GameManager::Instance().CurrentLevel = level;
    // A failed ASSERT leaves only this function; the calling test carries on.
    ASSERT_TRUE(e->loadSceneNow(2));
    before(lm());
    frame();
  }
  void load(int level) {
    load(level, [](game::LevelManager&) {});
  }

  void frame(int n = 1) {
    for (int i = 0; i < n; ++i) e->frame(kDt);
  }
  // Rounded, not truncated: 0.3 / 0.05 can come out just under 6 and must still give 6 frames.
  void seconds(double s) { frame(static_cast<int>(std::lround(s / kDt))); }

  // Looked up on each call, so it follows a scene reload; a reference kept from before load() does
  // not.
  game::LevelManager& lm() { return *e->find("GameManager")->getComponent<game::LevelManager>(); }
  game::GameManager& gm() { return game::GameManager::Instance(); }

  // Any object by path from a root, active or not.
  eng::GameObject* at(const std::string& path) {
    // "Level-1/SpawnPoint" splits into root "Level-1" and child path "SpawnPoint". The first root
    // with that name decides the result, even if the child is not found under it.
    const size_t slash = path.find('/');
    const std::string root = path.substr(0, slash);
    for (size_t i = 0; eng::GameObject* r = e->rootObject(i); ++i)
      if (r->name() == root) return slash == std::string::npos ? r : r->findChild(path.substr(slash + 1));
    return nullptr;
  }
  eng::GameObject& must(const std::string& path) {
    eng::GameObject* o = at(path);
    if (!o) ADD_FAILURE() << "no object at " << path;
    return *o;
  }
  bool active(const std::string& path) { return must(path).activeInHierarchy(); }
  std::string alert() { return must("HUD/Alert").getComponent<eng::Text>()->text(); }
  eng::Text& timerText() { return *must("HUD/Timer/Timer_txt").getComponent<eng::Text>(); }
  float slider(const std::string& name) { return must("HUD/ArmPanel/" + name).getComponent<eng::Slider>()->value(); }
  eng::Button& excavatorButton() { return *must("HUD/Exacavator").getComponent<eng::Button>(); }
  float circleScale() { return must("HUD/MiniMapCircle").localScale().x; }
  float panelX() { return must("HUD/ArmPanel").localPosition().x; }
  bool driveCanvasOn() { return must("DriveCanvas").getComponent<eng::Canvas>()->enabled(); }
  eng::AudioSource& fx() { return *must("FXAudioSource").getComponent<eng::AudioSource>(); }
  float timeScale() { return e->time.timeScale(); }
  std::string dest(int level, int i) { return "Level-" + std::to_string(level) + "/Destinations/D" + std::to_string(i); }
  bool logged(const std::string& line) {
    for (auto& d : debug)
      if (d == line) return true;
    return false;
  }
  int errorsMentioning(const std::string& what) {
    int n = 0;
    // Counts lines, not occurrences: a line that holds the text twice adds one.
    for (auto& l : errors) n += l.find(what) != std::string::npos;
    return n;
  }
  // "GameManager" here is the scene object that carries the LevelManager, not the
  // game::GameManager singleton that gm() returns.
  void send(const char* command, const eng::Arg& arg = eng::Arg::none()) { e->sendMessage("GameManager", command, arg); }

  dev::HeadlessServices services;
  std::unique_ptr<eng::Engine> e;
  std::vector<std::string> errors, debug;
};

}  // namespace leveltest
