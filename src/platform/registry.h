#pragma once
// One registry from a component type's name to its factory, authored fields and
// by-name commands. A type describes itself once:
//
//   static void describe(eng::TypeBuilder<LevelManager>& b) {
//     b.field("Levels", &LevelManager::Levels).command("levelChecking", &LevelManager::levelChecking);
//   }
//   EXC_COMPONENT(LevelManager)
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/object.h"

namespace eng {

using json = nlohmann::json;

struct StringHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
template <class V>
using StringMap = std::unordered_map<std::string, V, StringHash, std::equal_to<>>;

// ---- commands ----------------------------------------------------------------

enum class ArgKind : uint8_t { None, Int, Float, Text };
const char* argKindName(ArgKind k);

struct Arg {
  ArgKind kind = ArgKind::None;
  int i = 0;
  float f = 0;
  std::string_view s;
  static Arg none() { return {}; }
  static Arg of(int v) { return {ArgKind::Int, v, static_cast<float>(v), {}}; }
  static Arg of(float v) { return {ArgKind::Float, static_cast<int>(v), v, {}}; }
  static Arg of(std::string_view v) { return {ArgKind::Text, 0, 0, v}; }
};

struct CommandDesc {
  std::string name;
  ArgKind arg = ArgKind::None;
  bool sequence = false;
  std::function<void(Component&, const Arg&)> call;
  // Does an argument of this kind fit? Ints are accepted where a float is declared.
  bool accepts(const Arg& a) const { return a.kind == arg || (arg == ArgKind::Float && a.kind == ArgKind::Int); }
};

// ---- fields ------------------------------------------------------------------

struct LoadError {
  std::string file;
  std::string path;  // JSON pointer into the file
  std::string message;
  std::string text() const;
};

class LoadContext;
template <class M, class Enable = void>
struct Codec;
using FieldLoader = std::function<void(void* obj, const json& j, LoadContext& ctx, const std::string& path)>;
struct FieldDesc {
  std::string name;
  FieldLoader load;
};
using FieldTable = std::vector<FieldDesc>;

// Names of an enum's values, for scene files that spell them out.
void registerEnumNames(std::type_index t, std::vector<std::pair<std::string, int>> names);
const std::vector<std::pair<std::string, int>>* enumNames(std::type_index t);

// Plain authored records (level records, dialog tables) describe their fields the same way.
template <class R>
class RecordFields {
 public:
  explicit RecordFields(FieldTable& t) : table_(t) {}
  template <class M>
  RecordFields& field(const char* name, M R::*member);

 private:
  FieldTable& table_;
};

template <class R>
concept Record = requires(RecordFields<R>& f) { R::fields(f); };

template <class R>
const FieldTable& recordTable() {
  static const FieldTable table = [] {
    FieldTable t;
    RecordFields<R> f(t);
    R::fields(f);
    return t;
  }();
  return table;
}

// ---- component types ---------------------------------------------------------

struct TypeInfo {
  std::string name;
  std::type_index cpp = typeid(void);
  std::vector<std::type_index> isA;  // itself and declared bases, for lookups by type
  std::function<std::unique_ptr<Component>()> make;
  FieldTable fields;
  StringMap<CommandDesc> commands;
  const CommandDesc* command(std::string_view n) const {
    auto it = commands.find(n);
    return it == commands.end() ? nullptr : &it->second;
  }
};

class Registry {
 public:
  static Registry& get();
  TypeInfo& add(std::string name, std::type_index cpp);
  const TypeInfo* find(std::string_view name) const;
  const TypeInfo* find(std::type_index cpp) const;
  template <class T>
  const TypeInfo& of() const {
    const TypeInfo* t = find(std::type_index(typeid(T)));
    if (!t) handleFailure("component type used before it was registered");
    return *t;
  }
  std::vector<const TypeInfo*> all() const;
  // Merges declared bases' fields and commands into derived types; idempotent.
  void finalize();

 private:
  StringMap<std::unique_ptr<TypeInfo>> byName_;
  std::unordered_map<std::type_index, TypeInfo*> byCpp_;
};

template <class T>
class TypeBuilder {
 public:
  explicit TypeBuilder(TypeInfo& t) : t_(t) {}
  template <class M>
  TypeBuilder& field(const char* name, M T::*member) {
    // Component fields receive the Component*, so cast through it (T may have several bases).
    t_.fields.push_back({name, [member](void* obj, const json& j, LoadContext& ctx, const std::string& path) {
                           Codec<M>::load(static_cast<T*>(static_cast<Component*>(obj))->*member, j, ctx, path);
                         }});
    return *this;
  }
  TypeBuilder& command(const char* name, void (T::*fn)()) {
    return add(name, ArgKind::None, false, [fn](Component& c, const Arg&) { (static_cast<T&>(c).*fn)(); });
  }
  TypeBuilder& command(const char* name, void (T::*fn)(int)) {
    return add(name, ArgKind::Int, false, [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(a.i); });
  }
  TypeBuilder& command(const char* name, void (T::*fn)(float)) {
    return add(name, ArgKind::Float, false, [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(a.f); });
  }
  TypeBuilder& command(const char* name, void (T::*fn)(std::string_view)) {
    return add(name, ArgKind::Text, false, [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(a.s); });
  }
  TypeBuilder& command(const char* name, void (T::*fn)(const std::string&)) {
    return add(name, ArgKind::Text, false,
               [fn](Component& c, const Arg& a) { (static_cast<T&>(c).*fn)(std::string(a.s)); });
  }
  TypeBuilder& command(const char* name, Task (T::*fn)()) {
    return add(name, ArgKind::None, true, [fn](Component& c, const Arg&) { c.startSequence((static_cast<T&>(c).*fn)()); });
  }
  TypeBuilder& command(const char* name, Task (T::*fn)(int)) {
    return add(name, ArgKind::Int, true,
               [fn](Component& c, const Arg& a) { c.startSequence((static_cast<T&>(c).*fn)(a.i)); });
  }
  // Declares that T is also found by lookups for B, and takes B's fields and commands.
  template <class B>
  TypeBuilder& base() {
    t_.isA.push_back(std::type_index(typeid(B)));  // merged by Registry::finalize
    return *this;
  }

 private:
  TypeBuilder& add(const char* name, ArgKind k, bool seq, std::function<void(Component&, const Arg&)> fn) {
    t_.commands[name] = CommandDesc{name, k, seq, std::move(fn)};
    return *this;
  }
  TypeInfo& t_;
};

template <class T>
struct TypeRegistrar {
  explicit TypeRegistrar(const char* name) {
    TypeInfo& t = Registry::get().add(name, std::type_index(typeid(T)));
    t.make = [] { return std::unique_ptr<Component>(new T()); };
    TypeBuilder<T> b(t);
    T::describe(b);
  }
};

#define EXC_CAT2(a, b) a##b
#define EXC_CAT(a, b) EXC_CAT2(a, b)
#define EXC_COMPONENT(T) static const ::eng::TypeRegistrar<T> EXC_CAT(exc_registrar_, __LINE__)(#T);
#define EXC_COMPONENT_NAMED(T, NAME) static const ::eng::TypeRegistrar<T> EXC_CAT(exc_registrar_, __LINE__)(NAME);

}  // namespace eng

#include "platform/codec.h"
