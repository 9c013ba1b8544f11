/*
 * Turns scene and prefab JSON into live engine objects in two stages. The parser reads a file,
 * expands prefab instances in place and yields a SceneDef whose JSON carries notes on where its
 * parts were written. The builder walks that tree, creates objects and components, then loads
 * component fields through the type registry, then resolves the object references that were
 * deferred, and wakes the objects last. Both stages append to one error list shared with the
 * caller and fail when it has grown during their run. Types are looked up by name in the registry,
 * so they must be registered before anything is built.
 */
#include "platform/scene_file.h"

#include <cctype>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/safe_files.h"
#include "platform/json_read.h"
#include "platform/engine.h"

namespace eng {

// An empty path means the document's root and is shown as "/": file "a.json" with message "bad"
// gives "a.json: /: bad".
std::string LoadError::text() const {
  return file + ": " + (path.empty() ? "/" : path) + ": " + message;
}

// Each result carries its article so that it can follow "found " in a message. Integers are told
// apart from other numbers, whatever their sign.
std::string jsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null: return "null";
    case json::value_t::boolean: return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned: return "an integer";
    case json::value_t::number_float: return "a number";
    case json::value_t::string: return "a text";
    case json::value_t::array: return "an array";
    case json::value_t::object: return "an object";
    default: return "something else";
  }
}

const char* argKindName(ArgKind k) {
  switch (k) {
    case ArgKind::None: return "no argument";
    case ArgKind::Int: return "an integer";
    case ArgKind::Float: return "a number";
    case ArgKind::Text: return "a text";
  }
  // Reached only for a value outside the four kinds above.
  return "?";
}

// Queues an object reference instead of resolving it, since the target may not exist yet while
// fields load. The file and prefab root are stored with it because the context moves on to other
// components before build() resolves the queue. Anything but a text is reported and not queued.
void LoadContext::defer(const json& j, const std::string& path, std::function<void(GameObject*, LoadContext&, const Deferred&)> bind) {
  if (!j.is_string()) return error(path, "expected an object path (text), found " + jsonTypeName(j));
  deferred.push_back({j.get<std::string>(), path, file, prefabRoot, std::move(bind)});
}

// Accepts a hex text or an array of three or four numbers. `o` is assigned only once the whole
// value has passed, so a bad colour leaves it as it was. "#ff8000" gives red 255/255 = 1, green
// 128/255 = about 0.502, blue 0 and alpha 1.
void Codec<Color>::load(Color& o, const json& j, LoadContext& c, const std::string& p) {
  if (j.is_string()) {
    const std::string& s = j.get_ref<const std::string&>();
    // The length is tested first, so s[0] is not read from an empty text, and the digit pairs read
    // below are sure to exist.
    bool hexDigits = (s.size() == 7 || s.size() == 9) && s[0] == '#';
    // The cast matters: isxdigit is undefined for a negative char, which bytes above 0x7f can be.
    for (size_t i = 1; hexDigits && i < s.size(); ++i) hexDigits = std::isxdigit(static_cast<unsigned char>(s[i])) != 0;
    if (hexDigits) {
      auto digit = [&](size_t i) {
        const char h = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
        // Digits sort before letters in ASCII, so one comparison splits them: '7' gives 7, and 'b'
        // gives 1 + 10 = 11. The text was checked above, so no other character gets here.
        return h <= '9' ? h - '0' : h - 'a' + 10;
      };
      auto hex = [&](size_t i) { return static_cast<float>(digit(i) * 16 + digit(i + 1)) / 255.0f; };
      o = {hex(1), hex(3), hex(5), s.size() == 9 ? hex(7) : 1.0f};
      return;
    }
    return c.error(p, "expected a colour \"#rrggbb\" or \"#rrggbbaa\", found \"" + s + "\"");
  }
  if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    // Alpha keeps this 1 when the array has three elements.
    float v[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      // The element's index goes into the path, so a bad green is reported at p + "/1". The first
      // bad element ends the load.
      if (std::string why = floatProblem(j[i]); !why.empty()) return c.error(p + "/" + std::to_string(i), std::move(why));
      v[i] = static_cast<float>(j[i].get<double>());
    }
    o = {v[0], v[1], v[2], v[3]};
    return;
  }
  c.error(p, "expected a colour ([r, g, b], [r, g, b, a] or \"#rrggbb\"), found " + jsonTypeName(j));
}

// Walks the keys of the JSON, not the table, so a field the JSON leaves out keeps the value `obj`
// already has. An unknown key is reported and the walk goes on, which lets one run collect several
// mistakes.
void loadFields(void* obj, const FieldTable& table, const json& j, LoadContext& ctx, const std::string& path,
                std::string_view what, const std::vector<std::string>& skip) {
  if (!j.is_object()) return ctx.error(path, "expected an object (" + std::string(what) + "), found " + jsonTypeName(j));
  std::string fieldPath = path + "/";  // one buffer for every field's path
  const size_t stem = fieldPath.size();
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    // Dropped before the lookup, or notes such as "__file" and "__path" would be reported as
    // unknown fields.
    if (key.rfind("__", 0) == 0) continue;  // annotations added by the parser
    bool skipped = false;
    for (auto& s : skip) skipped = skipped || s == key;
    if (skipped) continue;
    const FieldDesc* f = nullptr;
    for (auto& d : table)
      if (d.name == key) {
        f = &d;
        break;
      }
    if (!f) {
      std::string known;
      for (auto& d : table) known += (known.empty() ? "" : ", ") + d.name;
      ctx.error(path + "/" + key, "unknown field \"" + key + "\" of " + std::string(what) +
                                      (known.empty() ? " (it has no fields)" : " (fields: " + known + ")"));
      continue;
    }
    // Cuts the buffer back to "path/" before the next name goes on. The loader gets a reference to
    // this buffer, so one that keeps the path must copy it.
    fieldPath.resize(stem);
    fieldPath += key;
    f->load(obj, it.value(), ctx, fieldPath);
  }
}

