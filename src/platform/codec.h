/*
 * Converts JSON into typed fields through one Codec specialisation per kind of type, chosen at
 * compile time. Lists and records call the codecs of their parts, extending the JSON path as they
 * descend, so an error points at the exact value. A bad value is appended to the shared error list
 * and loading goes on, which lets one pass report several problems. References to objects and
 * components only queue a binding, to be run once the objects exist; fields they will write to
 * must not move before then.
 */
#pragma once
// Turning JSON values of scene files into authored fields, with errors that name
// the file and the JSON path. References are resolved after every object exists.
#include <string>
#include <type_traits>
#include <vector>

#include "platform/registry.h"

namespace eng {

class LoadContext {
 public:
  std::string file;
  // Not owned, and must be set before loading starts: error() and the component binding use it
  // without a null check.
  std::vector<LoadError>* errors = nullptr;
  // Resolves "A/B/C" (a root object and children) or "~/B" (below the prefab
  // instance that authored the reference) once every object of the scene exists.
  struct Deferred {
    std::string objPath;
    std::string jsonPath;
    // Each entry carries its own file and prefab root, because the context may have moved on by
    // the time bind runs.
    std::string file;
    ObjectId prefabRoot;
    // The component binding below uses the object without a null check, so bind must be called
    // with an object that was found.
    std::function<void(GameObject*, LoadContext&, const Deferred&)> bind;
  };
  std::vector<Deferred> deferred;
  ObjectId prefabRoot;  // innermost prefab instance being built

  void error(const std::string& path, std::string msg) { errors->push_back({file, path, std::move(msg)}); }
  void defer(const json& j, const std::string& path, std::function<void(GameObject*, LoadContext&, const Deferred&)> bind);
};

std::string jsonTypeName(const json& j);


// CHECK and GET are expressions over j. When CHECK fails the field keeps the value it had,
// normally its default.
#define EXC_SIMPLE_CODEC(TYPE, CHECK, WHAT, GET)                                               \
  template <>                                                                                  \
  struct Codec<TYPE> {                                                                         \
    static void load(TYPE& out, const json& j, LoadContext& ctx, const std::string& path) {    \
      if (!(CHECK)) return ctx.error(path, std::string("expected " WHAT ", found ") + jsonTypeName(j)); \
      out = GET;                                                                               \
    }                                                                                          \
  };
// Whole numbers written as 3.0 are accepted; fractions and values beyond an int are not.
inline bool jsonIsInt(const json& j) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  // The range test comes first because converting an out-of-range double to an integer is
  // undefined. 3.5 truncates to 3 and fails the comparison; 2147483648 already fails the range.
  return d >= -2147483648.0 && d <= 2147483647.0 && d == static_cast<double>(static_cast<long long>(d));
}
// A number a float holds (a double beyond it would not convert).
inline bool jsonIsFloat(const json& j) {
  if (!j.is_number()) return false;
  const double d = j.get<double>();
  return d >= -3.4028234663852886e38 && d <= 3.4028234663852886e38;
}
// Why `j` is no float value, or "" when it is one.
inline std::string floatProblem(const json& j) {
  // A wrong type is reported by its type name, a number too large by its value, so 1e39 appears in
  // the message itself.
  if (!j.is_number()) return "expected a number, found " + jsonTypeName(j);
  if (!jsonIsFloat(j)) return "expected a number within the float range, found " + j.dump();
  return {};
}
// Read through double so that 3.0 works too; a double represents each int exactly, so nothing is
// lost.
EXC_SIMPLE_CODEC(int, jsonIsInt(j), "an integer", static_cast<int>(j.get<double>()))
template <>
struct Codec<float> {
  static void load(float& out, const json& j, LoadContext& ctx, const std::string& path) {
    if (std::string why = floatProblem(j); !why.empty()) return ctx.error(path, std::move(why));
    out = static_cast<float>(j.get<double>());
  }
};
EXC_SIMPLE_CODEC(double, j.is_number(), "a number", j.get<double>())
EXC_SIMPLE_CODEC(bool, j.is_boolean(), "true or false", j.get<bool>())
EXC_SIMPLE_CODEC(std::string, j.is_string(), "a text", j.get<std::string>())
#undef EXC_SIMPLE_CODEC

