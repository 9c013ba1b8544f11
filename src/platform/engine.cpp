/*
 * Runs the game world: objects and their components, lookups by name, tag and type, timed calls,
 * coroutines and scene changes, advanced by frame(). Objects and components sit in slots addressed
 * by index plus generation, so a handle kept after destruction resolves to null. A new component
 * is awoken once its object is active, then the start pass moves it into the lists that the fixed,
 * update and late passes walk. Queued destruction and requested scene loads wait for the end of
 * the frame. Callbacks may create, destroy or schedule during a walk, so loops go by index, over
 * copies, or leave dead entries for a later sweep.
 */
#include "platform/engine.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/scene_file.h"
#include "platform/ui.h"

namespace eng {

namespace {
// The engine that handles resolve against. The constructor, the destructor and frame() point it at
// their own engine, so with several alive it follows the one being worked on.
Engine* gCurrent = nullptr;
std::vector<Engine*>& liveEngines() {
  static std::vector<Engine*> v;
  return v;
}

// Rounds to nearest instead of truncating, so a frame time just below a whole nanosecond in binary
// does not lose one.
int64_t toNs(double s) { return static_cast<int64_t>(std::llround(s * 1e9)); }
// Authored durations are decimal seconds held in floats: 0.2f is 0.200000003 s, which
// would make a wait of 0.2 s miss the frame at 0.2 s. Round them to whole microseconds.
int64_t floatSecondsToNs(float s) {
  if (!(s > 0)) return 0;  // negative and NaN waits are no wait
  // The cap of 1e9 seconds becomes 1e18 ns, which still fits in 64 bits (about 9.2e18) and also
  // tames infinity. For 0.2f the product is about 200000.003 us, which rounds to 200000 us,
  // exactly 200000000 ns.
  const double us = std::min(static_cast<double>(s), 1e9) * 1e6;
  return static_cast<int64_t>(std::llround(us)) * 1000;
}

// Free lists by 64-byte size class for coroutine frames.
struct FramePool {
  // Indexed by block size divided by 64, so list 2 holds 128-byte blocks. Blocks of 4096 bytes and
  // up have no list.
  std::vector<void*> lists[64];
  ~FramePool() {
    for (auto& l : lists)
      for (void* p : l) ::operator delete(p);
  }
};
FramePool& pool() {
  static FramePool p;
  return p;
}
}  // namespace

// Under AddressSanitizer frames go straight to the heap, so a sequence used after
// it was destroyed is caught instead of landing in a pooled block.
#if defined(__SANITIZE_ADDRESS__)
#define EXC_FRAME_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EXC_FRAME_POOL 0
#endif
#endif
#ifndef EXC_FRAME_POOL
#define EXC_FRAME_POOL 1
#endif

// Rounds the request up to a multiple of 64: a 100-byte frame gives (100 + 63) / 64 = 1, wait for
// 2 only from 65 + 63 up, so 100 lands in class 2 and takes a 128-byte block. Requests above 4032
// bytes fall in class 64 or higher and go to the heap.
void* taskFrameAlloc(std::size_t n) {
  if (!EXC_FRAME_POOL) return ::operator new(n);
  const size_t cls = (n + 63) / 64;
  if (cls < 64) {
    auto& l = pool().lists[cls];
    if (!l.empty()) {
      void* p = l.back();
      l.pop_back();
      return p;
    }
    // Allocates the full class size, not n, because the block may later be handed to a bigger
    // frame of the same class.
    return ::operator new(cls * 64);
  }
  return ::operator new(n);
}

// Needs the same n that taskFrameAlloc was given, since the list is chosen from it alone. Growing
// the list can throw, which a noexcept function must not let out; the block then goes to the heap
// instead of the pool.
void taskFrameFree(void* p, std::size_t n) noexcept {
  const size_t cls = (n + 63) / 64;
  if (EXC_FRAME_POOL && cls < 64) {
    try {
      pool().lists[cls].push_back(p);
      return;
    } catch (...) {
    }
  }
  ::operator delete(p);
}

// Stores the due time in the promise; resumeDue compares it with game time, so the wait stretches
// with the time scale and stands still while that is 0.
void WaitSeconds::await_suspend(Task::Handle h) const noexcept {
  Engine& e = Engine::current();
  h.promise().wait = WaitKind::Seconds;
  h.promise().dueNs = e.time.scheduleNs() + floatSecondsToNs(seconds);
}
void WaitFrame::await_suspend(Task::Handle h) const noexcept {
  h.promise().wait = WaitKind::Frame;
  // resumeDue asks for a frame number greater than this one. A sequence started in update()
  // therefore does not resume in the same frame's sequence phase.
  h.promise().frame = Engine::current().time.frameCount();
}
// Without an operation, or with a finished one, the coroutine does not suspend at all.
bool WaitLoad::await_ready() const noexcept { return !op || op->isDone(); }

namespace {
FailureHandler gFailure = nullptr;
}
FailureHandler setFailureHandler(FailureHandler h) { return std::exchange(gFailure, h); }
// The handler runs first, but one that returns does not prevent the abort, so callers can rely on
// this function not returning normally.
void handleFailure(const char* what) {
  if (gFailure) gFailure(what);
  std::fprintf(stderr, "fatal: %s\n", what);
  std::abort();
}

// Yields null when no engine exists, so a handle can still be resolved after the last engine is
// gone.
GameObject* resolveObject(ObjectId id) { return gCurrent ? gCurrent->object(id) : nullptr; }
Component* resolveComponent(ComponentId id) { return gCurrent ? gCurrent->component(id) : nullptr; }
ObjectRef::ObjectRef(const GameObject* o) : id_(o ? o->id() : ObjectId{}) {}

// ---- Component -----------------------------------------------------------------------

Engine& Component::engine() const { return object_->engine(); }
bool Component::isActiveAndEnabled() const { return enabled_ && object_->activeInHierarchy(); }
void Component::setEnabled(bool on) {
  if (enabled_ == on) return;
  enabled_ = on;
  // The callbacks go out only to an awoken component on an active object. In other cases just the
  // flag changes, and awakeComponent or refreshActive reads it when the object becomes active.
  if (object_->activeInHierarchy() && awoken_) on ? onEnable() : onDisable();
}
// The period of -1 marks a one-shot call; zero would mean repeating.
void Component::invoke(std::string_view m, float delay) { engine().invoke(*this, m, delay, -1); }
void Component::invokeRepeating(std::string_view m, float delay, float period) { engine().invoke(*this, m, delay, period); }
void Component::cancelInvoke() { engine().cancelInvoke(*this, nullptr); }
void Component::cancelInvoke(std::string_view m) { engine().cancelInvoke(*this, &m); }
bool Component::isInvoking(std::string_view m) const { return engine().isInvoking(*this, m); }
void Component::startSequence(Task t) { engine().startSequence(*this, std::move(t)); }
void Component::stopAllSequences() { engine().stopSequences(*this); }

// ---- GameObject ------------------------------------------------------------------------

void GameObject::setName(std::string_view n) {
  // The index is keyed by the current name, so the entry has to go before name_ changes and come
  // back after. Otherwise the old name would keep pointing at this object.
  engine_->indexName(*this, false);
  name_ = n;
  engine_->indexName(*this, true);
}
void GameObject::setTag(std::string_view t) {
  // Same order as for names. An empty tag is not indexed, so for a first tag the removal does
  // nothing.
  engine_->indexTag(*this, false);
  tag_ = t;
  engine_->indexTag(*this, true);
}
void GameObject::setActive(bool on) { engine_->setActive(*this, on); }
// UINT32_MAX is the slot number that stands for "no parent".
GameObject* GameObject::parent() const { return parent_ == UINT32_MAX ? nullptr : engine_->objs_[parent_].ptr.get(); }
GameObject* GameObject::child(size_t i) const { return i < children_.size() ? engine_->objs_[children_[i]].ptr.get() : nullptr; }

// Walks one name per level: "Panel/Title" looks for a child Panel, then for Title below it.
// Inactive children are found too, the first of equal names wins, and an empty path gives the
// object itself.
GameObject* GameObject::findChild(std::string_view path) const {
  const GameObject* cur = this;
  while (!path.empty() && cur) {
    const size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    const GameObject* next = nullptr;
    for (size_t i = 0; i < cur->childCount(); ++i)
      if (cur->child(i)->name() == part) {
        next = cur->child(i);
        break;
      }
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return const_cast<GameObject*>(cur);
}

void GameObject::setParent(GameObject* p, bool keepWorld) {
  // Walks up from the new parent; meeting this object on the way means the move would close a
  // loop, and the recursive walks over the tree would not end.
  for (const GameObject* a = p; a; a = a->parent())
    if (a == this) {
      engine_->log.error("cannot move " + path() + " below " + p->path() + ": it would contain itself");
      return;
    }
  // The world pose has to be read before relinking, because it is computed through the parent
  // chain that is about to change.
  const Mat4 world = worldMatrix();
  const Quat worldRot = rotation();
  auto& e = *engine_;
  // Results of findPath depend on the hierarchy, so the cached ones must lapse.
  ++e.findEpoch_;
  if (GameObject* old = parent()) {
    auto& c = old->children_;
    c.erase(std::remove(c.begin(), c.end(), id_.slot), c.end());
  } else {
    e.roots_.erase(std::remove(e.roots_.begin(), e.roots_.end(), id_.slot), e.roots_.end());
  }
  if (p) {
    parent_ = p->id_.slot;
    p->children_.push_back(id_.slot);
    // The subtree now lives and dies with its new parent's scene (or persists with it).
    std::vector<GameObject*> stack{this};
    while (!stack.empty()) {
      GameObject* g = stack.back();
      stack.pop_back();
      g->scene_ = p->scene_;
      for (size_t i = 0; i < g->childCount(); ++i) stack.push_back(g->child(i));
    }
  } else {
    // The object becomes a root but keeps its scene_, so a persistent object stays persistent
    // after leaving its parent.
    parent_ = UINT32_MAX;
    e.roots_.push_back(id_.slot);
  }
  // Restores position and rotation only. The local scale is kept as it is, so below a scaled
  // parent the object's world size changes.
  if (keepWorld) {
    setPosition(Vec3(world[3]));
    setRotation(worldRot);
  }
  // The new parent may be active where the old one was not, or the reverse; this sends the
  // matching callbacks down the subtree.
  e.refreshActive(*this, p ? p->activeInHierarchy() : true);
}

std::string GameObject::path() const {
  return parent() ? parent()->path() + "/" + name_ : name_;
}

Mat4 GameObject::localMatrix() const {
  // T * R * S written out: same values as the matrix products, without them.
  Mat4 m = glm::mat4_cast(localRotation_);
  m[0] *= localScale_.x;
  m[1] *= localScale_.y;
  m[2] *= localScale_.z;
  m[3] = Vec4(localPosition_, 1.0f);
  return m;
}
Mat4 GameObject::worldMatrix() const {
  const GameObject* p = parent();
  return p ? p->worldMatrix() * localMatrix() : localMatrix();
}
// Positions go through the chain of local transforms one level at a time (scale,
// rotate, move; the inverse in reverse), which needs no 4x4 products or inverses.
Vec3 GameObject::position() const {
  Vec3 v = localPosition_;
  for (const GameObject* p = parent(); p; p = p->parent()) v = p->localPosition_ + p->localRotation_ * (p->localScale_ * v);
  return v;
}
namespace {
// Recurses to the root first and then undoes one level at a time on the way back. For an unrotated
// root at x = 10 with scale 2, world x = 14 becomes (14 - 10) / 2 = 2. Scales along the chain must
// not be zero, since they are divided by.
Vec3 intoLocalSpaceOf(const GameObject* o, Vec3 w) {
  if (!o) return w;
  w = intoLocalSpaceOf(o->parent(), w);
  return (glm::inverse(o->localRotation()) * (w - o->localPosition())) / o->localScale();
}
}  // namespace
// Multiplies the rotations only; scales in the chain, mirrored ones included, do not enter.
Quat GameObject::rotation() const {
  const GameObject* p = parent();
  return p ? p->rotation() * localRotation_ : localRotation_;
}
void GameObject::setPosition(const Vec3& w) { setLocalPosition(intoLocalSpaceOf(parent(), w)); }
void GameObject::setRotation(const Quat& w) {
  const GameObject* p = parent();
  setLocalRotation(p ? glm::inverse(p->rotation()) * w : w);
}
// In self space the offset is turned by the world rotation but not scaled, so d is a distance in
// world units either way.
void GameObject::translate(const Vec3& d, bool selfSpace) {
  setPosition(position() + (selfSpace ? rotation() * d : d));
}
void GameObject::rotate(const Vec3& axis, float degrees, bool selfSpace) {
  // The axis must not have zero length, because normalising it would divide by zero.
  const Quat r = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
  // Multiplying on the right turns about the object's own axes, on the left about the parent's
  // axes.
  setLocalRotation(selfSpace ? localRotation_ * r : r * localRotation_);
}
Component* GameObject::addComponent(const TypeInfo& type) { return engine_->addComponent(*this, type); }

// ---- Engine ------------------------------------------------------------------------------

Engine::Engine(dev::Services& s) : services(s) {
  // A serial, unlike an address, is not reused, so a FindCache filled under one engine does not
  // match a later one.
  static uint64_t engines = 0;
  serial_ = ++engines;
  gCurrent = this;
  liveEngines().push_back(this);
  Registry::get().finalize();
  objs_.reserve(1024);
  comps_.reserve(2048);
  ui = std::make_unique<Ui>(*this);
  // The trace pointer is tested at each line rather than captured, so a trace attached after
  // construction still receives the log.
  log.addListener([this](LogKind k, std::string_view line) {
    if (trace) trace->log(k, line);
  });
  settings.onSet = [this](std::string_view k, int v) {
    if (trace) trace->setting(k, v);
  };
  assetDir = EXC_ASSET_DIR;
}

Engine::~Engine() {
  // Teardown callbacks may resolve handles, and these have to reach this engine rather than a
  // newer one.
  gCurrent = this;
  unloading_ = true;
  // Coroutine frames go before the objects, so their locals are destroyed while the components
  // they may refer to still exist.
  for (auto& s : sequences_)
    if (s.h) s.h.destroy();
  sequences_.clear();
  beginBulkDestroy();
  // Walks a copy, since an onDestroy may add roots. The pointer test skips a root that another
  // one's callback already destroyed.
  for (uint32_t slot : std::vector<uint32_t>(roots_))
    if (objs_[slot].ptr) destroyNow(*objs_[slot].ptr);
  endBulkDestroy();
  // The UI goes after the objects, so that their onDestroy callbacks still find it.
  ui.reset();
  // Handles go back to the engine made before this one (tests build short-lived ones).
  auto& live = liveEngines();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
  if (gCurrent == this) gCurrent = live.empty() ? nullptr : live.back();
}

Engine& Engine::current() {
  if (!gCurrent) handleFailure("no engine is running");
  return *gCurrent;
}
Engine* Engine::currentOrNull() { return gCurrent; }

void Engine::setTimeScale(float v) {
  if (!(v >= 0) || v > 100) {  // game time never runs backwards (NaN included)
    log.error("time scale " + std::to_string(v) + " is out of range 0-100");
    // Written so that NaN takes the zero branch: NaN and -1 become 0, 250 becomes 100.
    v = std::clamp(v >= 0 ? v : 0.0f, 0.0f, 100.0f);
  }
  if (v == time.timeScale_) return;
  time.timeScale_ = v;
  if (trace) trace->timeScale(v);
}

// The generation must match as well as the slot. If slot 5 was destroyed and refilled, its
// generation went from 1 to 2, so the old handle {5, 1} gives null instead of the new object.
GameObject* Engine::object(ObjectId id) const {
  if (id.slot >= objs_.size()) return nullptr;
  const ObjSlot& s = objs_[id.slot];
  return s.gen == id.gen ? s.ptr.get() : nullptr;
}
Component* Engine::component(ComponentId id) const {
  if (id.slot >= comps_.size()) return nullptr;
  const CompSlot& s = comps_[id.slot];
  return s.gen == id.gen ? s.ptr : nullptr;
}

// Reuses a freed slot before growing the table. A child takes its parent's scene, so an object
// created below a persistent parent survives scene changes as well.
GameObject& Engine::createObject(std::string_view name, GameObject* parent) {
  uint32_t slot;
  if (!freeObjs_.empty()) {
    slot = freeObjs_.back();
    freeObjs_.pop_back();
  } else {
    slot = static_cast<uint32_t>(objs_.size());
    objs_.push_back({});
  }
  ObjSlot& s = objs_[slot];
  s.ptr.reset(new GameObject());
  GameObject& o = *s.ptr;
  o.engine_ = this;
  o.id_ = {slot, s.gen};
  o.name_ = name;
  o.scene_ = sceneHandle_;
  if (parent) {
    o.parent_ = parent->id_.slot;
    o.scene_ = parent->scene_;
    parent->children_.push_back(slot);
  } else {
    roots_.push_back(slot);
  }
  o.activeInHierarchy_ = !parent || parent->activeInHierarchy_;
  // During instantiation the object does not yet count as having been active; awakeTree sets the
  // flag when it reaches it.
  if (o.activeInHierarchy_) o.everActive_ = !instantiating_;
  ++liveObjects_;
  indexName(o, true);
  indexTag(o, true);
  return o;
}

Component* Engine::addComponent(GameObject& o, const TypeInfo& type) {
  std::unique_ptr<Component> c = type.make();
  uint32_t slot;
  if (!freeComps_.empty()) {
    slot = freeComps_.back();
    freeComps_.pop_back();
  } else {
    slot = static_cast<uint32_t>(comps_.size());
    comps_.push_back({});
  }
  c->object_ = &o;
  c->type_ = &type;
  c->id_ = {slot, comps_[slot].gen};
  // The sequence number fixes the creation order that the start, fixed, update and late passes
  // follow. Slots cannot serve for this because they are reused.
  c->seq_ = nextSeq_++;
  comps_[slot].ptr = c.get();
  Component* raw = c.get();
  o.components_.push_back(std::move(c));
  order_.push_back(raw->id_);
  // Listed under each type it is a kind of, so that a search for a base type finds it.
  for (auto& t : type.isA) byType_[t].push_back(slot);
  for (auto* l : listeners_) l->added(*raw);
  // While a tree is being instantiated awake() is held back, so that it does not run on a
  // half-built object; awakeTree does it afterwards.
  if (o.activeInHierarchy_ && !instantiating_) awakeComponent(*raw);
  return raw;
}

void Engine::awakeComponent(Component& c) {
  if (c.awoken_) return;
  // Set before the callback, so an awake() that leads back here through activation does not run
  // twice.
  c.awoken_ = true;
  // Queued before awake() runs, so a component that awake() creates in turn gets its place behind
  // this one.
  if (!c.started_) pending_.insert(c);
  c.awake();
  // awake() may have disabled the component or deactivated its object, and then onEnable is not
  // due.
  if (component(c.id_) == &c && c.enabled() && c.gameObject().activeInHierarchy()) c.onEnable();
}

void Engine::awakeTree(GameObject& root) {
  if (!root.activeInHierarchy_) return;
  root.everActive_ = true;
  // Components first, then children: a parent's components are created before its children's.
  for (size_t i = 0; i < root.components_.size(); ++i) awakeComponent(*root.components_[i]);
  for (size_t i = 0; i < root.children_.size(); ++i)
    if (GameObject* ch = objs_[root.children_[i]].ptr.get()) awakeTree(*ch);
}

void Engine::indexName(GameObject& o, bool add) {
  // Names decide what find returns, so this makes the FindCache entries stale.
  ++findEpoch_;
  auto& v = byName_[o.name_];
  if (add)
    v.push_back(o.id_.slot);
  else
    v.erase(std::remove(v.begin(), v.end(), o.id_.slot), v.end());
}
void Engine::indexTag(GameObject& o, bool add) {
  if (o.tag_.empty()) return;
  auto& v = byTag_[o.tag_];
  if (add)
    v.push_back(o.id_.slot);
  else
    v.erase(std::remove(v.begin(), v.end(), o.id_.slot), v.end());
}

// Returns the first active object in the order the name was indexed; a renamed object goes to the
// end. Inactive ones are passed over, so this cannot be used to reach an object in order to
// activate it.
GameObject* Engine::find(std::string_view name) const {
  auto it = byName_.find(name);
  if (it == byName_.end()) return nullptr;
  for (uint32_t s : it->second)
    if (GameObject* o = objs_[s].ptr.get(); o && o->activeInHierarchy_) return o;
  return nullptr;
}
// Misses are remembered too, as an empty id, so asking repeatedly for an absent name costs one
// lookup per epoch. The epoch moves on creation, destruction, renaming, reparenting and activity
// changes.
GameObject* Engine::find(std::string_view name, FindCache& cache) const {
  if (cache.engine == serial_ && cache.epoch == findEpoch_) return object(cache.id);
  GameObject* o = find(name);
  cache = {serial_, findEpoch_, o ? o->id() : ObjectId{}};
  return o;
}
GameObject* Engine::findPath(std::string_view path, FindCache& cache) const {
  if (cache.engine == serial_ && cache.epoch == findEpoch_) return object(cache.id);
  const size_t slash = path.find('/');
  GameObject* o = find(path.substr(0, slash));
  // The first part has to be an active object, while the parts below it may be inactive, because
  // findChild does not look at activity.
  if (o && slash != std::string_view::npos) o = o->findChild(path.substr(slash + 1));
  cache = {serial_, findEpoch_, o ? o->id() : ObjectId{}};
  return o;
}
GameObject* Engine::findWithTag(std::string_view tag) const {
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return nullptr;
  for (uint32_t s : it->second)
    if (GameObject* o = objs_[s].ptr.get(); o && o->activeInHierarchy_) return o;
  return nullptr;
}
void Engine::findAllWithTag(std::string_view tag, std::vector<GameObject*>& out) const {
  out.clear();
  auto it = byTag_.find(tag);
  if (it == byTag_.end()) return;
  for (uint32_t s : it->second)
    if (GameObject* o = objs_[s].ptr.get(); o && o->activeInHierarchy_) out.push_back(o);
}
const std::vector<uint32_t>* Engine::typeList(std::type_index t) const {
  // Keyed by the address of the type's name: one per type within a binary. Another
  // address for the same type only misses the cache.
  TypeCacheSlot& slot = typeCache_[(reinterpret_cast<uintptr_t>(t.name()) >> 4) & 15];
  if (slot.list && slot.name == t.name()) return slot.list;
  auto it = byType_.find(t);
  if (it == byType_.end()) return nullptr;
  // Keeps a pointer into byType_, which relies on its entries staying in place: lists are emptied
  // but entries are not removed. A type with no entry is not cached, so it is found once the first
  // one is created.
  slot = {t.name(), &it->second};
  return slot.list;
}

Component* Engine::findComponentOfType(std::type_index t) const {
  const std::vector<uint32_t>* list = typeList(t);
  if (!list) return nullptr;
  // Checks the object's activity but not the component's own enabled flag, so a disabled component
  // can be returned.
  for (uint32_t s : *list)
    if (Component* c = comps_[s].ptr; c && c->gameObject().activeInHierarchy_) return c;
  return nullptr;
}

void Engine::setActive(GameObject& o, bool on) {
  if (o.activeSelf_ == on) return;
  o.activeSelf_ = on;
  if (trace && !instantiating_) trace->active(o, on);
  GameObject* p = o.parent();
  refreshActive(o, p ? p->activeInHierarchy_ : true);
}

// Carries a change of activity down the tree. On the way off, a component loses its sequences and
// hears onDisable before the children are handled; timed invocations are kept. On the way on,
// children are refreshed first, so their components awake before this object's own, the reverse of
// awakeTree.
void Engine::refreshActive(GameObject& o, bool parentActive) {
  const bool now = parentActive && o.activeSelf_;
  const bool was = o.activeInHierarchy_;
  if (now != was) {
    o.activeInHierarchy_ = now;
    ++findEpoch_;
    if (!now) {
      for (auto& c : o.components_) {
        stopSequences(*c);
        if (c->awoken_ && c->enabled()) c->onDisable();
      }
    }
    if (physics) physics->objectActiveChanged(o, now);
  }
  for (size_t i = 0; i < o.children_.size(); ++i)
    if (GameObject* ch = objs_[o.children_[i]].ptr.get()) refreshActive(*ch, now);
  if (now && !was && !instantiating_) {
    o.everActive_ = true;
    // Goes by index and rereads the size, because an awake() or onEnable() may add components to
    // this object.
    for (size_t i = 0; i < o.components_.size(); ++i) {
      Component& c = *o.components_[i];
      if (!c.awoken_)
        awakeComponent(c);
      else if (c.enabled())
        c.onEnable();
    }
  }
}

// Only queues: the object stays usable for the rest of the frame, and endOfFrame destroys it. The
// flag stops a second request from queuing it again.
void Engine::destroy(GameObject& o) {
  if (o.pendingDestroy_) return;
  o.pendingDestroy_ = true;
  destroyQueue_.push_back(o.id_);
}

void Engine::destroyImmediate(GameObject& o) { destroyNow(o); }

void Engine::destroyNow(GameObject& o) {
  // Children first, so every onDestroy still sees its parent.
  while (!o.children_.empty()) {
    // The child takes itself off this list as it is destroyed, which is what moves the loop on.
    // The other branch removes an entry whose object is gone.
    GameObject* ch = objs_[o.children_.back()].ptr.get();
    if (ch)
      destroyNow(*ch);
    else
      o.children_.pop_back();
  }
  if (physics) physics->objectDestroyed(o);
  // By index: an onDestroy may add a component to the object on its way out.
  for (size_t i = 0; i < o.components_.size(); ++i) {
    Component& c = *o.components_[i];
    stopSequences(c);
    cancelInvoke(c, nullptr);
    if (c.awoken_) c.onDestroy();
  }
  // Freed in a second loop, so an onDestroy can still reach the other components of the same
  // object.
  for (auto& c : o.components_) freeComponent(*c);
  o.components_.clear();
  // In a bulk teardown the indexes are left stale and swept once by endBulkDestroy, instead of
  // searching the lists for each object.
  if (!bulkDestroy_) {
    indexName(o, false);
    indexTag(o, false);
  }
  if (GameObject* p = o.parent()) {
    auto& c = p->children_;
    // Children go last first, so this is nearly always the end of the list.
    if (!c.empty() && c.back() == o.id_.slot)
      c.pop_back();
    else
      c.erase(std::remove(c.begin(), c.end(), o.id_.slot), c.end());
  } else if (!bulkDestroy_) {
    roots_.erase(std::remove(roots_.begin(), roots_.end(), o.id_.slot), roots_.end());
  }
  ObjSlot& s = objs_[o.id_.slot];
  // Copied out because the object holding the id is deleted a few steps below.
  const uint32_t slot = o.id_.slot;
  ++findEpoch_;
  // From here the old ids resolve to null. Zero is skipped on wrap-around because it marks an
  // empty handle.
  ++s.gen;
  if (s.gen == 0) s.gen = 1;
  s.ptr.reset();
  (bulkDestroy_ ? bulkFreedObjs_ : freeObjs_).push_back(slot);
  --liveObjects_;
}

// Ends a bulk teardown: one sweep removes the dead slots from the name, tag, type and root lists,
// then the slots become reusable. Handing them out earlier would let a new object appear under a
// dead one's name.
void Engine::endBulkDestroy() {
  bulkDestroy_ = false;
  auto deadObject = [this](uint32_t s) { return !objs_[s].ptr; };
  auto deadComponent = [this](uint32_t s) { return !comps_[s].ptr; };
  if (!bulkFreedObjs_.empty()) {
    for (auto& [name, v] : byName_) v.erase(std::remove_if(v.begin(), v.end(), deadObject), v.end());
    for (auto& [tag, v] : byTag_) v.erase(std::remove_if(v.begin(), v.end(), deadObject), v.end());
    roots_.erase(std::remove_if(roots_.begin(), roots_.end(), deadObject), roots_.end());
  }
  if (!bulkFreedComps_.empty())
    for (auto& [type, v] : byType_) v.erase(std::remove_if(v.begin(), v.end(), deadComponent), v.end());
  // Only now may the slots be handed out again: until the sweep, the indexes still name them.
  freeObjs_.insert(freeObjs_.end(), bulkFreedObjs_.begin(), bulkFreedObjs_.end());
  freeComps_.insert(freeComps_.end(), bulkFreedComps_.begin(), bulkFreedComps_.end());
  bulkFreedObjs_.clear();
  bulkFreedComps_.clear();
}

void Engine::freeComponent(Component& c) {
  // Listeners are told first, while the component is intact and its id still resolves.
  for (auto* l : listeners_) l->removed(c);
  if (!bulkDestroy_)
    for (auto& t : c.type_->isA) {
      auto& v = byType_[t];
      v.erase(std::remove(v.begin(), v.end(), c.id_.slot), v.end());
    }
  CompSlot& s = comps_[c.id_.slot];
  s.ptr = nullptr;
  if (++s.gen == 0) s.gen = 1;
  (bulkDestroy_ ? bulkFreedComps_ : freeComps_).push_back(c.id_.slot);
  // order_ keeps the dead id until the next frame filters it out; those who walk a snapshot look
  // the id up and skip it.
  orderDirty_ = true;
}

void Engine::removeComponentListener(ComponentListener* l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), l), listeners_.end());
}