// ---- enum names -------------------------------------------------------------------------

namespace {
std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>>& enumTable() {
  // A static inside a function is built on first use, so enum names can be registered from other
  // static initialisers, whatever order those run in.
  static std::unordered_map<std::type_index, std::vector<std::pair<std::string, int>>> t;
  return t;
}
}  // namespace
// Registering a type again replaces its whole list of names.
void registerEnumNames(std::type_index t, std::vector<std::pair<std::string, int>> names) { enumTable()[t] = std::move(names); }
const std::vector<std::pair<std::string, int>>* enumNames(std::type_index t) {
  auto it = enumTable().find(t);
  // The pointer leads into the table itself. Adding other types does not move it, but registering
  // the same type again changes the list behind it.
  return it == enumTable().end() ? nullptr : &it->second;
}

// ---- registry ------------------------------------------------------------------------------

Registry& Registry::get() {
  static Registry r;
  return r;
}
// Adds a type whose isA list starts with the type itself; base types go after it, which is why
// finalize() starts at index 1. A name should be added once: adding it again destroys the earlier
// TypeInfo and ends any reference to it.
TypeInfo& Registry::add(std::string name, std::type_index cpp) {
  auto t = std::make_unique<TypeInfo>();
  t->name = name;
  t->cpp = cpp;
  t->isA.push_back(cpp);
  TypeInfo* raw = t.get();
  byName_[name] = std::move(t);
  // byName_ owns the TypeInfo, while this index holds a plain pointer to the same object.
  byCpp_[cpp] = raw;
  return *raw;
}
const TypeInfo* Registry::find(std::string_view name) const {
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
}
const TypeInfo* Registry::find(std::type_index cpp) const {
  auto it = byCpp_.find(cpp);
  return it == byCpp_.end() ? nullptr : it->second;
}
std::vector<const TypeInfo*> Registry::all() const {
  std::vector<const TypeInfo*> v;
  for (auto& [k, t] : byName_) v.push_back(t.get());
  return v;
}
// Copies fields, commands and further bases from each type's bases until a whole pass changes
// nothing. If C lists B and B lists A, C ends up with the members of both and with A in its isA
// list. Passes only ever add missing entries, so the loop ends. Run it after the types and their
// bases are registered.
void Registry::finalize() {
  // Bases of bases are merged in later passes, whatever order the types come in.
  for (bool changed = true; changed;) {
    changed = false;
  for (auto& [name, t] : byName_) {
    // An index is used because the body appends to isA: iterators could be invalidated, and the
    // bases added here are visited in the same loop.
    for (size_t i = 1; i < t->isA.size(); ++i) {
      const TypeInfo* b = find(t->isA[i]);
      // Bases without a registration have nothing to give, and a type must not copy from itself
      // while its own lists grow.
      if (!b || b == t.get()) continue;
      for (auto& f : b->fields) {
        bool have = false;
        // A field the type already has under that name wins over the base's, so a derived type can
        // replace an inherited field.
        for (auto& g : t->fields) have = have || g.name == f.name;
        if (!have) t->fields.push_back(f), changed = true;
      }
      // emplace keeps an existing command of the same name. It stands left of || so that it still
      // runs when `changed` is already true.
      for (auto& [k, v] : b->commands) changed = t->commands.emplace(k, v).second || changed;
      for (size_t k = 1; k < b->isA.size(); ++k)
        if (std::find(t->isA.begin(), t->isA.end(), b->isA[k]) == t->isA.end()) t->isA.push_back(b->isA[k]), changed = true;
    }
  }
  }
}

// ---- parsing -----------------------------------------------------------------------------

std::string prefabFile(const std::string& assetDir, const std::string& name) { return assetDir + "/prefabs/" + name + ".json"; }

