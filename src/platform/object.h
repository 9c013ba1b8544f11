#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/math.h"
#include "platform/task.h"

namespace eng {

class Engine;
class GameObject;
class Component;
struct TypeInfo;
class Collision;

// Generation-checked ids: a slot index plus the generation it was handed out in.
// A destroyed target bumps the generation, so every old id reads as empty.
struct ObjectId {
  uint32_t slot = 0;
  uint32_t gen = 0;  // 0 = empty
  bool operator==(const ObjectId&) const = default;
};
struct ComponentId {
  uint32_t slot = 0;
  uint32_t gen = 0;
  bool operator==(const ComponentId&) const = default;
};

GameObject* resolveObject(ObjectId id);
Component* resolveComponent(ComponentId id);

// Handle to a scene object; reads as empty once the object is destroyed.
class ObjectRef {
 public:
  ObjectRef() = default;
  explicit ObjectRef(ObjectId id) : id_(id) {}
  ObjectRef(const GameObject* o);  // NOLINT: implicit from a live object
  GameObject* get() const { return id_.gen ? resolveObject(id_) : nullptr; }
  GameObject* operator->() const;
  GameObject& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const ObjectRef& o) const { return id_ == o.id_; }
  ObjectId id() const { return id_; }

 private:
  ObjectId id_;
};

// Handle to a component of type T (or derived); empty once the component is destroyed.
template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(T* c);  // NOLINT
  explicit Ref(ComponentId id) : id_(id) {}
  T* get() const { return id_.gen ? static_cast<T*>(resolveComponent(id_)) : nullptr; }
  T* operator->() const;
  T& operator*() const { return *operator->(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return id_ == o.id_; }
  ComponentId id() const { return id_; }

 private:
  ComponentId id_;
};

void handleFailure(const char* what);  // empty handle dereferenced: a programmer error
// Replaces what handleFailure does (default: print and abort). A handler must not
// return: throw (tests) or end the process. Returns the previous handler.
using FailureHandler = void (*)(const char* what);
FailureHandler setFailureHandler(FailureHandler h);

// Base of every behaviour. Callbacks are called by the engine; the defaults do nothing.
class Component {
 public:
  virtual ~Component() = default;
  Component() = default;
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  GameObject& gameObject() const { return *object_; }
  Engine& engine() const;
  ComponentId id() const { return id_; }
  const TypeInfo& type() const { return *type_; }

  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool isActiveAndEnabled() const;

  // Timed invocations of one of this component's commands, in game time.
  void invoke(std::string_view method, float delay);
  void invokeRepeating(std::string_view method, float delay, float period);
  void cancelInvoke();
  void cancelInvoke(std::string_view method);
  bool isInvoking(std::string_view method) const;

  // Sequences: run at once up to their first wait; end with the component or its object.
  void startSequence(Task t);
  void stopAllSequences();

  // Lifecycle callbacks.
  virtual void awake() {}  // "created": the first time its object is active
  virtual void start() {}  // before its first update
  virtual void update() { flags_ |= kNoUpdate; }
  virtual void lateUpdate() { flags_ |= kNoLateUpdate; }
  virtual void fixedUpdate() { flags_ |= kNoFixedUpdate; }
  virtual void onTriggerEnter(GameObject& other) {}
  virtual void onTriggerStay(GameObject& other) {}
  virtual void onTriggerExit(GameObject& other) {}
  virtual void onEnable() {}
  virtual void onDisable() {}
  virtual void onAppQuit() {}
  virtual void onDestroy() {}

  // Engine bookkeeping.
  enum : uint8_t { kNoUpdate = 1, kNoLateUpdate = 2, kNoFixedUpdate = 4 };
  uint8_t flags_ = 0;
  bool awoken_ = false;
  bool started_ = false;

 private:
  friend class Engine;
  GameObject* object_ = nullptr;
  const TypeInfo* type_ = nullptr;
  ComponentId id_;
  bool enabled_ = true;
};