// Marks the whole tree from its root, not just this object, because unloadScene decides by root
// and destroys everything below it.
void Engine::markPersistent(GameObject& o) {
  GameObject* root = &o;
  while (root->parent()) root = root->parent();
  std::vector<GameObject*> stack{root};
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    g->scene_ = kPersistentScene;
    for (size_t i = 0; i < g->childCount(); ++i) stack.push_back(g->child(i));
  }
}

// ---- commands and triggers -----------------------------------------------------------------

int Engine::sendMessage(GameObject& target, std::string_view name, const Arg& arg) {
  int answered = 0;
  // Taken now, because after a handler destroys the target its members can no longer be read.
  const ObjectId id = target.id_;
  if (target.activeInHierarchy_) {
    // Components may be added by a handler, or the target destroyed at once: walk by
    // index and re-check that the target is still there.
    for (size_t i = 0; object(id) && i < target.components_.size(); ++i) {
      Component& c = *target.components_[i];
      const CommandDesc* cmd = c.type_->command(name);
      if (!cmd) continue;
      if (!cmd->accepts(arg)) {
        log.error("command " + std::string(name) + " on " + target.path() + " takes " + argKindName(cmd->arg) +
                  ", not " + argKindName(arg.kind));
        // A receiver with the wrong argument kind counts as answered, so the call logs one error
        // and not a second one about a missing receiver.
        ++answered;
        continue;
      }
      ++answered;
      cmd->call(c, arg);
    }
  }
  if (!answered) log.error("SendMessage " + std::string(name) + " has no receiver on " + (object(id) ? target.path() : std::string("a destroyed object")));
  return answered;
}