namespace {

std::map<std::string, PrefabBuilder>& prefabBuilders() {
  static std::map<std::string, PrefabBuilder> b;
  return b;
}

// The builder of a prefab name in a built folder, and the name's rest; null otherwise.
PrefabBuilder builderFor(const std::string& name, std::string& rest) {
  // The split is at the first slash: "made/a/b" asks for the builder of "made" and leaves "a/b" as
  // the rest. `rest` is written only when a builder is found.
  const size_t slash = name.find('/');
  if (slash == std::string::npos) return nullptr;
  auto it = prefabBuilders().find(name.substr(0, slash));
  if (it == prefabBuilders().end()) return nullptr;
  rest = name.substr(slash + 1);
  return it->second;
}

// Nesting beyond these is refused before anything walks the tree, so no walk
// recurses deeper than they allow, whatever the file holds.
constexpr size_t kMaxJsonNesting = 256;
// A root counts as 1, so an object at depth 64 is accepted and one at 65 refused.
constexpr int kMaxObjectDepth = 64;

// The deepest nesting of arrays and objects in `j`, walked with a stack of our own.
size_t jsonNesting(const json& j) {
  // A lone number or text yields 0, and [[1]] yields 2: the outer array is at 1, the inner at 2,
  // and the number at 3 is skipped because it is no container.
  std::vector<std::pair<const json*, size_t>> todo{{&j, 1}};
  size_t deepest = 0;
  while (!todo.empty()) {
    auto [v, d] = todo.back();
    todo.pop_back();
    if (!v->is_structured()) continue;
    deepest = std::max(deepest, d);
    // The first container past the limit settles the answer, so the result can be 257 while the
    // real depth is greater. The caller only compares it with the limit.
    if (d > kMaxJsonNesting) break;
    for (auto& c : *v) todo.push_back({&c, d + 1});
  }
  return deepest;
}

// Reads at most maxBytes and parses them, giving either true with `out` filled or false with one
// error added. Errors from here have an empty path, as they concern the file as a whole.
bool readJson(const std::string& file, json& out, std::vector<LoadError>& errors, size_t maxBytes = kMaxSceneFileBytes) {
  std::string text, why;
  switch (dev::readRegularFile(file, maxBytes, text, why)) {
    case dev::ReadStatus::Missing: errors.push_back({file, "", "cannot open the file: it does not exist"}); return false;
    case dev::ReadStatus::Refused: errors.push_back({file, "", "cannot read the file: it " + why}); return false;
    case dev::ReadStatus::Ok: break;
  }
  // A false from this reader is not an error yet: the general parser below gets the same text and
  // decides whether it is valid.
  if (readPlainJson(text, out)) return true;  // the game's own files: nesting within limits
  try {
    out = json::parse(text);
  } catch (const json::exception& e) {
    // Syntax errors and numbers no double holds (1e309) alike.
    std::string msg = e.what();
    // The library's messages start with an identifier in brackets, such as
    // "[json.exception.parse_error.101] ". The text is taken from two characters after the first
    // ']', past the bracket and the space.
    errors.push_back({file, "", "not valid JSON: " + msg.substr(msg.find(']') + 2)});
    return false;
  }
  // Measured before the document is handed on, because expand() and the builder recurse over it.
  // The refused tree is also dropped from `out`.
  if (jsonNesting(out) > kMaxJsonNesting) {
    errors.push_back({file, "", "nested deeper than " + std::to_string(kMaxJsonNesting) + " levels of arrays and objects"});
    out = json();
    return false;
  }
  return true;
}

// Prefab names are file names below the prefab folders: no way up or out of them.
bool prefabNameAllowed(const std::string& name) {
  // The empty test must come first, as front() and back() are undefined on an empty string.
  if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') return false;
  size_t segment = 0;
  // Runs one step past the end, so the last segment is checked like one followed by a slash. In
  // "ui/.x" the segment starts at 3 and is refused for its dot when i reaches 5; in "a//b" the
  // second slash finds i equal to segment, which means an empty part.
  for (size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (i == segment || name[segment] == '.') return false;  // empty, ".", ".." or hidden
      segment = i + 1;
      continue;
    }
    const auto c = static_cast<unsigned char>(name[i]);
    if (!std::isalnum(c) && c != '_' && c != '-' && c != '.') return false;
  }
  return true;
}

// Prepares text from a file for quoting in a message: at most 80 bytes, with control characters
// and double quotes turned into '?' so that it stays on one line and inside its quotes. "..."
// marks a cut.
std::string printable(const std::string& s) {
  std::string out = s.substr(0, 80);
  for (char& c : out)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '"') c = '?';
  return out + (s.size() > 80 ? "..." : "");
}

// The keys expand() accepts. One added here passes the check but has no effect until
// Builder::object or the parser handles it.
constexpr std::string_view kObjectKeys[] = {"name", "tag", "active", "position", "rotation", "scale", "layer",
                             "components", "children", "prefab", "overrides", "comment"};

// The "type" of a component definition, or "" when it has none (reported elsewhere).
std::string typeOf(const json& c) {
  return c.is_object() && c.contains("type") && c["type"].is_string() ? c["type"].get<std::string>() : std::string();
}

// Where a definition came from is noted only where a walk from the roots cannot work it
// out (a seam): a definition without notes is in its parent's file, at its parent's path
// plus "/children/i" or "/components/i" (roots: "/objects/i" in file 0). The builder walks
// the same way. Seams are where a prefab's parts go below an instance and where an
// instance's own parts are merged into a prefab's.
void noteOrigin(json& d, size_t file, std::string path) {
  if (!d.is_object()) return;
  d["__file"] = file;
  d["__path"] = std::move(path);
}
// A prefab's own top-level parts, before its tree goes below an instance elsewhere.
void noteOwnParts(json& pre, size_t file) {
  for (const char* key : {"components", "children"}) {
    auto list = pre.find(key);
    if (list == pre.end() || !list->is_array()) continue;
    const std::string stem = std::string("/") + key + "/";
    // Parts that already carry a note keep it: they came from a deeper prefab or were merged in
    // from an instance, and their index here is not the one in their own file.
    for (size_t i = 0; i < list->size(); ++i)
      if (json& d = (*list)[i]; d.is_object() && !d.contains("__file")) noteOrigin(d, file, stem + std::to_string(i));
  }
}

// Both merges take what they need out of `over` (moved, not copied); `file` and `path`
// are where `over` was written.
void mergeComponents(json& base, json& over, size_t file, const std::string& path) {
  // Components merge by type: fields of a type already there are overridden, new types appended.
  for (size_t i = 0; i < over.size(); ++i) {
    // A component without a usable type matches nothing and is appended, so that the builder can
    // report it. Where base holds two of one type, only the first takes the new values. A field is
    // replaced whole, even if its value is an object or array.
    json& oc = over[i];
    json* into = nullptr;
    const std::string type = typeOf(oc);
    if (!type.empty())
      for (auto& bc : base)
        if (typeOf(bc) == type) {
          for (auto it = oc.begin(); it != oc.end(); ++it) bc[it.key()] = std::move(it.value());
          into = &bc;
          break;
        }
    if (!into) {
      base.push_back(std::move(oc));
      into = &base.back();
    }
    // A merged component takes the origin of `over` as a whole, so later messages name that place
    // even for fields that came from the prefab.
    noteOrigin(*into, file, path + "/components/" + std::to_string(i));
  }
}

