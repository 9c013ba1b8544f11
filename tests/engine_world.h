#pragma once
// A small world for engine tests: headless services, an engine whose log is
// captured, temp folders for scene files, and a recording component.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/headless.h"
#include "platform/engine.h"
#include "platform/scene_file.h"

namespace enginetest {

// Every callback a Recorder sees, as "label:event".
std::vector<std::string>& journal();

class Recorder : public eng::Component {
 public:
  std::string label = "r";
  int count = 0;
  float speed = 0;
  eng::Color tint;
  eng::ObjectRef other;
  int lastInt = 0;
  float lastFloat = 0;
  std::string lastText;
  bool destroySelfInUpdate = false;

  void awake() override { note("awake"); }
  void onEnable() override { note("enable"); }
  void onDisable() override { note("disable"); }
  void start() override { note("start"); }
  void fixedUpdate() override { note("fixed"); }
  void update() override;
  void lateUpdate() override { note("late"); }
  void onDestroy() override { note("destroy"); }
  void onAppQuit() override { note("quit"); }

  void ping() { note("ping"); }
  void mark() { note("mark"); }
  void other2() { note("other2"); }
  void takeInt(int v) { lastInt = v, note("int"); }
  void takeFloat(float v) { lastFloat = v, note("float"); }
  void takeText(std::string_view v) { lastText = v, note("text"); }
  eng::Task wait(int tenths);  // notes "seq-begin", waits tenths/10 s, notes "seq-end"
  void note(const std::string& what) { journal().push_back(label + ":" + what); }
  static void describe(eng::TypeBuilder<Recorder>& b);

 private:
  void secret() { note("secret"); }
};

class World : public ::testing::Test {
 protected:
  World();
  ~World() override;
  void run(int frames, double dt = 0.1);
  eng::GameObject& make(const std::string& name, eng::GameObject* parent = nullptr);
  Recorder& recorder(eng::GameObject& o, const std::string& label);
  // Writes `text` to a fresh file under the test's temp folder; returns its path.
  std::string write(const std::string& relPath, const std::string& text);
  bool logged(const std::string& needle) const;
  int errorCount() const { return static_cast<int>(errors.size()); }

  dev::HeadlessServices services;
  eng::Engine e{services};
  std::filesystem::path dir;
  std::vector<std::string> errors, warnings;
};

}  // namespace enginetest