int Engine::sendMessage(std::string_view objectName, std::string_view name, const Arg& arg) {
  GameObject* o = find(objectName);
  if (!o) {
    log.error("SendMessage " + std::string(name) + ": no active object named " + std::string(objectName));
    return 0;
  }
  return sendMessage(*o, name, arg);
}

void Engine::sendTrigger(GameObject& receiver, GameObject& other, TriggerPhase phase) {
  const ObjectId id = receiver.id_;
  for (size_t i = 0; i < receiver.components_.size(); ++i) {
    // Stop as soon as a callback deactivates or destroys the receiver.
    if (!object(id) || !receiver.activeInHierarchy_) return;
    // The enabled flag is not consulted, so disabled components receive trigger callbacks as well.
    Component& c = *receiver.components_[i];
    switch (phase) {
      case TriggerPhase::Enter: c.onTriggerEnter(other); break;
      case TriggerPhase::Stay: c.onTriggerStay(other); break;
      case TriggerPhase::Exit: c.onTriggerExit(other); break;
    }
  }
}

// ---- scheduling ----------------------------------------------------------------------------

void Engine::invoke(Component& c, std::string_view method, float delay, float period) {
  // Only commands registered for the type and taking no argument can be scheduled; the descriptor
  // is stored, so the name is looked up once.
  const CommandDesc* cmd = c.type_->command(method);
  if (!cmd || cmd->arg != ArgKind::None) {
    log.error("Invoke: " + c.type_->name + " has no method " + std::string(method) + " without arguments");
    return;
  }
  // A delay of 1 and a period of 0.5 make it due after 1 s and then every 0.5 s. A period of 0
  // becomes 1 ns, which in practice means once per frame, since a pass calls an entry once. A
  // negative period is stored as -1, a one-shot.
  invocations_.push_back({c.id_, cmd, time.scheduleNs() + floatSecondsToNs(std::max(0.0f, delay)),
                          period >= 0 ? std::max<int64_t>(1, floatSecondsToNs(period)) : -1, false});
}