// Lays `over` on top of `base`: plain keys replace, components merge by type and children are
// appended. This is used both for an instance's own keys and for each entry of its overrides.
void mergeObject(json& base, json& over, size_t file, const std::string& path) {
  for (auto it = over.begin(); it != over.end(); ++it) {
    const std::string& k = it.key();
    // "overrides" must stay in `over`, since expand() reads it after this merge. Skipping the
    // notes lets `base` keep its own origin.
    if (k == "prefab" || k == "overrides" || k == "__file" || k == "__path") continue;
    if (k == "components") {
      if (!base.contains("components")) base["components"] = json::array();
      if (!base["components"].is_array()) continue;  // the prefab's fault: the build reports it
      if (it.value().is_array()) mergeComponents(base["components"], it.value(), file, path);
      else base["components"] = std::move(it.value());  // reported as a type error later
    } else if (k == "children") {
      if (!base.contains("children")) base["children"] = json::array();
      if (!base["children"].is_array()) continue;  // the prefab's fault, reported by now
      if (it.value().is_array()) {
        json& kids = base["children"];
        for (size_t i = 0; i < it.value().size(); ++i) {
          kids.push_back(std::move(it.value()[i]));
          // The index noted is the one in the source file, not the one after merging. With two
          // prefab children and one added by the instance, the new child stands at index 2 but is
          // noted as "/children/0" below the instance's path.
          noteOrigin(kids.back(), file, path + "/children/" + std::to_string(i));
        }
      } else {
        base["children"] = std::move(it.value());
      }
    } else {
      base[k] = std::move(it.value());
    }
  }
}

// Follows a path such as "body/arm" one name at a time and returns null as soon as a part has no
// match. The first child with the name wins, and children without a text name cannot be reached.
// An empty path gives the node itself. The pointer leads into the tree and lasts until its arrays
// change.
json* childByPath(json& node, std::string_view path) {
  json* cur = &node;
  while (!path.empty()) {
    const size_t slash = path.find('/');
    const std::string part(path.substr(0, slash));
    json* next = nullptr;
    if (cur->contains("children") && (*cur)["children"].is_array())
      for (auto& c : (*cur)["children"])
        if (c.is_object() && c.contains("name") && c["name"].is_string() && c["name"].get<std::string>() == part) {
          next = &c;
          break;
        }
    if (!next) return nullptr;
    cur = next;
    path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
  }
  return cur;
}

// Every "prefab" name in the object definitions of `j` (an array of them, or one), once
// per mention, looked for where instances may stand: objects, their children and overrides.
// Counting too many only costs a copy, too few a second read of the file.
void prefabMentions(const json& j, std::vector<std::string>& out) {
  if (j.is_array()) {
    for (auto& d : j) prefabMentions(d, out);
    return;
  }
  if (!j.is_object()) return;
  if (auto p = j.find("prefab"); p != j.end() && p->is_string()) out.push_back(p->get<std::string>());
  if (auto c = j.find("children"); c != j.end()) prefabMentions(*c, out);
  if (auto o = j.find("overrides"); o != j.end() && o->is_object())
    for (auto& d : *o) prefabMentions(d, out);
}

// Holds the state of one parse. The order of calls matters: expect() on the root definitions, then
// fileNumber() for the file that holds them, so that it gets number 0, then expand() on each root.
struct Parser {
  std::string assetDir;
  std::vector<LoadError>& errors;
  // The prefabs being expanded right now, outermost first; a name met again while it is on the
  // stack is a cycle.
  std::vector<std::string> prefabStack;
  // Each prefab file is read once per parse, however many instances it has; the
  // last instance expected takes the tree itself instead of a copy.
  struct Cached {
    json tree;
    std::vector<std::string> mentions;  // prefabs its tree instantiates
  };
  std::map<std::string, Cached> prefabs;
  // Mentions seen but not yet expanded. It rises in expect() and whenever a prefab that mentions
  // others is expanded, and falls by one per instance.
  std::unordered_map<std::string, int> instancesLeft;  // by prefab name
  std::unordered_map<std::string, std::string> fileOf;  // prefab name -> file
  // The files "__file" notes refer to, by number (a deque: references stay valid).
  std::deque<std::string> files;
  std::unordered_map<std::string, size_t> fileNumbers;
  // Definitions expanded so far, with overrides included, counted over the whole parse to enforce
  // kMaxSceneObjects.
  size_t objects = 0;

  size_t fileNumber(const std::string& file) {
    // files.size() is the number the file will get if it is new; emplace ignores it for a file
    // already known and returns the old number.
    auto [it, added] = fileNumbers.emplace(file, files.size());
    if (added) files.push_back(file);
    return it->second;
  }
  // Without this count the first instance would find nothing expected, take the cached tree away
  // and force the next instance to read the file again.
  void expect(const json& j) {
    std::vector<std::string> names;
    prefabMentions(j, names);
    for (auto& n : names) ++instancesLeft[n];
  }

