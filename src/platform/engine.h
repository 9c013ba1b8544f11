#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "device/device.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/object.h"
#include "platform/registry.h"
#include "platform/settings.h"

namespace eng {

struct SceneDef;
class Ui;

// Game time and frame time. Game time is counted in integer nanoseconds so that
// waits and invocations fall on exact frames and headless runs repeat bit for bit.
struct Time {
  float timeScale() const { return timeScale_; }
  float deltaTime() const { return inFixedStep_ ? fixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  double time() const { return static_cast<double>(gameNs_) * 1e-9; }
  double unscaledTime() const { return static_cast<double>(unscaledNs_) * 1e-9; }
  int64_t gameNs() const { return gameNs_; }
  // "Now" for a wait or a timed invocation: before the fixed steps of a frame (input,
  // start) game time still reads the previous frame's end, yet what is scheduled there
  // runs at this frame's time, so that is where its period counts from.
  int64_t scheduleNs() const { return gameNs_ + aheadNs_; }
  uint64_t frameCount() const { return frame_; }
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  int maxFixedStepsPerFrame = 5;
  int targetFrameRate = -1;  // -1: the device's default

 private:
  friend class Engine;
  float timeScale_ = 1;
  float deltaTime_ = 0, unscaledDeltaTime_ = 0;
  int64_t gameNs_ = 0, unscaledNs_ = 0, accumulatorNs_ = 0;
  int64_t aheadNs_ = 0;  // this frame's game-time step while it has not been taken yet
  uint64_t frame_ = 0;
  bool inFixedStep_ = false;
};

// A scene loading in the background: progress rises over a few frames, then the switch happens.
class AsyncOperation {
 public:
  float progress() const { return progress_; }
  bool isDone() const { return done_; }
  int sceneIndex() const { return index_; }

 private:
  friend class Engine;
  int index_ = 0;
  float progress_ = 0;
  bool done_ = false;
};

// Hooks through which physics follows the objects it simulates.
class PhysicsHook {
 public:
  virtual ~PhysicsHook() = default;
  virtual void step(float dt) = 0;  // one fixed step: sync, simulate, report triggers
  virtual void objectActiveChanged(GameObject& o, bool active) {}
  virtual void objectDestroyed(GameObject& o) {}
  virtual void sceneUnloaded() {}
};

// What a trace records. Every method has a default that ignores the event.
class TraceHook {
 public:
  virtual ~TraceHook() = default;
  virtual void active(const GameObject& o, bool on) {}
  virtual void text(const GameObject& o, std::string_view text) {}
  virtual void timeScale(float v) {}
  virtual void scene(int index) {}
  virtual void setting(std::string_view key, int value) {}
  virtual void log(LogKind kind, std::string_view line) {}
};

struct SceneEntry {
  std::string name;
  std::string file;
};

class Engine {
 public:
  explicit Engine(dev::Services& services);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  static Engine& current();
  static Engine* currentOrNull();
  // Distinct for every engine of the process, so statics that hold handles can tell
  // a handle of an earlier engine from one of this engine.
  uint64_t serial() const { return serial_; }

  // ---- the frame -------------------------------------------------------------
  void frame(double realDelta);
  void quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  // A scene switch failed (its errors were logged and the game was told to quit).
  bool sceneLoadFailed() const { return sceneLoadFailed_; }
  void shutdown();  // app quit callbacks, final settings flush

  // ---- services ----------------------------------------------------------------
  Log log;
  Time time;
  Input input;
  Settings settings;
  dev::Services& services;
  PhysicsHook* physics = nullptr;
  TraceHook* trace = nullptr;
  std::unique_ptr<Ui> ui;
  // The player's sound setting, as the game last applied it: false silences everything
  // the audio output plays (music, vehicles, one-shots, clicks). Kept across scenes.
  bool soundOn = true;
  // The player's volumes, 0..1, by SoundGroup (machines, music, interface). They scale
  // what each source plays; soundOn still silences all of them.
  float volumes[3] = {1, 1, 1};
  void setTimeScale(float v);

  // ---- objects -----------------------------------------------------------------
  GameObject& createObject(std::string_view name, GameObject* parent = nullptr);
  void destroy(GameObject& o);        // whole object with children, at the end of the frame
  // Destroying many objects at once (a scene unload, a failed load): between these,
  // index entries are swept once at the end instead of searched for one by one.
  void beginBulkDestroy() { bulkDestroy_ = true; }
  void endBulkDestroy();
  void destroyImmediate(GameObject& o);
  void markPersistent(GameObject& o);  // survives scene loads (moves its root)
  GameObject* object(ObjectId id) const;
  Component* component(ComponentId id) const;
  Component* addComponent(GameObject& o, const TypeInfo& type);

