#pragma once
// One run of the game: the services, the engine, the build's scenes and the
// run options. Headless runs, window runs and tests all go through it.
#include <functional>
#include <memory>
#include <string>

#include "app/options.h"
#include "app/script.h"
#include "device/headless.h"
#include "platform/engine.h"

namespace app {

class TraceWriter;
class TempFolder;

class Session {
 public:
  // `services` may be null: headless services are created.
  explicit Session(const Options& o, std::unique_ptr<dev::Services> services = nullptr);
  ~Session();

  // Loads the build table and the first scene. Returns false with errors logged.
  bool start();
  // The part of start() before the first scene is built: the build table, the script and
  // the first scene's file read. start() does it when it has not been done.
  bool prepare();
  // One frame of `dt` seconds of real time: script actions, then the engine frame.
  bool step(double dt);
  // Headless loop until quit, the frame limit or a failed script.
  int runHeadless();
  void finish();

  eng::Engine& engine() { return *engine_; }
  dev::Services& services() { return *services_; }
  dev::HeadlessServices* headless() { return headless_; }
  const Options& options() const { return opts_; }
  bool failed() const { return failed_; }
  // A --script run whose every line has run.
  bool scriptFinished() const { return hasScript_ && script_.finished(); }
  int exitCode = 0;
  // Runs at the start of every step, before the script: a built-in player acting as the user.
  std::function<void()> beforeFrame;

 private:
  Options opts_;
  std::unique_ptr<TempFolder> tempData_;  // goes last: the engine saves into it on the way out
  std::unique_ptr<dev::Services> services_;
  dev::HeadlessServices* headless_ = nullptr;
  std::unique_ptr<eng::Engine> engine_;
  std::unique_ptr<eng::PhysicsHook> physics_;
  std::unique_ptr<TraceWriter> trace_;
  Script script_;
  bool hasScript_ = false;
  bool failed_ = false;
  int prepared_ = 0;  // 1 done, -1 failed
};

// Reads assets/scenes/build.json into the engine's build table.
bool loadBuildTable(eng::Engine& e, std::string& error);
// Runs --check; returns the process exit code.
int runCheck(const Options& o);

// Hooks that later layers set: the physics world factory, extra per-session setup.
using PhysicsFactory = std::unique_ptr<eng::PhysicsHook> (*)(eng::Engine&);
PhysicsFactory& physicsFactory();

}  // namespace app