  // Checks a definition and expands prefab instances in place, noting at the seams where
  // parts came from. `depth` counts objects from the scene's roots, through prefabs: 1 for a root.
  void expand(json& node, size_t fileNo, const std::string& path, int depth) {
    const std::string& file = files[fileNo];
    if (!node.is_object()) {
      errors.push_back({file, path, "expected an object definition, found " + jsonTypeName(node)});
      return;
    }
    // The count goes on rising after the limit, so the equality test below holds once and the
    // scene gets a single message, not one per refused object.
    if (++objects > kMaxSceneObjects) {
      // A few instances of prefabs full of instances multiply: stop before memory runs out.
      if (objects == kMaxSceneObjects + 1)
        errors.push_back({file, path, "the scene grows past " + std::to_string(kMaxSceneObjects) +
                                          " objects (prefab instances counted with everything in them)"});
      return;
    }
    if (depth > kMaxObjectDepth) {
      errors.push_back({file, path, "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                                        " levels (children and prefabs together)"});
      return;
    }
    for (auto it = node.begin(); it != node.end(); ++it) {
      // Keys starting with "__" are the parser's own notes: a file may not write them.
      bool known = false;
      for (std::string_view k : kObjectKeys) known = known || it.key() == k;
      if (!known) errors.push_back({file, path + "/" + it.key(), "unknown key \"" + printable(it.key()) + "\" in an object definition"});
    }
    if (node.contains("prefab")) {
      if (!node["prefab"].is_string()) {
        errors.push_back({file, path + "/prefab", "expected a prefab name (text)"});
        return;
      }
      // A copy, because `node` is moved away further down while the name is still needed for
      // messages.
      const std::string name = node["prefab"].get<std::string>();
      // What the instance adds is the scene's own: annotate and expand it before merging.
      if (node.contains("children")) {
        if (!node["children"].is_array()) {
          errors.push_back({file, path + "/children", "expected an array of object definitions"});
          return;
        }
        for (size_t i = 0; i < node["children"].size(); ++i)
          expand(node["children"][i], fileNo, path + "/children/" + std::to_string(i), depth + 1);
      }
      if (node.contains("overrides") && node["overrides"].is_object())
        for (auto it = node["overrides"].begin(); it != node["overrides"].end(); ++it)
          if (it.value().is_object()) {
            // Override entries are expanded like definitions, so children they add may be prefab
            // instances, but the entry itself may not. Entries that are not objects pass here and
            // are reported when overrides are applied.
            if (it.value().contains("prefab")) {
              errors.push_back({file, path + "/overrides/" + it.key() + "/prefab", "an override cannot replace a child with a prefab"});
              continue;
            }
            // An override's key tells how far below the instance its target lies: "body/arm" has
            // one slash, so its definition counts as two levels deeper.
            const int below = 1 + static_cast<int>(std::count(it.key().begin(), it.key().end(), '/'));
            expand(it.value(), fileNo, path + "/overrides/" + it.key(), depth + below);
          }
      // This has to come before the name is passed to a builder or made into a file path.
      if (!prefabNameAllowed(name)) {
        errors.push_back({file, path + "/prefab", "\"" + printable(name) + "\" is not a prefab name (letters, digits, _ - . and / between folder names; no \"..\")"});
        return;
      }
      // If "a" holds "b" and "b" holds "a", the stack is a, b when "a" is met again. The depth
      // limit would not catch a prefab whose own root is an instance of itself, since depth does
      // not rise there.
      if (std::find(prefabStack.begin(), prefabStack.end(), name) != prefabStack.end()) {
        errors.push_back({file, path + "/prefab", "prefab \"" + name + "\" contains itself"});
        return;
      }
      auto known = fileOf.find(name);
      std::string rest;
      if (known == fileOf.end()) {
        // A builder supplies the tree in place of a file, and `source` becomes the key it is
        // cached under, so the lookup below finds it without reading anything. A builder that
        // fails without a message gets a general one.
        if (const PrefabBuilder build = builderFor(name, rest)) {
          json made;
          std::string source;
          std::vector<LoadError> buildErrors;
          if (!build(assetDir, rest, made, source, buildErrors)) {
            if (buildErrors.empty()) buildErrors.push_back({file, path + "/prefab", "no prefab \"" + printable(name) + "\""});
            errors.insert(errors.end(), buildErrors.begin(), buildErrors.end());
            return;
          }
          Cached c{std::move(made), {}};
          prefabMentions(c.tree, c.mentions);
          prefabs[source] = std::move(c);
          known = fileOf.emplace(name, source).first;
        } else {
          known = fileOf.emplace(name, prefabFile(assetDir, name)).first;
        }
      }
      const std::string pfile = known->second;
      auto cached = prefabs.find(pfile);
      if (cached == prefabs.end()) {
        json read;
        // Kept apart from the main list so that a missing file can be reported at the instance
        // that names it, while other read errors pass through with their own location.
        std::vector<LoadError> readErrors;
        if (!readJson(pfile, read, readErrors)) {
          if (std::error_code ec; !std::filesystem::exists(pfile, ec))
            errors.push_back({file, path + "/prefab", "no prefab \"" + name + "\" (" + pfile + ")"});
          else
            errors.insert(errors.end(), readErrors.begin(), readErrors.end());  // the prefab file's own problem
          return;
        }
        Cached c{std::move(read), {}};
        prefabMentions(c.tree, c.mentions);
        cached = prefabs.emplace(pfile, std::move(c)).first;
      }
      // Each instance brings its own nested instances: if "a" mentions "b" twice, three instances
      // of "a" add six to the count of "b". This must precede the erase below, which ends
      // `cached`.
      for (auto& n : cached->second.mentions) ++instancesLeft[n];
      json pre;
      // With three instances expected the count goes to 2, 1 and 0: the first two copy the tree
      // and the third moves it out and frees the cache entry.
      if (--instancesLeft[name] <= 0) {
        pre = std::move(cached->second.tree);
        prefabs.erase(cached);
      } else {
        pre = cached->second.tree;
      }
      prefabStack.push_back(name);
      const size_t pfileNo = fileNumber(pfile);
      // The prefab's root takes the instance's place, so the depth stays the same, and the path
      // starts empty because it is now counted inside the prefab's own file.
      expand(pre, pfileNo, "", depth);
      prefabStack.pop_back();
      if (!pre.is_object()) return;  // reported: nothing to merge the instance onto
      noteOwnParts(pre, pfileNo);
      // The two swap roles: the prefab becomes the node and the instance is laid over it, so the
      // instance's values win.
      json over = std::move(node);
      node = std::move(pre);
      // The builder reads this mark and makes "~" in the fields below start at this object.
      node["__prefabRoot"] = true;
      mergeObject(node, over, fileNo, path);
      if (over.contains("overrides")) {
        json& ov = over["overrides"];
        if (!ov.is_object()) {
          errors.push_back({file, path + "/overrides", "expected an object from child paths to definitions"});
        } else {
          for (auto it = ov.begin(); it != ov.end(); ++it) {
            // Overrides come after the instance's own keys are merged, so they can also reach
            // children the instance added. The prefab's children stand first and win when names
            // are equal.
            json* target = childByPath(node, it.key());
            if (!target) {
              errors.push_back({file, path + "/overrides/" + it.key(), "prefab \"" + name + "\" has no child \"" + it.key() + "\""});
              continue;
            }
            if (!it.value().is_object()) {
              errors.push_back({file, path + "/overrides/" + it.key(), "expected an object definition"});
              continue;
            }
            mergeObject(*target, it.value(), fileNo, path + "/overrides/" + it.key());
          }
        }
      }
      return;
    }
    if (node.contains("children")) {
      if (!node["children"].is_array()) {
        errors.push_back({file, path + "/children", "expected an array of object definitions"});
        return;
      }
      for (size_t i = 0; i < node["children"].size(); ++i)
        expand(node["children"][i], fileNo, path + "/children/" + std::to_string(i), depth + 1);
    }
  }
};

}  // namespace

bool readJsonFile(const std::string& file, size_t maxBytes, json& out, std::vector<LoadError>& errors) {
  return readJson(file, out, errors, maxBytes);
}

std::unique_ptr<SceneDef> parseSceneFile(const std::string& file, const std::string& assetDir, std::vector<LoadError>& errors) {
  json doc;
  if (!readJson(file, doc, errors)) return nullptr;
  // The caller's list may already hold errors from elsewhere; only those added from here on make
  // this parse fail.
  const size_t before = errors.size();
  if (!doc.is_object()) {
    errors.push_back({file, "", "expected an object with \"objects\""});
    return nullptr;
  }
  for (auto it = doc.begin(); it != doc.end(); ++it)
    if (it.key() != "name" && it.key() != "objects" && it.key() != "comment")
      errors.push_back({file, "/" + it.key(), "unknown key \"" + it.key() + "\" (expected name, objects)"});
  if (!doc.contains("objects") || !doc["objects"].is_array()) {
    errors.push_back({file, "/objects", "expected an array of object definitions"});
    return nullptr;
  }
  if (doc.contains("name") && !doc["name"].is_string())
    errors.push_back({file, "/name", "expected a text (the scene's name), found " + jsonTypeName(doc["name"])});
  Parser p{assetDir, errors, {}};
  json& objs = doc["objects"];
  p.expect(objs);
  const size_t self = p.fileNumber(file);
  for (size_t i = 0; i < objs.size(); ++i) p.expand(objs[i], self, "/objects/" + std::to_string(i), 1);
  // One message is enough to refuse the scene, but all roots are expanded first so that they are
  // reported together.
  if (errors.size() != before) return nullptr;
  auto def = std::make_unique<SceneDef>();
  def->file = file;
  // The order must be kept: the "__file" notes in the objects are indexes into this list.
  def->files.assign(p.files.begin(), p.files.end());
  def->name = doc.contains("name") ? doc["name"].get<std::string>() : std::string();
  def->objects = std::move(objs);
  return def;
}

// ---- instantiation ------------------------------------------------------------------------

namespace {

// The path note the parser left on a definition, or the path a walk works out.
const std::string& pathNote(const json& d, const std::string& otherwise) {
  auto it = d.find("__path");
  // Returns a reference into `d` or to `otherwise`, so both must outlive its use.
  return it != d.end() && it->is_string() ? it->get_ref<const std::string&>() : otherwise;
}

// Builds in three steps that must keep their order: object() for every root, fields(), then
// resolve() for each deferred reference. It keeps pointers into the SceneDef's JSON and file
// names, so the definition must stay alive and unchanged until the build ends.
struct Builder {
  Engine& e;
  const std::vector<std::string>& files;
  LoadContext ctx;
  // The file note the parser left on a definition: a number into `files`.
  const std::string& fileNote(const json& d, const std::string& otherwise) const {
    auto it = d.find("__file");
    if (it == d.end() || !it->is_number_unsigned()) return otherwise;
    const auto n = it->get<size_t>();
    // A number past the end of the list falls back to the parent's file instead of being used as
    // an index.
    return n < files.size() ? files[n] : otherwise;
  }
  struct Pending {
    Component* comp;
    const json* def;
    ObjectId prefabRoot;  // "~/" in its fields is relative to this instance
    const std::string* file;
    std::string path;
  };
  std::vector<Pending> pending;
  std::vector<GameObject*> roots;
  // Objects without a parent in the definition are created below this one; null puts them at the
  // scene root. They still count as roots for paths and clean-up.
  GameObject* rootParent = nullptr;