  // Lookups: active objects only; exact, case-sensitive; indexed.
  GameObject* find(std::string_view name) const;
  // The same answer as find(name), kept in `cache` until something happens that could
  // change an answer (an object made, destroyed, renamed, activated, deactivated or
  // moved to another parent): for components that look the same names up every frame.
  struct FindCache {
    uint64_t engine = 0, epoch = 0;
    ObjectId id;
  };
  GameObject* find(std::string_view name, FindCache& cache) const;
  // "Name/Child/...": find(Name), then findChild of the rest, kept the same way.
  GameObject* findPath(std::string_view path, FindCache& cache) const;
  GameObject* findWithTag(std::string_view tag) const;
  // Appends every active object with the tag to `out` (cleared first).
  void findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const;
  template <class T>
  T* findObjectOfType() const {
    return static_cast<T*>(findComponentOfType(std::type_index(typeid(T))));
  }
  Component* findComponentOfType(std::type_index t) const;
  template <class T>
  void findObjectsOfType(std::vector<T*>& out) const {
    out.clear();
    const std::vector<uint32_t>* list = typeList(std::type_index(typeid(T)));
    if (!list) return;
    for (uint32_t s : *list)
      if (auto* c = comps_[s].ptr; c && c->gameObject().activeInHierarchy()) out.push_back(static_cast<T*>(c));
  }
  const std::vector<uint32_t>& rootSlots() const { return roots_; }
  template <class F>
  void forEachObject(F&& fn) const {
    for (auto& s : objs_)
      if (s.ptr) fn(*s.ptr);
  }
  GameObject* rootObject(size_t i) const { return i < roots_.size() ? objs_[roots_[i]].ptr.get() : nullptr; }
  size_t objectCount() const { return liveObjects_; }

  // ---- by-name commands -----------------------------------------------------------
  // Runs `name` on every component of `target` that has it; logs an error when none does.
  // Returns how many answered.
  int sendMessage(GameObject& target, std::string_view name, const Arg& arg = Arg::none());
  int sendMessage(std::string_view objectName, std::string_view name, const Arg& arg = Arg::none());

  // ---- triggers (fed by physics) ----------------------------------------------------
  enum class TriggerPhase { Enter, Stay, Exit };
  void sendTrigger(GameObject& receiver, GameObject& other, TriggerPhase phase);

  // ---- scheduling -------------------------------------------------------------------
  void invoke(Component& c, std::string_view method, float delay, float period);
  void cancelInvoke(Component& c, const std::string_view* method);
  bool isInvoking(const Component& c, std::string_view method) const;
  void startSequence(Component& c, Task t);
  void stopSequences(Component& c);

  // ---- scenes -----------------------------------------------------------------------
  std::vector<SceneEntry> buildScenes;  // index = build index
  void loadScene(int index);            // at the end of this frame
  bool loadScene(std::string_view name);
  std::shared_ptr<AsyncOperation> loadSceneAsync(int index);
  int activeSceneIndex() const { return sceneIndex_; }
  const std::string& activeSceneName() const;
  // Loads a scene now (start-up, tests). Returns false with errors logged.
  bool loadSceneNow(int index);
  // For tests and tools. With `errorsOut` the problems are handed back instead of logged.
  bool loadSceneFile(const std::string& file, int index = -1, std::vector<LoadError>* errorsOut = nullptr);
  std::string assetDir;
  // Parsed scene files stay cached: reloading a level does not touch the disk.
  const SceneDef* sceneDef(const std::string& file, std::vector<LoadError>& errors);
  void setInstantiating(bool on) { instantiating_ = on; }
  SceneHandle activeScene() const { return sceneHandle_; }
  // True while a scene (or the whole engine) is being torn down: objects go without
  // their usual callbacks, so modules must not run game code then.
  bool unloading() const { return unloading_; }
  void awakeTree(GameObject& root);
  // --check builds scenes without ever creating (awaking) their components.
  bool createOnly = false;  // after a scene or prefab was instantiated

  // Observers of component life, for modules that keep their own lists (UI, render, audio).
  struct ComponentListener {
    virtual ~ComponentListener() = default;
    virtual void added(Component& c) {}
    virtual void removed(Component& c) {}
  };
  void addComponentListener(ComponentListener* l) { listeners_.push_back(l); }
  void removeComponentListener(ComponentListener* l);