// Marks entries dead rather than erasing them, because a command called from runInvocations may
// cancel while that loop is walking the list.
void Engine::cancelInvoke(Component& c, const std::string_view* method) {
  for (auto& inv : invocations_)
    if (inv.comp == c.id_ && (!method || inv.cmd->name == *method)) inv.dead = true;
}

bool Engine::isInvoking(const Component& c, std::string_view method) const {
  for (auto& inv : invocations_)
    if (!inv.dead && inv.comp == c.id_ && inv.cmd->name == method) return true;
  return false;
}

void Engine::startSequence(Component& c, Task t) {
  // Ownership of the frame passes to the engine here, so the refusal below has to destroy it
  // itself.
  Task::Handle h = t.release();
  if (!h) return;
  if (!c.gameObject().activeInHierarchy_) {  // like a coroutine on an inactive object: refused
    h.destroy();
    log.error("sequence not started: " + c.gameObject().path() + " is inactive");
    return;
  }
  sequences_.push_back({c.id_, h, false});
  // Runs the body at once up to its first wait, so its opening part is done when startSequence
  // returns.
  resumeOne(sequences_.size() - 1);
}

void Engine::stopSequences(Component& c) {
  for (auto& s : sequences_) {
    if (s.dead || !(s.comp == c.id_)) continue;
    s.dead = true;
    // A coroutine that is executing must not be destroyed from within; resumeOne sees the dead
    // mark when control comes back.
    if (isRunning(s.h)) continue;  // destroyed once it yields
    if (s.h) s.h.destroy();
    // The entry stays in the list with an empty handle, so indexes held by a running resumeDue
    // remain valid.
    s.h = {};
  }
}

