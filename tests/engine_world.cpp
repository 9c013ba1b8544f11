/*
 * Backs the engine tests with one process-wide journal and a fixture that runs an engine inside
 * its own temp folder. Recorder callbacks append "label:event" lines to the journal as frames run,
 * while a log listener copies errors and warnings into the fixture's lists. Constructing a World
 * empties the journal, so a test reads its own events, and destroying it deletes the folder.
 */
#include "engine_world.h"

#include <atomic>
#include <unistd.h>

namespace enginetest {

std::vector<std::string>& journal() {
  static std::vector<std::string> j;
  return j;
}

void Recorder::update() {
  note("update");
  // The note comes first, so the journal holds this update even when the object is then destroyed.
  if (destroySelfInUpdate) engine().destroy(gameObject());
}

eng::Task Recorder::wait(int tenths) {
  note("seq-begin");
  // Dividing by 10.0f keeps the fraction: wait(5) suspends for 0.5 s.
  co_await eng::waitSeconds(static_cast<float>(tenths) / 10.0f);
  note("seq-end");
}

void Recorder::describe(eng::TypeBuilder<Recorder>& b) {
  b.field("label", &Recorder::label)
      .field("count", &Recorder::count)
      .field("speed", &Recorder::speed)
      .field("tint", &Recorder::tint)
      .field("other", &Recorder::other)
      .command("ping", &Recorder::ping)
      .command("mark", &Recorder::mark)
      .command("other2", &Recorder::other2)
      .command("takeInt", &Recorder::takeInt)
      .command("takeFloat", &Recorder::takeFloat)
      .command("takeText", &Recorder::takeText)
      .command("wait", &Recorder::wait)
      .command("secret", &Recorder::secret);
}
EXC_COMPONENT(Recorder)

World::World() {
  static std::atomic<int> n{0};
  // The process id separates parallel test runs, and the counter separates Worlds within one
  // process.
  dir = std::filesystem::temp_directory_path() /
        ("exc-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  e.assetDir = dir.string();
  e.settings.openInMemory();
  e.log.quiet = true;
  e.log.addListener([this](eng::LogKind k, std::string_view line) {
    if (k == eng::LogKind::Error) errors.emplace_back(line);
    if (k == eng::LogKind::Warning) warnings.emplace_back(line);
  });
  journal().clear();
}

World::~World() {
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
}

void World::run(int frames, double dt) {
  for (int i = 0; i < frames; ++i) e.frame(dt);
}

eng::GameObject& World::make(const std::string& name, eng::GameObject* parent) { return e.createObject(name, parent); }

Recorder& World::recorder(eng::GameObject& o, const std::string& label) {
  auto* r = o.addComponent<Recorder>();
  // Anything noted during addComponent still carries the default label "r".
  r->label = label;
  return *r;
}

std::string World::write(const std::string& relPath, const std::string& text) {
  const auto p = dir / relPath;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
  return p.string();
}

bool World::logged(const std::string& needle) const {
  for (auto& l : errors)
    if (l.find(needle) != std::string::npos) return true;
  return false;
}

}  // namespace enginetest