  // Called when a text label changes (trace).
  void notifyText(const GameObject& o, std::string_view text) {
    if (trace) trace->text(o, text);
  }

 private:
  friend class GameObject;
  friend class Component;

  struct ObjSlot {
    std::unique_ptr<GameObject> ptr;
    uint32_t gen = 1;
  };
  struct CompSlot {
    Component* ptr = nullptr;
    uint32_t gen = 1;
  };
  struct Invocation {
    ComponentId comp;
    const CommandDesc* cmd;
    int64_t dueNs;
    int64_t periodNs;  // < 0: once
    bool dead;
  };
  struct Sequence {
    ComponentId comp;
    Task::Handle h;
    bool dead;
  };

  void indexName(GameObject& o, bool add);
  void indexTag(GameObject& o, bool add);
  void setActive(GameObject& o, bool on);
  void refreshActive(GameObject& o, bool parentActive);
  void awakeComponent(Component& c);
  void destroyNow(GameObject& o);
  void freeComponent(Component& c);
  bool bulkDestroy_ = false;
  std::vector<uint32_t> bulkFreedObjs_, bulkFreedComps_;
  void resumeDue();
  void runInvocations();
  bool resumeOne(size_t i);
  bool isRunning(Task::Handle h) const;
  void endOfFrame();
  void switchScene(int index);
  void unloadScene();
  void supersedeAsync();
  void snapshot(std::vector<ComponentId>& out) const;

  // Components a pass calls, in creation order. Entries of destroyed components (and
  // of ones that turned out not to override the callback) are only marked, and
  // dropped after the pass, so a pass may destroy or awake components as it goes.
  struct CallList {
    struct Entry {
      uint64_t seq;
      ComponentId id;
    };
    std::vector<Entry> v;
    static constexpr size_t kIdle = SIZE_MAX;
    size_t cursor = kIdle;  // the entry the start pass is at: an insert before it moves it on
    bool dirty = false;
    void insert(const Component& c);
    void drop(size_t i) { v[i].id = {}, dirty = true; }
    void compact();
  };
  template <class F>
  void runPass(CallList& list, uint8_t skipFlag, F&& call);
  void startPass();

  CallList pending_;  // awoken, not started
  CallList fixed_, update_, late_;  // started; cleared of those without the callback
  uint64_t nextSeq_ = 1;

  std::vector<ObjSlot> objs_;
  std::vector<uint32_t> freeObjs_;
  std::vector<CompSlot> comps_;
  std::vector<uint32_t> freeComps_;
  std::vector<ComponentId> order_;  // every live component, in creation order
  bool orderDirty_ = false;
  std::vector<uint32_t> roots_;
  StringMap<std::vector<uint32_t>> byName_;
  StringMap<std::vector<uint32_t>> byTag_;
  std::unordered_map<std::type_index, std::vector<uint32_t>> byType_;
  // Games look the same few types up every frame; hashing a type hashes its name.
  // Entries of byType_ are never erased and keep their address, so they can be cached.
  struct TypeCacheSlot {
    const char* name = nullptr;
    const std::vector<uint32_t>* list = nullptr;
  };
  mutable TypeCacheSlot typeCache_[16];
  const std::vector<uint32_t>* typeList(std::type_index t) const;
  size_t liveObjects_ = 0;

  std::vector<Invocation> invocations_;
  std::vector<Sequence> sequences_;
  std::vector<Task::Handle> running_;  // sequences being resumed, innermost last

  std::vector<ObjectId> destroyQueue_;
  std::vector<ComponentId> scratch_;
  std::vector<ComponentListener*> listeners_;

  int sceneIndex_ = -1;
  SceneHandle sceneHandle_ = 0;
  int pendingScene_ = -1;
  std::shared_ptr<AsyncOperation> pendingAsync_;
  std::unordered_map<std::string, std::unique_ptr<SceneDef>> sceneCache_;
  bool instantiating_ = false;
  bool quitRequested_ = false;
  bool sceneLoadFailed_ = false;
  bool shutDown_ = false;
  bool unloading_ = false;
  uint64_t serial_ = 0;
  uint64_t findEpoch_ = 1;  // bumped by whatever may change a find's answer
};

template <class T>
T* GameObject::addComponent() {
  return static_cast<T*>(engine_->addComponent(*this, Registry::get().of<T>()));
}

}  // namespace eng