using SceneHandle = int32_t;
constexpr SceneHandle kPersistentScene = -1;

class GameObject {
 public:
  GameObject(const GameObject&) = delete;
  GameObject& operator=(const GameObject&) = delete;

  Engine& engine() const { return *engine_; }
  ObjectId id() const { return id_; }
  ObjectRef ref() const { return ObjectRef(id_); }

  const std::string& name() const { return name_; }
  void setName(std::string_view n);
  const std::string& tag() const { return tag_; }
  void setTag(std::string_view t);
  bool compareTag(std::string_view t) const { return tag_ == t; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void setActive(bool on);

  SceneHandle scene() const { return scene_; }
  bool persistent() const { return scene_ == kPersistentScene; }
  bool pendingDestroy() const { return pendingDestroy_; }

  // Hierarchy.
  GameObject* parent() const;
  size_t childCount() const { return children_.size(); }
  GameObject* child(size_t i) const;
  GameObject* findChild(std::string_view path) const;  // "a/b/c" below this object
  void setParent(GameObject* p, bool keepWorld = false);
  std::string path() const;  // "Root/Child", for messages

  // Transform: local values and derived world values.
  const Vec3& localPosition() const { return localPosition_; }
  const Quat& localRotation() const { return localRotation_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& p) { localPosition_ = p, ++transformVersion_; }
  void setLocalRotation(const Quat& q) { localRotation_ = q, ++transformVersion_; }
  void setLocalScale(const Vec3& s) { localScale_ = s, ++transformVersion_; }
  Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(eulerToQuat(e)); }
  Mat4 localMatrix() const;
  Mat4 worldMatrix() const;
  Vec3 position() const;
  Quat rotation() const;
  void setPosition(const Vec3& world);
  void setRotation(const Quat& world);
  Vec3 forward() const { return forwardOf(rotation()); }
  Vec3 right() const { return rightOf(rotation()); }
  Vec3 up() const { return upOf(rotation()); }
  void translate(const Vec3& d, bool selfSpace = true);
  void rotate(const Vec3& axis, float degrees, bool selfSpace = true);
  // Bumped on every transform write, so physics can tell a teleport from its own sync.
  uint32_t transformVersion() const { return transformVersion_; }

  // Components.
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  template <class T>
  T* getComponent() const {
    for (auto& c : components_)
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  T* getComponentInChildren() const;
  template <class T>
  T* getComponentInParent() const;
  template <class T>
  T* addComponent();
  Component* addComponent(const TypeInfo& type);

 private:
  friend class Engine;
  GameObject() = default;

  Engine* engine_ = nullptr;
  ObjectId id_;
  std::string name_;
  std::string tag_;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool pendingDestroy_ = false;
  bool everActive_ = false;
  SceneHandle scene_ = 0;
  uint32_t parent_ = UINT32_MAX;  // slot
  std::vector<uint32_t> children_;
  Vec3 localPosition_{0.0f};
  Quat localRotation_{1, 0, 0, 0};
  Vec3 localScale_{1.0f};
  uint32_t transformVersion_ = 0;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::getComponentInChildren() const {
  if (auto* t = getComponent<T>()) return t;
  for (size_t i = 0; i < childCount(); ++i)
    if (auto* t = child(i)->getComponentInChildren<T>()) return t;
  return nullptr;
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* o = this; o; o = o->parent())
    if (auto* t = o->getComponent<T>()) return t;
  return nullptr;
}

inline GameObject* ObjectRef::operator->() const {
  GameObject* o = get();
  if (!o) handleFailure("empty object handle");
  return o;
}
template <class T>
Ref<T>::Ref(T* c) : id_(c ? c->id() : ComponentId{}) {}
template <class T>
T* Ref<T>::operator->() const {
  T* c = get();
  if (!c) handleFailure("empty component handle");
  return c;
}

}  // namespace eng
