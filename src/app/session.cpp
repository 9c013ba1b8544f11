#include "app/session.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/data_folder.h"
#include "app/dev_tools.h"
#include "game/level/LevelFile.h"
#include "game/core/Preferences.h"
#include "game/menus/SaveNotice.h"
#include "platform/contract.h"
#include "platform/scene_file.h"
#include "platform/ui.h"

namespace app {

// A session reads this once, in its constructor, so a factory stored later does not reach it.
PhysicsFactory& physicsFactory() {
  static PhysicsFactory f = nullptr;
  return f;
}

// One line per event: "<seconds> <kind> <details>", seconds of unscaled time.
class TraceWriter : public eng::TraceHook {
 public:
  explicit TraceWriter(eng::Engine& e) : e_(e) {}
  void line(const char* kind, const std::string& details) {
    std::printf("%.3f %s %s\n", e_.time.unscaledTime(), kind, details.c_str());
  }
  void active(const eng::GameObject& o, bool on) override { line("active", o.name() + (on ? " 1" : " 0")); }
  void text(const eng::GameObject& o, std::string_view t) override {
    // Newlines become bars so that one event stays on one output line.
    std::string flat(t);
    for (char& c : flat)
      if (c == '\n') c = '|';
    line("text", o.name() + " " + flat);
  }
  void timeScale(float v) override {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    line("timescale", b);
  }
  void scene(int index) override { line("scene", std::to_string(index)); }
  void setting(std::string_view k, int v) override { line("setting", std::string(k) + " " + std::to_string(v)); }
  void log(eng::LogKind k, std::string_view l) override { line(k == eng::LogKind::Debug ? "log" : "error", std::string(l)); }