  // `parentFile` and `derivedPath` are what the walk works out where the parser left no note.
  void object(const json& d, GameObject* parent, const std::string& parentFile, const std::string& derivedPath) {
    if (!d.is_object()) return;  // reported by the parser
    const std::string& file = fileNote(d, parentFile);
    const std::string& path = pathNote(d, derivedPath);
    // Codecs report through the context, so it must name this definition's file before they run.
    // The recursion into children overwrites it, which does no harm because children come last.
    ctx.file = file;
    auto err = [&](const std::string& key, const std::string& msg) { ctx.errors->push_back({file, path + key, msg}); };
    // One walk over the keys; they are then applied in a fixed order.
    const json *name = nullptr, *tag = nullptr, *position = nullptr, *rotation = nullptr, *scale = nullptr,
               *layer = nullptr, *components = nullptr, *active = nullptr, *children = nullptr;
    bool prefabRoot = false;
    for (auto it = d.begin(); it != d.end(); ++it) {
      const std::string_view k = it.key();
      const json* v = &*it;
      if (k == "name") name = v;
      else if (k == "tag") tag = v;
      else if (k == "position") position = v;
      else if (k == "rotation") rotation = v;
      else if (k == "scale") scale = v;
      else if (k == "layer") layer = v;
      else if (k == "components") components = v;
      else if (k == "active") active = v;
      else if (k == "children") children = v;
      else if (k == "__prefabRoot") prefabRoot = true;
    }
    std::string_view objName = "GameObject";
    if (name) {
      if (name->is_string()) objName = name->get_ref<const std::string&>();
      else err("/name", "expected a text, found " + jsonTypeName(*name));
    }
    GameObject& o = e.createObject(objName, parent ? parent : rootParent);
    if (!parent) roots.push_back(&o);
    // Saved so that objects after a prefab instance get the outer root back. Inside nested
    // instances "~" means the innermost one.
    const ObjectId savedRoot = ctx.prefabRoot;
    if (prefabRoot) ctx.prefabRoot = o.id();
    if (tag) {
      if (tag->is_string()) o.setTag(tag->get_ref<const std::string&>());
      else err("/tag", "expected a text, found " + jsonTypeName(*tag));
    }
    Vec3 v;
    if (position) {
      v = Vec3(0.0f);
      Codec<Vec3>::load(v, *position, ctx, path + "/position");
      o.setLocalPosition(v);
    }
    if (rotation) {
      v = Vec3(0.0f);
      Codec<Vec3>::load(v, *rotation, ctx, path + "/rotation");
      o.setLocalEulerAngles(v);
    }
    if (scale) {
      v = Vec3(1.0f);
      // A single number is accepted here as well as a vector.
      if (jsonIsFloat(*scale)) v = Vec3(static_cast<float>(scale->get<double>()));
      else Codec<Vec3>::load(v, *scale, ctx, path + "/scale");
      o.setLocalScale(v);
    }
    if (layer && !layer->is_string()) err("/layer", "expected a layer name (text)");
    if (components) {
      if (!components->is_array()) err("/components", "expected an array of components");
      else
        for (size_t i = 0; i < components->size(); ++i) component(o, (*components)[i], file, path, i);
    }
    if (active) {
      if (active->is_boolean()) o.setActive(active->get<bool>());
      else err("/active", "expected true or false, found " + jsonTypeName(*active));
    }
    if (children && children->is_array()) {
      std::string childPath = path + "/children/";
      const size_t stem = childPath.size();
      for (size_t i = 0; i < children->size(); ++i) {
        childPath.resize(stem);
        childPath += std::to_string(i);
        object((*children)[i], &o, file, childPath);
      }
    }
    ctx.prefabRoot = savedRoot;
  }