bool Engine::isRunning(Task::Handle h) const {
  return std::find(running_.begin(), running_.end(), h) != running_.end();
}

// Resumes sequence i; returns true when it has finished or was stopped.
bool Engine::resumeOne(size_t i) {
  // Works on a copy of the handle, since the body may start sequences and make the vector
  // reallocate.
  Task::Handle h = sequences_[i].h;
  // Reset so that an old wait is not read again; an awaiter fills in the new one when the body
  // suspends.
  h.promise().wait = WaitKind::None;
  // Every sequence on the stack counts: one may start another that stops or unloads both.
  running_.push_back(h);
  h.resume();
  running_.pop_back();
  // The vector may have grown while it ran: find our entry again by handle.
  for (size_t k = 0; k < sequences_.size(); ++k) {
    Sequence& s = sequences_[k];
    if (s.h != h) continue;
    if (s.dead || h.done()) {
      h.destroy();
      s.h = {};
      s.dead = true;
      return true;
    }
    return false;
  }
  return true;
}

void Engine::resumeDue() {
  // Sequences started during the pass lie beyond n. They have already run to their first wait and
  // are looked at again next frame.
  const size_t n = sequences_.size();
  for (size_t i = 0; i < n; ++i) {
    Sequence& s = sequences_[i];
    if (s.dead || !s.h) continue;
    auto& p = s.h.promise();
    bool due = false;
    switch (p.wait) {
      case WaitKind::None: due = true; break;
      case WaitKind::Seconds: due = time.gameNs_ >= p.dueNs; break;
      case WaitKind::Frame: due = time.frame_ > p.frame; break;
      // An empty condition counts as met, so such a wait ends at the next check instead of
      // hanging.
      case WaitKind::Until: due = !p.until || p.until(); break;
      case WaitKind::Load: due = !p.load || p.load->isDone(); break;
    }
    if (due) resumeOne(i);
  }
  // Erased after the walk, because removing entries earlier would shift the indexes.
  sequences_.erase(std::remove_if(sequences_.begin(), sequences_.end(), [](const Sequence& s) { return s.dead || !s.h; }),
                   sequences_.end());
}