 private:
  eng::Engine& e_;
};

bool loadBuildTable(eng::Engine& e, std::string& error) {
  const std::string file = e.assetDir + "/scenes/build.json";
  std::ifstream in(file);
  if (!in) {
    error = file + ": cannot open the build list";
    return false;
  }
  // Broken JSON and missing keys both arrive as exceptions and end in one message that starts with
  // the file name.
  try {
    auto j = nlohmann::json::parse(in);
    e.buildScenes.clear();
    for (auto& s : j.at("scenes")) e.buildScenes.push_back({s.at("name").get<std::string>(), e.assetDir + "/scenes/" + s.at("file").get<std::string>()});
  } catch (const std::exception& ex) {
    error = file + ": " + ex.what();
    return false;
  }
  return true;
}

Session::Session(const Options& o, std::unique_ptr<dev::Services> services) : opts_(o), services_(std::move(services)) {
  if (!services_) {
    auto h = std::make_unique<dev::HeadlessServices>();
    headless_ = h.get();
    if (o.online) h->reachable = dev::Reachability::ViaLocalArea;
    if (o.location) h->configureLocation(o.location);
    services_ = std::move(h);
  }
  engine_ = std::make_unique<eng::Engine>(*services_);
  if (o.trace) {
    trace_ = std::make_unique<TraceWriter>(*engine_);
    engine_->trace = trace_.get();
    engine_->log.quiet = true;  // every line reaches stdout through the trace
  }
  if (auto f = physicsFactory()) {
    physics_ = f(*engine_);
    engine_->physics = physics_.get();
  }
  if (opts_.dataDir.empty()) {
    std::string note;
    tempData_ = chooseDataDir(opts_, note);
    if (!note.empty()) engine_->log.warning(note);
  }
  engine_->settings.setProgress(game::progressKeys());
  engine_->settings.open(opts_.dataDir, &engine_->log);
}

Session::~Session() {
  finish();
  engine_.reset();  // objects go before the physics world they live in
}

bool Session::prepare() {
  if (prepared_) return prepared_ > 0;
  prepared_ = -1;
  std::string error;
  if (!loadBuildTable(*engine_, error)) {
    engine_->log.error(error);
    return false;
  }
  if (!opts_.script.empty()) {
    if (!script_.load(opts_.script, error)) {
      engine_->log.error(error);
      return false;
    }
    hasScript_ = true;
  }
  // Read and kept: the scene's build below takes it from the engine's cache. A file that
  // fails is read again there, which reports it as always.
  if (opts_.scene >= 0 && opts_.scene < static_cast<int>(engine_->buildScenes.size())) {
    std::vector<eng::LoadError> ignored;
    engine_->sceneDef(engine_->buildScenes[static_cast<size_t>(opts_.scene)].file, ignored);
  }
  prepared_ = 1;
  return true;
}

bool Session::start() {
  if (!prepare()) return false;
  if (opts_.devTools) installDevTools(*engine_);
  game::SaveNotice::install(*engine_);
  return engine_->loadSceneNow(opts_.scene);
}

bool Session::step(double dt) {
  if (beforeFrame) beforeFrame();
  if (hasScript_) {
    std::string error;
    // A failed action ends the run before this frame is simulated.
    if (!script_.advance(*engine_, error)) {
      engine_->log.error(error);
      failed_ = true;
      exitCode = 1;
      return false;
    }
  }
  engine_->frame(dt);
  return !engine_->quitRequested();
}

int Session::runHeadless() {
  const double dt = 1.0 / opts_.fps;
  long limit = opts_.frames;
  if (opts_.seconds > 0) limit = static_cast<long>(opts_.seconds * opts_.fps + 0.5);
  if (limit < 0) limit = hasScript_ ? -1 : static_cast<long>(opts_.fps * 10);
  for (long n = 0; limit < 0 || n < limit; ++n) {
    if (!step(dt)) break;
    if (hasScript_ && script_.finished() && limit < 0) break;
  }
  finish();
  if (engine_->sceneLoadFailed()) failed_ = true;  // a level that cannot load fails the run
  if (engine_->settings.pending()) {
    // The save at exit was the last chance: a run that lost settings did not succeed.
    engine_->log.error("settings were not saved at exit (" + engine_->settings.failureWhy() + "); the changes of this run are lost");
    failed_ = true;
  }
  return failed_ ? (exitCode ? exitCode : 1) : exitCode;
}

// Called at the end of runHeadless and again by the destructor, so Engine::shutdown has to bear a
// second call.
void Session::finish() {
  if (engine_) engine_->shutdown();
}

namespace {
// A file given to --check is a level file when it is a JSON object with a level's keys and
// no scene's: what it holds decides, not where it lies. Anything unreadable goes to the
// scene check, which words the error.
bool looksLikeLevelFile(const std::string& file) {
  eng::json j;
  std::vector<eng::LoadError> errors;
  if (!eng::readJsonFile(file, eng::kMaxSceneFileBytes, j, errors)) return false;
  return j.is_object() && !j.contains("objects") && (j.contains("layout") || j.contains("steps"));
}
}  // namespace

int runCheck(const Options& o) {
  dev::HeadlessServices services;
  eng::Engine e(services);
  e.settings.openInMemory();
  std::string error;
  if (!loadBuildTable(e, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::vector<std::pair<std::string, int>> files;
  if (o.checkFiles.empty())
    for (size_t i = 0; i < e.buildScenes.size(); ++i) files.push_back({e.buildScenes[i].file, static_cast<int>(i)});
  for (auto& f : o.checkFiles) {
    // A file given by hand is checked against the build index of the scene it stands in for.
    int idx = -1;
    const std::string base = std::filesystem::path(f).filename().string();
    for (size_t i = 0; i < e.buildScenes.size(); ++i)
      if (std::filesystem::path(e.buildScenes[i].file).filename().string() == base) idx = static_cast<int>(i);
    files.push_back({f, idx});
  }
  int bad = 0;
  // Level files: the shipped ones with the build list, a given file when it reads as one.
  std::vector<std::string> levels;
  if (o.checkFiles.empty()) {
    std::error_code ec;
    for (auto& entry : std::filesystem::directory_iterator(e.assetDir + "/levels", ec))
      if (entry.path().extension() == ".json") levels.push_back(entry.path().string());
    std::sort(levels.begin(), levels.end());
  }
  for (auto it = files.begin(); it != files.end();)
    if (o.checkFiles.empty() || !looksLikeLevelFile(it->first))
      ++it;
    else
      levels.push_back(it->first), it = files.erase(it);
  const std::string assets = e.assetDir + "/";
  for (const std::string& file : levels) {
    game::LevelFile level;
    std::vector<eng::LoadError> errors;
    game::readLevelFile(file, level, errors);
    for (auto& err : errors) std::fprintf(stderr, "%s\n", err.text().c_str());
    const bool inAssets = o.checkFiles.empty() && file.rfind(assets, 0) == 0;
    if (errors.empty())
      std::printf("ok: %s\n", inAssets ? file.c_str() + assets.size() : file.c_str());
    else
      ++bad;
  }
  for (auto& [file, idx] : files) {
    auto errors = eng::checkScene(e, file, idx);
    for (auto& err : errors) std::fprintf(stderr, "%s\n", err.text().c_str());
    // Build-list scenes by their place in the asset folder, so every build and checkout prints the same.
    const std::string root = e.assetDir + "/";
    const bool inAssets = o.checkFiles.empty() && file.rfind(root, 0) == 0;
    if (errors.empty())
      std::printf("ok: %s\n", inAssets ? file.c_str() + root.size() : file.c_str());
    else
      ++bad;
  }
  return bad ? 1 : 0;
}

}  // namespace app