template <int N, class V>
void loadVector(V& out, const json& j, LoadContext& ctx, const std::string& path) {
  // The length must match exactly; missing components are not filled in.
  if (!j.is_array() || j.size() != N) return ctx.error(path, "expected an array of " + std::to_string(N) + " numbers, found " + jsonTypeName(j));
  for (int i = 0; i < N; ++i) {
    // Stops at the first bad component, after earlier ones were written: [1, "x", 3] sets the
    // first, keeps the old second and third, and reports index 1.
    if (std::string why = floatProblem(j[i]); !why.empty()) return ctx.error(path + "/" + std::to_string(i), std::move(why));
    out[i] = static_cast<float>(j[i].get<double>());
  }
}
template <>
struct Codec<Vec2> {
  static void load(Vec2& o, const json& j, LoadContext& c, const std::string& p) { loadVector<2>(o, j, c, p); }
};
template <>
struct Codec<Vec3> {
  static void load(Vec3& o, const json& j, LoadContext& c, const std::string& p) { loadVector<3>(o, j, c, p); }
};
template <>
struct Codec<Vec4> {
  static void load(Vec4& o, const json& j, LoadContext& c, const std::string& p) { loadVector<4>(o, j, c, p); }
};
// Colours: [r, g, b], [r, g, b, a] or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
  static void load(Color& o, const json& j, LoadContext& c, const std::string& p);
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
  static void load(E& out, const json& j, LoadContext& ctx, const std::string& path) {
    // Stricter than the int codec, since 3.0 is refused here. The number is not compared with the
    // registered names, so an integer without a name is accepted.
    if (j.is_number_integer() && jsonIsInt(j)) {
      out = static_cast<E>(static_cast<int>(j.get<long long>()));
      return;
    }
    if (j.is_string()) {
      // Names match exactly, including case. An enum with no registered names has no table, so any
      // text falls through to the error.
      if (auto* names = enumNames(std::type_index(typeid(E))))
        for (auto& [n, v] : *names)
          if (n == j.get<std::string>()) {
            out = static_cast<E>(v);
            return;
          }
      // The accepted names are gathered for the message; "MouseZ" for RotationAxes would be
      // answered with the three registered names.
      std::string known;
      if (auto* names = enumNames(std::type_index(typeid(E))))
        for (auto& [n, v] : *names) known += (known.empty() ? "" : ", ") + n;
      return ctx.error(path, "unknown value \"" + j.get<std::string>() + "\"" + (known.empty() ? "" : " (expected one of " + known + ")"));
    }
    ctx.error(path, "expected an enum name or integer, found " + jsonTypeName(j));
  }
};

template <class T>
struct Codec<std::vector<T>> {
  // The list replaces whatever the field held before. An element that fails keeps its default
  // value and its place, so later indices still match the file. A std::vector<bool> cannot be
  // loaded this way, as its elements do not bind to bool&.
  static void load(std::vector<T>& out, const json& j, LoadContext& ctx, const std::string& path) {
    if (!j.is_array()) return ctx.error(path, "expected an array, found " + jsonTypeName(j));
    out.clear();
    out.resize(j.size());  // sized once: deferred references point into it
    for (size_t i = 0; i < j.size(); ++i) Codec<T>::load(out[i], j[i], ctx, path + "/" + std::to_string(i));
  }
};

void loadFields(void* obj, const FieldTable& table, const json& j, LoadContext& ctx, const std::string& path,
                std::string_view what, const std::vector<std::string>& skip = {});

template <class R>
struct Codec<R, std::enable_if_t<Record<R>>> {
  static void load(R& out, const json& j, LoadContext& ctx, const std::string& path) {
    loadFields(&out, recordTable<R>(), j, ctx, path, "record");
  }
};

template <>
struct Codec<ObjectRef> {
  static void load(ObjectRef& out, const json& j, LoadContext& ctx, const std::string& path) {
    // Null leaves the reference as it was; it does not clear one already set.
    if (j.is_null()) return;
    // The lambda holds the address of the field, so its owner must stay alive and in place until
    // the deferred bindings have run.
    ctx.defer(j, path, [&out](GameObject* o, LoadContext&, const LoadContext::Deferred&) { out = ObjectRef(o); });
  }
};

template <class C>
struct Codec<Ref<C>> {
  static void load(Ref<C>& out, const json& j, LoadContext& ctx, const std::string& path) {
    if (j.is_null()) return;
    ctx.defer(j, path, [&out](GameObject* o, LoadContext& c, const LoadContext::Deferred& d) {
      // The component is looked up at binding time, and the first phase checks only for null. If
      // the object lacks it, the reference stays unchanged and the error uses the file and path
      // saved with the entry.
      C* comp = o->getComponent<C>();
      if (!comp) {
        // A component type that was never registered has no name to show, hence the general
        // wording as a fallback.
        const TypeInfo* t = Registry::get().find(std::type_index(typeid(C)));
        c.errors->push_back({d.file, d.jsonPath, "object \"" + o->path() + "\" has no " + (t ? t->name : std::string("component of the expected type"))});
        return;
      }
      out = Ref<C>(comp);
    });
  }
};

template <class R>
template <class M>
RecordFields<R>& RecordFields<R>::field(const char* name, M R::*member) {
  // The member's type is erased here: the table entry keeps the member pointer and casts obj back
  // to R, so the table may only be used on a real R. A member whose type has no Codec fails to
  // compile.
  table_.push_back({name, [member](void* obj, const json& j, LoadContext& ctx, const std::string& path) {
                      Codec<M>::load(static_cast<R*>(obj)->*member, j, ctx, path);
                    }});
  // Returned so that field calls can be chained.
  return *this;
}

}  // namespace eng