void Engine::runInvocations() {
  const size_t n = invocations_.size();
  for (size_t i = 0; i < n; ++i) {
    Invocation& inv = invocations_[i];
    if (inv.dead || time.gameNs_ < inv.dueNs) continue;
    Component* c = component(inv.comp);
    if (!c) {
      // The component was destroyed since the call was scheduled, so the entry goes without being
      // run.
      inv.dead = true;
      continue;
    }
    const CommandDesc* cmd = inv.cmd;
    if (inv.periodNs < 0)
      inv.dead = true;
    else
      inv.dueNs += inv.periodNs;
    cmd->call(*c, Arg::none());  // may push to invocations_: `inv` is not used after this
  }
  invocations_.erase(std::remove_if(invocations_.begin(), invocations_.end(), [](const Invocation& v) { return v.dead; }),
                     invocations_.end());
}

// ---- the frame -----------------------------------------------------------------------------

void Engine::snapshot(std::vector<ComponentId>& out) const {
  out.clear();
  out.insert(out.end(), order_.begin(), order_.end());
}

void Engine::CallList::insert(const Component& c) {
  // Almost always the newest component: an append.
  auto at = v.end();
  // An older component can arrive late, when its object is first activated after newer ones were
  // queued. The binary search puts it back in creation order.
  if (!v.empty() && v.back().seq > c.seq_)
    at = std::upper_bound(v.begin(), v.end(), c.seq_, [](uint64_t s, const Entry& e) { return s < e.seq; });
  const size_t pos = static_cast<size_t>(at - v.begin());
  v.insert(at, Entry{c.seq_, c.id_});
  // An insertion at or before the cursor pushes the current entry one place right. With the cursor
  // at 3 and an insertion at 1, that entry is now at 4, and without the step it would be visited
  // twice.
  if (cursor != kIdle && pos <= cursor) ++cursor;
}

void Engine::CallList::compact() {
  if (!dirty) return;
  // Dropped entries have generation 0. They are removed after a pass so that positions hold still
  // during it.
  v.erase(std::remove_if(v.begin(), v.end(), [](const Entry& e) { return e.id.gen == 0; }), v.end());
  dirty = false;
}

