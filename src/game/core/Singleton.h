#pragma once
// One reachable component of a type, found in the loaded scenes or created on
// demand. A component opts in by deriving from the base closed over itself:
//   class AdsHandler : public SingletonDoNotDestroy<AdsHandler> { ... };
#include "platform/engine.h"

namespace game {

namespace detail {

// The registered component of one type. The handle reads as empty once the
// component is destroyed, and also when it belongs to an engine that is gone
// (tests run several engines in one process).
template <class T>
class SingletonSlot {
 public:
  T* get() const {
    eng::Engine* e = eng::Engine::currentOrNull();
    if (!e || e->serial() != serial_) return nullptr;
    return ref_.get();
  }
  void set(T* c) {
    ref_ = eng::Ref<T>(c);
    serial_ = c ? c->engine().serial() : 0;
  }

 private:
  eng::Ref<T> ref_;
  uint64_t serial_ = 0;
};

// Finds the first active T, or makes a root object of the active scene named
// after the type and gives it a T.
template <class T>
T& findOrCreate(SingletonSlot<T>& slot) {
  if (T* t = slot.get()) return *t;
  eng::Engine& e = eng::Engine::current();
  slot.set(e.findObjectOfType<T>());
  if (T* t = slot.get()) return *t;
  const eng::TypeInfo& type = eng::Registry::get().of<T>();
  eng::GameObject& o = e.createObject(type.name);
  T* made = o.template addComponent<T>();
  slot.set(made);
  return *made;
}

}  // namespace detail

// Survives scene loads: the first T created registers itself and keeps its
// object across loads; every later T takes its own object down with it.
template <class T>
class SingletonDoNotDestroy : public eng::Component {
 public:
  static T& Instance() { return detail::findOrCreate(slot()); }

  // The creation hook.
  void awake() override {
    T* registered = slot().get();
    if (registered && registered != static_cast<T*>(this)) {
      // Deactivated at once so the duplicate's other components never start.
      gameObject().setActive(false);
      engine().destroy(gameObject());
      return;
    }
    slot().set(static_cast<T*>(this));
    engine().markPersistent(gameObject());
  }

  // Forgets the registered component (tests that start a fresh process state).
  static void resetForTests() { slot().set(nullptr); }

 private:
  static detail::SingletonSlot<T>& slot() {
    static detail::SingletonSlot<T> instance;
    return instance;
  }
};

// Scene-scoped: the same accessor, nothing registered at creation, nothing kept
// across scene loads.
template <class T>
class Singleton : public eng::Component {
 public:
  static T& Instance() { return detail::findOrCreate(slot()); }
  static void resetForTests() { slot().set(nullptr); }

 private:
  static detail::SingletonSlot<T>& slot() {
    static detail::SingletonSlot<T> instance;
    return instance;
  }
};

}  // namespace game