  // Creates the component at once but leaves its fields for later. A component that cannot be
  // created is reported and skipped, so its siblings are still checked.
  void component(GameObject& o, const json& c, const std::string& objFile, const std::string& objPath, size_t index) {
    if (!c.is_object()) {
      ctx.errors->push_back({objFile, objPath + "/components/" + std::to_string(index),
                             "a component needs \"type\": the name of a component type; found " + jsonTypeName(c)});
      return;
    }
    const std::string& file = fileNote(c, objFile);
    auto noted = c.find("__path");
    std::string path = noted != c.end() && noted->is_string() ? noted->get<std::string>()
                                                              : objPath + "/components/" + std::to_string(index);
    auto typeIt = c.find("type");
    if (typeIt == c.end() || !typeIt->is_string()) {
      ctx.errors->push_back({file, path, "a component needs \"type\": the name of a component type"});
      return;
    }
    const std::string& type = typeIt->get_ref<const std::string&>();
    const TypeInfo* t = Registry::get().find(type);
    if (!t) {
      ctx.errors->push_back({file, path + "/type", "unknown component type \"" + type + "\""});
      return;
    }
    Component* comp = e.addComponent(o, *t);
    // Prefab root, file and path are stored because the context will describe some other object by
    // the time fields() runs.
    pending.push_back({comp, &c, ctx.prefabRoot, &file, std::move(path)});
  }

  void fields() {
    for (auto& [comp, c, root, file, path] : pending) {
      // Brings back the context this component was found in; defer() copies both values into each
      // reference, and errors take the file from here.
      ctx.prefabRoot = root;
      ctx.file = *file;
      if (c->contains("enabled")) {
        if ((*c)["enabled"].is_boolean()) comp->setEnabled((*c)["enabled"].get<bool>());
        else ctx.error(path + "/enabled", "expected true or false");
      }
      // These keys are handled by the builder or are notes for people, so loadFields must not look
      // them up as fields.
      static const std::vector<std::string> skip{"type", "enabled", "comment"};
      loadFields(comp, comp->type().fields, *c, ctx, path, comp->type().name, skip);
    }
  }