// Calls `call` on every started, active and enabled component of `list`. Components
// created during the pass have not started, so they never join it; destroyed ones
// read as empty. One that does not override the callback leaves the list.
template <class F>
void Engine::runPass(CallList& list, uint8_t skipFlag, F&& call) {
  const size_t n = list.v.size();  // nothing joins a list outside the start pass
  for (size_t i = 0; i < n; ++i) {
    Component* c = component(list.v[i].id);
    if (!c || (c->flags_ & skipFlag)) {
      if (list.v[i].id.gen) list.drop(i);
      continue;
    }
    if (!c->isActiveAndEnabled()) continue;
    // Copied because the call may destroy the component, after which c cannot be read.
    const ComponentId id = c->id_;
    call(*c);
    // The flag may be raised by the call itself, so it is tested again right away and the
    // component is not visited next time.
    if (Component* after = component(id); after && (after->flags_ & skipFlag)) list.drop(i);
  }
  list.compact();
}

// start() for awoken components that are active and enabled, in creation order. One
// created during the pass waits for the next frame; one created earlier and awoken
// during the pass (a start() activated its object) starts in this pass when it comes
// after the component that awoke it.
void Engine::startPass() {
  // Components created from here on get this number or a higher one, which is how the loop tells
  // them apart.
  const uint64_t limit = nextSeq_;
  CallList& l = pending_;
  for (l.cursor = 0; l.cursor < l.v.size(); ++l.cursor) {
    // A copy, since a start() may insert into the list and move its storage.
    const CallList::Entry e = l.v[l.cursor];
    if (e.seq >= limit) continue;
    Component* c = component(e.id);
    if (!c || c->started_) {
      if (e.id.gen) l.drop(l.cursor);
      continue;
    }
    // Not dropped: it stays pending and starts in the first pass that finds it active and enabled.
    if (!c->awoken_ || !c->isActiveAndEnabled()) continue;
    c->started_ = true;
    // Leaving this list and joining the others is finished before start() runs, because start()
    // may destroy the component or shift the list under the cursor.
    l.drop(l.cursor);
    if (!(c->flags_ & Component::kNoFixedUpdate)) fixed_.insert(*c);
    if (!(c->flags_ & Component::kNoUpdate)) update_.insert(*c);
    if (!(c->flags_ & Component::kNoLateUpdate)) late_.insert(*c);
    c->start();
  }
  // Marks that no pass is running, so later insertions leave the cursor alone.
  l.cursor = CallList::kIdle;
  l.compact();
}

// One frame of the game, in the order every component can rely on:
//   1. input edges, then UI pointer events (button presses run their commands)
//   2. start() for components that are active and have not started
//   3. fixed steps for the game time that passed: fixedUpdate, physics step, trigger callbacks
//   4. update()
//   5. sequences whose wait is over
//   6. timed invocations that are due
//   7. lateUpdate() (cameras follow what moved)
//   8. end of frame: destroyed objects go, settings are saved, a requested scene loads
// Rendering happens after this returns; it only reads the scene.
void Engine::frame(double realDelta) {
  gCurrent = this;
  ++time.frame_;
  // A negative delta counts as 0, and a long stall is cut to maximumDeltaTime so the game does not
  // leap ahead.
  const double unscaled = std::min<double>(std::max(0.0, realDelta), time.maximumDeltaTime);
  time.unscaledDeltaTime_ = static_cast<float>(unscaled);
  time.deltaTime_ = static_cast<float>(unscaled * time.timeScale_);
  const int64_t dNs = toNs(unscaled * time.timeScale_);
  time.unscaledNs_ += toNs(unscaled);
  // gameNs_ still shows the previous frame during input and start, so the amount it is about to
  // advance is kept here for waits scheduled in those phases.
  time.aheadNs_ = dNs;
  services.tick(time.unscaledTime());

  // 1. input
  input.beginFrame();
  // A message for a name with no active object is dropped without an error, unlike sendMessage by
  // name.
  for (auto& m : services.takeNativeMessages())
    if (GameObject* o = find(m.object)) sendMessage(*o, m.method, Arg::of(std::string_view(m.arg)));
  ui->dispatchPointers();

  if (orderDirty_) {
    order_.erase(std::remove_if(order_.begin(), order_.end(), [this](ComponentId id) { return !component(id); }), order_.end());
    orderDirty_ = false;
  }

  // 2. start
  startPass();

  // 3. fixed steps, in whole ticks of game time
  const int64_t stepNs = std::max<int64_t>(1000, floatSecondsToNs(time.fixedDeltaTime));
  const int64_t frameStartNs = time.gameNs_;
  time.accumulatorNs_ += dNs;
  time.aheadNs_ = 0;  // from here on game time itself is this frame's (or a fixed tick's)
  int steps = 0;
  // With 20 ms steps and 50 ms to spend, two steps run, at 20 and 40 ms into the frame, and 10 ms
  // wait for the next one. The step limit bounds the work after a slow frame.
  while (time.accumulatorNs_ >= stepNs && steps < time.maxFixedStepsPerFrame) {
    time.accumulatorNs_ -= stepNs;
    ++steps;
    time.inFixedStep_ = true;
    time.gameNs_ += stepNs;
    runPass(fixed_, Component::kNoFixedUpdate, [](Component& c) { c.fixedUpdate(); });
    if (physics) physics->step(time.fixedDeltaTime);
    time.inFixedStep_ = false;
  }
  // At the limit the backlog is cut to one step: with 70 ms left and 20 ms steps, 50 ms are
  // dropped. Otherwise slow frames would pile up more steps than later ones could clear.
  if (steps == time.maxFixedStepsPerFrame) time.accumulatorNs_ = std::min(time.accumulatorNs_, stepNs);
  // The steps moved game time in whole ticks; this sets it to the frame's exact time, so update()
  // and due times do not depend on how many steps ran.
  time.gameNs_ = frameStartNs + dNs;

  // 4. update
  runPass(update_, Component::kNoUpdate, [](Component& c) { c.update(); });

  // 5. sequences, 6. timed invocations
  resumeDue();
  runInvocations();

  // 7. late update
  runPass(late_, Component::kNoLateUpdate, [](Component& c) { c.lateUpdate(); });

  // 8. end of frame
  endOfFrame();
}