  // Finds the target of a deferred path, or null. "~/arm/hand" looks for "arm/hand" below the
  // prefab instance and "~" is the instance itself. "/world/door" and "world/door" both look for
  // "door" below a root named "world".
  GameObject* resolve(const LoadContext::Deferred& d) {
    std::string_view p = d.objPath;
    if (p.rfind("~", 0) == 0) {
      GameObject* root = e.object(d.prefabRoot);
      if (!root) return nullptr;
      p.remove_prefix(1);
      if (!p.empty() && p[0] == '/') p.remove_prefix(1);
      return p.empty() ? root : root->findChild(p);
    }
    if (!p.empty() && p[0] == '/') p.remove_prefix(1);
    const size_t slash = p.find('/');
    const std::string_view first = p.substr(0, slash);
    // The keys are views, so the names of the roots must stay unchanged until the last reference
    // is resolved.
    if (rootsByName.empty())  // once, so each reference costs the roots of its name only
      for (GameObject* r : roots) rootsByName[r->name()].push_back(r);
    auto it = rootsByName.find(first);
    if (it == rootsByName.end()) return nullptr;
    // Several roots may share a name. A bare name gives the first of them; a longer path gives the
    // first one that has the rest of it.
    for (GameObject* r : it->second) {
      if (slash == std::string_view::npos) return r;
      if (GameObject* g = r->findChild(p.substr(slash + 1))) return g;
    }
    return nullptr;
  }
  std::unordered_map<std::string_view, std::vector<GameObject*>> rootsByName;
};

}  // namespace

namespace {
// Builds below `parent` (null: at the scene root) so components are created in place.
bool build(Engine& e, const SceneDef& def, std::vector<LoadError>& errors, std::vector<GameObject*>* rootsOut, GameObject* parent) {
  const size_t before = errors.size();
  // The values go in by position: engine, files, context, pending, roots, rootParent. A member
  // added between them shifts the rest.
  Builder b{e, def.files, {}, {}, {}, parent};
  b.ctx.errors = &errors;
  b.ctx.file = def.file;
  // Stays on until references are bound. A return placed between this call and the matching one
  // below would leave the engine in that state.
  e.setInstantiating(true);
  const std::string& scene = def.files.empty() ? def.file : def.files[0];
  for (size_t i = 0; i < def.objects.size(); ++i) b.object(def.objects[i], nullptr, scene, "/objects/" + std::to_string(i));
  b.fields();
  // By now all objects and components exist, so a reference may point to something defined later
  // in the file. A missing target does not stop the loop, so the others are still checked.
  for (auto& d : b.ctx.deferred) {
    GameObject* target = b.resolve(d);
    if (!target) {
      errors.push_back({d.file, d.jsonPath, "no object at path \"" + d.objPath + "\""});
      continue;
    }
    d.bind(target, b.ctx, d);
  }
  e.setInstantiating(false);
  // A build counts fully or not at all: after any error the roots made here are destroyed,
  // rootsOut stays untouched and nothing is awakened.
  if (errors.size() != before) {
    e.beginBulkDestroy();
    for (GameObject* r : b.roots) e.destroyImmediate(*r);
    e.endBulkDestroy();
    return false;
  }
  if (rootsOut) *rootsOut = b.roots;
  // Waking waits until fields are loaded and references bound, so components start with both in
  // place. With createOnly set, the objects are left asleep.
  if (!e.createOnly)
    for (GameObject* r : b.roots) e.awakeTree(*r);
  return true;
}
}  // namespace

bool instantiateDef(Engine& e, const SceneDef& def, std::vector<LoadError>& errors, std::vector<GameObject*>* rootsOut) {
  return build(e, def, errors, rootsOut, nullptr);
}

bool instantiateScene(Engine& e, const std::string& file, std::vector<LoadError>& errors) {
  const SceneDef* def = e.sceneDef(file, errors);
  // The && keeps a null definition from being dereferenced; sceneDef gets the same error list for
  // its messages.
  return def && instantiateDef(e, *def, errors);
}

// A second builder for the same folder replaces the first.
void registerPrefabBuilder(const std::string& folder, PrefabBuilder builder) { prefabBuilders()[folder] = builder; }

GameObject* instantiatePrefab(Engine& e, const std::string& name, GameObject* parent, std::vector<LoadError>& errors) {
  // Wraps the name in a definition that holds just an instance, so it is checked, expanded and
  // built like one in a scene. The text in angle brackets stands where messages would show a file.
  return instantiateDefinition(e, json{{"prefab", name}}, "<prefab " + name + ">", parent, errors);
}

// Takes the definition by value because expansion rewrites it in place and then moves it into a
// one-object SceneDef. Returns the object made from it, or null with the errors added.
GameObject* instantiateDefinition(Engine& e, json inst, const std::string& file, GameObject* parent, std::vector<LoadError>& errors) {
  SceneDef def;
  def.file = file;
  Parser p{e.assetDir, errors, {}};
  const size_t before = errors.size();
  p.expect(inst);
  const size_t self = p.fileNumber(def.file);
  p.expand(inst, self, "", 1);
  if (errors.size() != before) return nullptr;
  // Without this note the builder would derive "/objects/0" for it, a path that does not exist in
  // what the caller passed.
  noteOrigin(inst, self, "");  // the instance is the whole file: its root is at ""
  if (inst.is_object()) inst["__prefabRoot"] = true;  // "~/" in its fields starts at it, as in any prefab
  def.files.assign(p.files.begin(), p.files.end());
  def.objects = json::array({std::move(inst)});
  std::vector<GameObject*> roots;
  // `roots` is filled only when the build succeeds; as the definition holds one object, its first
  // entry is the result.
  if (!build(e, def, errors, &roots, parent) || roots.empty()) return nullptr;
  return roots[0];
}

}  // namespace eng