void Engine::endOfFrame() {
  // The size is reread, so objects queued by an onDestroy go in this same pass. Ids already
  // destroyed along with a parent resolve to null and are skipped.
  for (size_t i = 0; i < destroyQueue_.size(); ++i)
    if (GameObject* o = object(destroyQueue_[i])) destroyNow(*o);
  destroyQueue_.clear();
  settings.flushIfDue(time.unscaledTime());

  if (pendingAsync_) {
    auto& op = *pendingAsync_;
    // Counting from 0, six steps of 0.15 reach 0.9, so the switch comes in the sixth frame end.
    // The last tenth is reported only once the scene is in place.
    op.progress_ = std::min(0.9f, op.progress_ + 0.15f);
    if (op.progress_ >= 0.9f && pendingScene_ < 0) {
      // The operation is detached before the switch, so a background load requested by an awake()
      // in the new scene is kept and does not mark this one as replaced.
      auto keep = pendingAsync_;
      pendingAsync_.reset();
      switchScene(keep->index_);
      keep->progress_ = 1.0f;
      keep->done_ = true;
    }
  }
  if (pendingScene_ >= 0) {
    const int idx = pendingScene_;
    // Cleared first, so a load requested while the new scene awakes is not lost and runs at the
    // end of the next frame.
    pendingScene_ = -1;
    supersedeAsync();
    switchScene(idx);
  }
}

void Engine::shutdown() {
  if (shutDown_) return;
  shutDown_ = true;
  // Walks a copy, because onAppQuit may add or destroy components.
  snapshot(scratch_);
  for (ComponentId id : scratch_)
    if (Component* c = component(id); c && c->awoken_ && c->gameObject().activeInHierarchy()) c->onAppQuit();
  // Saved last, so that values written in onAppQuit are included.
  settings.flush();
}

// ---- scenes ----------------------------------------------------------------------------------

const std::string& Engine::activeSceneName() const {
  static const std::string none;
  return sceneIndex_ >= 0 && sceneIndex_ < static_cast<int>(buildScenes.size()) ? buildScenes[sceneIndex_].name : none;
}

void Engine::loadScene(int index) {
  if (index < 0 || index >= static_cast<int>(buildScenes.size())) {
    log.error("LoadScene: no scene with build index " + std::to_string(index));
    return;
  }
  // Only noted here: the running frame finishes with its objects intact, and a later request in
  // the same frame replaces this one.
  pendingScene_ = index;
}

bool Engine::loadScene(std::string_view name) {
  for (size_t i = 0; i < buildScenes.size(); ++i)
    if (buildScenes[i].name == name) {
      loadScene(static_cast<int>(i));
      return true;
    }
  log.error("LoadScene: no scene named \"" + std::string(name) + "\" in the build list");
  return false;
}

std::shared_ptr<AsyncOperation> Engine::loadSceneAsync(int index) {
  auto op = std::make_shared<AsyncOperation>();
  op->index_ = index;
  if (index < 0 || index >= static_cast<int>(buildScenes.size())) {
    log.error("LoadSceneAsync: no scene with build index " + std::to_string(index));
    // Reads as done although nothing loads, so a sequence waiting on it goes on.
    op->done_ = true;
    return op;
  }
  // Parse now (cached): the frames that follow only report progress.
  std::vector<LoadError> errors;
  sceneDef(buildScenes[index].file, errors);
  supersedeAsync();
  pendingAsync_ = op;
  return op;
}

// A newer load request replaces a background load: the old operation reads done, so
// a sequence waiting for it goes on instead of waiting forever.
void Engine::supersedeAsync() {
  if (!pendingAsync_) return;
  pendingAsync_->progress_ = 1.0f;
  pendingAsync_->done_ = true;
  pendingAsync_.reset();
}

void Engine::unloadScene() {
  unloading_ = true;
  for (auto& s : sequences_) {
    if (s.dead || !s.h) continue;
    Component* c = component(s.comp);
    if (!c || !c->gameObject().persistent()) {
      s.dead = true;
      // The entry is already marked dead, so resumeOne destroys the frame when the body next
      // suspends.
      if (isRunning(s.h)) continue;  // a sequence loading a scene now: destroyed once it yields
      s.h.destroy();
      s.h = {};
    }
  }
  beginBulkDestroy();
  for (uint32_t slot : std::vector<uint32_t>(roots_)) {
    GameObject* o = objs_[slot].ptr.get();
    // Testing the roots is enough, because a child shares its root's scene.
    if (o && !o->persistent()) destroyNow(*o);
  }
  endBulkDestroy();
  destroyQueue_.clear();
  unloading_ = false;
  if (physics) physics->sceneUnloaded();
}

void Engine::switchScene(int index) {
  unloadScene();
  sceneIndex_ = index;
  // A new number per load, so objects of a scene that is loaded again are distinct from those of
  // its previous run.
  ++sceneHandle_;
  std::vector<LoadError> errors;
  if (!instantiateScene(*this, buildScenes[index].file, errors)) {
    for (auto& e : errors) log.error(e.text());
    log.error("scene " + buildScenes[index].name + " could not be loaded");
    sceneLoadFailed_ = true;
    // The previous scene is already gone at this point, so there is nothing to return to and the
    // game asks to stop.
    quit();
    return;
  }
  if (trace) trace->scene(index);
}

bool Engine::loadSceneNow(int index) {
  if (index < 0 || index >= static_cast<int>(buildScenes.size())) {
    log.error("no scene with build index " + std::to_string(index));
    return false;
  }
  // Switches at once instead of at the end of the frame, so objects of the old scene are gone when
  // this returns.
  switchScene(index);
  return !quitRequested_;
}

// Unlike switchScene, a failure here does not request a quit: the errors go to the caller's list,
// or to the log when there is none. The old scene is unloaded in both cases.
bool Engine::loadSceneFile(const std::string& file, int index, std::vector<LoadError>* errorsOut) {
  unloadScene();
  sceneIndex_ = index;
  ++sceneHandle_;
  std::vector<LoadError> errors;
  if (!instantiateScene(*this, file, errors)) {
    if (errorsOut)
      errorsOut->insert(errorsOut->end(), errors.begin(), errors.end());
    else
      for (auto& e : errors) log.error(e.text());
    return false;
  }
  return true;
}

const SceneDef* Engine::sceneDef(const std::string& file, std::vector<LoadError>& errors) {
  auto it = sceneCache_.find(file);
  if (it != sceneCache_.end()) return it->second.get();
  auto def = parseSceneFile(file, assetDir, errors);
  // A failed parse is not cached, so a later call reads the file again and reports its errors
  // anew.
  if (!def) return nullptr;
  // The cache owns the definition; callers get a plain pointer and must not delete it.
  return (sceneCache_[file] = std::move(def)).get();
}

}  // namespace eng
