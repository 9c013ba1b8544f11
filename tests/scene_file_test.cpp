// Scene files: what loads, and the message every broken file gives.
#include <gtest/gtest.h>

#include "engine_world.h"
#include "platform/contract.h"
#include "platform/ui.h"

namespace enginetest {
namespace {

using eng::GameObject;

// Writes a set of prefabs afresh for each test, some good and some broken in one particular way,
// and turns scene texts into error lists. The tests then compare the file, path and message of
// those errors.
class SceneFile : public World {
 protected:
  void SetUp() override {
    // The good prefab: the lid refers to "~", the root of its own instance, so a reference that
    // ends up in another instance is easy to detect.
    write("prefabs/crate.json", R"({"name": "Crate", "components": [{"type": "Recorder", "label": "crate", "count": 1}],
      "children": [{"name": "Lid", "components": [{"type": "Recorder", "label": "lid", "other": "~"}]}]})");
    write("prefabs/broken.json", R"({"name": "Broken", "components": [{"type": "Recorder", "count": "many"}]})");
    // Both lists have the wrong type, so an instance that adds children and components of its own
    // finds no array to add them to.
    write("prefabs/badlists.json", R"({"name": "BadLists", "children": {"A": {}}, "components": "none"})");
    // The fault sits in the second component of the second child, so a path that loses an index or
    // mixes two up does not match.
    write("prefabs/shelf.json", R"({"name": "Shelf", "children": [{"name": "Board"},
      {"name": "Box", "components": [{"type": "Recorder"}, {"type": "Recorder", "count": "many"}]}]})");
    write("prefabs/loop.json", R"({"name": "Loop", "children": [{"prefab": "loop"}]})");
    write("prefabs/text.json", R"("just a text")");
    write("prefabs/list.json", R"([{"name": "A"}])");
    write("outside.json", R"({"name": "Outside"})");
    // Forty levels are within the limit of 64 alone and only pass it when the instance itself sits
    // deep in a scene.
    write("prefabs/deep.json", nestedChildren(40, ""));
    // A folder with a prefab's file name: the path exists, but there is no file content to read.
    std::filesystem::create_directories(dir / "prefabs" / "folder.json");
    // Each loop starts at 1 because the opening text already holds the first child. That gives
    // 1000 children in wide and 150 instances of it in wider, so one instance of wider asks for
    // over 150000 objects, past the limit of 100000, from two small files.
    std::string wide = R"({"name": "Wide", "children": [{})", wider = R"({"name": "Wider", "children": [{"prefab": "wide"})";
    for (int i = 1; i < 1000; ++i) wide += ", {}";
    for (int i = 1; i < 150; ++i) wider += R"(, {"prefab": "wide"})";
    write("prefabs/wide.json", wide + "]}");
    write("prefabs/wider.json", wider + "]}");
  }
  // An object holding `levels` levels of children; the innermost is `innermost` (or empty).
  static std::string nestedChildren(int levels, const std::string& innermost) {
    std::string text;
    // Every level adds two levels of JSON, an object and its children array, so 70 levels come to
    // about 140 nested brackets. That stays below the 256 allowed for JSON and lets the object
    // limit of 64 be the one that answers.
    for (int i = 0; i < levels; ++i) text += R"({"name": "N", "children": [)";
    text += innermost.empty() ? "{}" : innermost;
    for (int i = 0; i < levels; ++i) text += "]}";
    return text;
  }
  // Loads `text` as a scene; returns the errors.
  std::vector<eng::LoadError> load(const std::string& text) {
    // The counter gives each text a file of its own, so no case in a table can meet the content of
    // an earlier one.
    const std::string file = write("scene" + std::to_string(n_++) + ".json", text);
    std::vector<eng::LoadError> errs;
    const eng::SceneDef* def = e.sceneDef(file, errs);
    // Reading and building add to the same list, so the caller need not know which of the two
    // steps found a problem. Without a definition there is nothing to build.
    if (def) eng::instantiateDef(e, *def, errs);
    lastFile = file;
    return errs;
  }
  // The path of the latest scene, against which errors in the scene itself are compared.
  std::string lastFile;

 private:
  int n_ = 0;
};

TEST_F(SceneFile, AGoodSceneLoadsEveryKindOfField) {
  auto errs = load(R"({"name": "good", "objects": [
    {"name": "A", "tag": "Box", "position": [1, 2, 3], "rotation": [0, 90, 0], "scale": 2,
     "components": [{"type": "Recorder", "label": "a", "count": 4, "speed": 1.5, "tint": "#Ff00A080", "other": "B/C"}]},
    {"name": "B", "active": false, "children": [{"name": "C", "components": [{"type": "Recorder", "label": "c", "tint": [0, 1, 0]}]}]},
    {"prefab": "crate", "name": "Crate2", "position": [5, 0, 0],
     "components": [{"type": "Recorder", "count": 9}],
     "overrides": {"Lid": {"tag": "Top"}},
     "children": [{"name": "Extra", "components": [{"type": "Recorder", "label": "extra"}]}, {"prefab": "crate"}]}
  ]})");
  // Prints each error before the assertion ends the test, since the assertion alone would only say
  // that the list is not empty.
  for (auto& x : errs) ADD_FAILURE() << x.text();
  ASSERT_TRUE(errs.empty());
  GameObject* a = e.find("A");
  ASSERT_NE(a, nullptr);
  auto* r = a->getComponent<Recorder>();
  EXPECT_EQ(r->count, 4);
  EXPECT_FLOAT_EQ(r->speed, 1.5f);
  // "#Ff00A080" holds two hex digits per channel in the order red, green, blue, alpha: FF is 255
  // and gives 1, A0 is 160 and 80 is 128, each divided by 255.
  EXPECT_FLOAT_EQ(r->tint.r, 1.0f);
  EXPECT_FLOAT_EQ(r->tint.b, 160 / 255.0f);  // hex digits in either case
  EXPECT_NEAR(r->tint.a, 128 / 255.0f, 1e-6);
  // A single number for the scale applies to all three axes.
  EXPECT_EQ(a->localScale(), eng::Vec3(2.0f));
  EXPECT_EQ(a->position(), eng::Vec3(1, 2, 3));
  EXPECT_EQ(r->other->name(), "C");  // references resolve to inactive objects too
  EXPECT_EQ(a->tag(), "Box");

  GameObject* crate = e.find("Crate2");
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(crate->getComponent<Recorder>()->count, 9);         // instance fields override the prefab's
  EXPECT_EQ(crate->getComponent<Recorder>()->label, "crate");   // and keep the rest
  GameObject* lid = crate->findChild("Lid");
  ASSERT_NE(lid, nullptr);
  EXPECT_EQ(lid->tag(), "Top");
  EXPECT_EQ(lid->getComponent<Recorder>()->other.get(), crate);  // "~" is the instance root
  ASSERT_NE(crate->findChild("Extra"), nullptr);
  EXPECT_NE(crate->findChild("Extra")->getComponent<Recorder>(), nullptr);
  GameObject* inner = crate->findChild("Crate");  // a prefab inside an instance's added children
  ASSERT_NE(inner, nullptr);
  // The inner crate was added to an outer one, yet its "~" must stop at the nearest instance root
  // and not climb to Crate2.
  EXPECT_EQ(inner->findChild("Lid")->getComponent<Recorder>()->other.get(), inner);
}

// Each prefab file is read once and shared by its instances, also by those inside
// other prefabs: every instance must still come out whole.
TEST_F(SceneFile, EveryInstanceOfASharedPrefabIsWhole) {
  // Two instances side by side with the same name, so a lookup by name alone cannot tell them
  // apart.
  write("prefabs/pallet.json", R"({"name": "Pallet", "children": [{"prefab": "crate"}, {"prefab": "crate", "name": "Crate"}]})");
  auto errs = load(R"({"objects": [{"prefab": "pallet"}, {"prefab": "crate"}, {"prefab": "pallet"}]})");
  for (auto& x : errs) ADD_FAILURE() << x.text();
  std::vector<Recorder*> all;
  e.findObjectsOfType(all);
  int crates = 0;
  for (Recorder* r : all) {
    // The lids carry a Recorder too, labelled "lid"; only the crates' own are counted.
    if (r->label != "crate") continue;
    ++crates;
    GameObject* lid = r->gameObject().findChild("Lid");
    ASSERT_NE(lid, nullptr);
    // Compares addresses, not names: a reference resolved once and then shared would point every
    // lid at the same crate.
    EXPECT_EQ(lid->getComponent<Recorder>()->other.get(), &r->gameObject());
  }
  // Two pallets with two crates each and one crate placed directly: 2 * 2 + 1 = 5.
  EXPECT_EQ(crates, 5);
}

// Each row is one broken text with the place and message of its first error. Rows run in one
// world, so a failed load that left objects behind would show up in the object count.
TEST_F(SceneFile, BrokenFilesNameTheFileThePathAndWhatWasExpected) {
  // Seventy levels written directly in the scene, six more than the limit of 64.
  const std::string nested70 = R"({"objects": [)" + nestedChildren(70, "") + "]}";
  // Here neither file is too deep alone: 30 levels in the scene and 40 in the prefab make 70, so
  // the depth must be carried into the prefab.
  const std::string deepInstance = R"({"objects": [)" + nestedChildren(30, R"({"prefab": "deep"})") + "]}";
  // Far beyond what a recursive reader could follow on a normal stack. The limit on JSON nesting
  // has to stop it first, so the error names the whole file and not an object.
  std::string veryDeep = R"({"objects": [)";
  for (int i = 0; i < 30000; ++i) veryDeep += R"({"children": [)";
  for (int i = 0; i < 30000; ++i) veryDeep += "]}";
  veryDeep += "]}";
  struct Case {
    const char* name;
    const char* text;
    const char* file;  // "" for the scene itself, else a file name ending
    // An exact path, with two special values: "*" accepts any path that begins with /children/,
    // and an empty one any path that contains /children/0/children/0.
    const char* path;
    const char* message;
  };
  // The rows only borrow their texts, so the three strings built above must live as long as the
  // table. For the same reason the NUL in a prefab name is written as a JSON escape: a raw zero
  // byte would end the text early.
  const Case cases[] = {
      {"not json", R"({"objects": [)", "", "/", "not valid JSON"},
      {"not an object", R"([1, 2])", "", "/", "expected an object"},
      {"no objects", R"({"name": "x"})", "", "/objects", "expected an array"},
      {"scene name", R"({"name": 3, "objects": []})", "", "/name", "expected a text"},
      {"unknown scene key", R"({"objets": []})", "", "/objets", "unknown key \"objets\""},
      {"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "NoSuchType"}]}]})", "", "/objects/0/components/0/type", "unknown component type \"NoSuchType\""},
      {"component without type", R"({"objects": [{"components": [{"label": "x"}]}]})", "", "/objects/0/components/0", "needs \"type\""},
      {"component not an object", R"({"objects": [{"components": ["Recorder"]}]})", "", "/objects/0/components/0", "needs \"type\""},
      {"unknown field", R"({"objects": [{"components": [{"type": "Recorder", "lable": "x"}]}]})", "", "/objects/0/components/0/lable", "unknown field \"lable\" of Recorder (fields: label"},
      {"unknown object key", R"({"objects": [{"name": "A", "postion": [0, 0, 0]}]})", "", "/objects/0/postion", "unknown key \"postion\""},
      {"wrong type int", R"({"objects": [{"components": [{"type": "Recorder", "count": "x"}]}]})", "", "/objects/0/components/0/count", "expected an integer, found a text"},
      {"fraction for int", R"({"objects": [{"components": [{"type": "Recorder", "count": 1.5}]}]})", "", "/objects/0/components/0/count", "expected an integer"},
      {"huge int", R"({"objects": [{"components": [{"type": "Recorder", "count": 1e20}]}]})", "", "/objects/0/components/0/count", "expected an integer"},
      {"wrong type float", R"({"objects": [{"components": [{"type": "Recorder", "speed": true}]}]})", "", "/objects/0/components/0/speed", "expected a number, found a boolean"},
      {"wrong vector", R"({"objects": [{"position": [1, 2]}]})", "", "/objects/0/position", "expected an array of 3 numbers"},
      {"vector item", R"({"objects": [{"position": [1, "y", 3]}]})", "", "/objects/0/position/1", "expected a number, found a text"},
      {"bad colour", R"({"objects": [{"components": [{"type": "Recorder", "tint": "#12345z"}]}]})", "", "/objects/0/components/0/tint", "expected a colour"},
      {"short colour", R"({"objects": [{"components": [{"type": "Recorder", "tint": [1, 0]}]}]})", "", "/objects/0/components/0/tint", "expected a colour"},
      {"active not bool", R"({"objects": [{"active": 1}]})", "", "/objects/0/active", "expected true or false"},
      {"children not array", R"({"objects": [{"children": {}}]})", "", "/objects/0/children", "expected an array"},
      {"dangling reference", R"({"objects": [{"name": "A", "components": [{"type": "Recorder", "other": "A/Missing"}]}]})", "", "/objects/0/components/0/other", "no object at path \"A/Missing\""},
      {"reference not text", R"({"objects": [{"components": [{"type": "Recorder", "other": 5}]}]})", "", "/objects/0/components/0/other", "expected an object path"},
      {"missing prefab", R"({"objects": [{"prefab": "nothing"}]})", "", "/objects/0/prefab", "no prefab \"nothing\""},
      {"prefab not text", R"({"objects": [{"prefab": 1}]})", "", "/objects/0/prefab", "expected a prefab name"},
      {"prefab with itself", R"({"objects": [{"prefab": "loop"}]})", "loop.json", "/children/0/prefab", "contains itself"},
      {"error inside a prefab", R"({"objects": [{"prefab": "broken"}]})", "broken.json", "/components/0/count", "expected an integer"},
      {"override missing child", R"({"objects": [{"prefab": "crate", "overrides": {"Nope": {"tag": "x"}}}]})", "", "/objects/0/overrides/Nope", "has no child \"Nope\""},
      {"override bad field", R"({"objects": [{"prefab": "crate", "overrides": {"Lid": {"components": [{"type": "Recorder", "speed": "fast"}]}}}]})", "", "/objects/0/overrides/Lid/components/0/speed", "expected a number"},
      {"override unknown key", R"({"objects": [{"prefab": "crate", "overrides": {"Lid": {"colour": 1}}}]})", "", "/objects/0/overrides/Lid/colour", "unknown key"},
      {"error deep in the scene", R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"name": "C"}, {"name": "D", "components": [{"type": "Recorder", "speed": "x"}]}]}]})", "", "/objects/1/children/1/components/0/speed", "expected a number"},
      {"error deep in a prefab", R"({"objects": [{"name": "A"}, {"name": "B", "children": [{"prefab": "shelf"}]}]})", "shelf.json", "/children/1/components/1/count", "expected an integer"},
      {"instance grandchild error", R"({"objects": [{"prefab": "crate", "children": [{"name": "X", "children": [{"components": [{"type": "Recorder", "count": "x"}]}]}]}]})", "", "/objects/0/children/0/children/0/components/0/count", "expected an integer"},
      {"instance parts onto a prefab's broken lists", R"({"objects": [{"prefab": "badlists", "children": [{"name": "X"}], "components": [{"type": "Recorder"}]}]})", "badlists.json", "/children", "expected an array"},
      {"instance child error", R"({"objects": [{"prefab": "crate", "children": [{"name": "X", "components": [{"type": "Nope"}]}]}]})", "", "/objects/0/children/0/components/0/type", "unknown component type"},
      {"bad binding", R"({"objects": [{"components": [{"type": "Button", "onClick": [{"target": "A"}]}]}]})", "", "/objects/0/components/0/onClick/0/command", "a binding needs a command"},
      // What fuzzing found: each used to abort, overflow the stack or read outside the assets.
      {"number beyond a double", R"({"objects": [{"position": [1e309, 0, 0]}]})", "", "/", "not valid JSON"},
      {"int beyond a double", R"({"objects": [{"components": [{"type": "Recorder", "count": -1e400}]}]})", "", "/", "not valid JSON"},
      {"number beyond a float", R"({"objects": [{"position": [1e300, 0, 0]}]})", "", "/objects/0/position/0", "within the float range"},
      {"float field beyond a float", R"({"objects": [{"components": [{"type": "Recorder", "speed": -1e39}]}]})", "", "/objects/0/components/0/speed", "within the float range"},
      {"scale beyond a float", R"({"objects": [{"scale": 1e39}]})", "", "/objects/0/scale", "expected an array of 3 numbers"},
      {"binding arg beyond an int", R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": "A", "command": "ping", "arg": 1e300}]}]}]})", "", "/objects/0/components/0/onClick/0/arg", "expected an integer, a number or a text"},
      {"prefab that is a text", R"({"objects": [{"prefab": "text", "name": "X"}]})", "text.json", "/", "expected an object definition, found a text"},
      {"prefab that is a list", R"({"objects": [{"prefab": "list", "overrides": {"A": {}}}]})", "list.json", "/", "expected an object definition, found an array"},
      {"prefab that is a folder", R"({"objects": [{"prefab": "folder"}]})", "folder.json", "/", "is a folder"},
      {"prefab name going up", R"({"objects": [{"prefab": "../outside"}]})", "", "/objects/0/prefab", "is not a prefab name"},
      {"prefab name from the root", R"({"objects": [{"prefab": "/tmp/outside"}]})", "", "/objects/0/prefab", "is not a prefab name"},
      {"prefab name with a NUL", R"({"objects": [{"prefab": "crate\u0000x"}]})", "", "/objects/0/prefab", "is not a prefab name"},
      {"parser notes written by hand", R"({"objects": [{"name": "A", "__prefabRoot": "yes", "__file": 5}]})", "", "/objects/0/__file", "unknown key \"__file\""},
      {"children nested too deep", nested70.c_str(), "", "", "objects nest deeper than 64 levels"},
      {"prefab nesting adds up", deepInstance.c_str(), "deep.json", "", "objects nest deeper than 64 levels"},
      {"thirty thousand levels", veryDeep.c_str(), "", "/", "nested deeper than 256 levels"},
      {"instances multiplying", R"({"objects": [{"prefab": "wider"}]})", "wide.json", "*", "grows past 100000 objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t before = e.objectCount();
    auto errs = load(c.text);
    ASSERT_FALSE(errs.empty());
    // Only the first error is compared; a broken text may give further ones after it.
    const eng::LoadError& err = errs.front();
    // A prefab's error is reported against the prefab's own file, with a path that starts at that
    // file's root. Its folder differs from run to run, so only the ending is compared.
    if (*c.file)
      EXPECT_TRUE(err.file.ends_with(c.file)) << err.text();
    else
      EXPECT_EQ(err.file, lastFile) << err.text();
    // The row for multiplying instances leaves open which child of wide.json passes the limit.
    if (std::string(c.path) == "*")
      EXPECT_EQ(err.path.rfind("/children/", 0), 0u) << err.text();
    else if (*c.path)
      EXPECT_EQ(err.path.empty() ? "/" : err.path, c.path) << err.text();
    else
      EXPECT_NE(err.path.find("/children/0/children/0"), std::string::npos) << err.text();
    EXPECT_NE(err.message.find(c.message), std::string::npos) << err.text();
    EXPECT_EQ(err.text(), err.file + ": " + (err.path.empty() ? "/" : err.path) + ": " + err.message);
    // Holds for errors found while reading and for those found while building, where some objects
    // may already have been made.
    EXPECT_EQ(e.objectCount(), before) << "a failed load leaves nothing behind";
  }
}

// Builds a prefab outside any scene load and follows when its components wake, then asks for one
// that does not exist.
TEST_F(SceneFile, RuntimePrefabsAreBuiltUnderTheirParent) {
  GameObject& holder = make("Holder");
  // Switched off before the prefab is built, because waking depends on whether the parent is
  // active at that moment.
  holder.setActive(false);
  std::vector<eng::LoadError> errs;
  GameObject* c = eng::instantiatePrefab(e, "crate", &holder, errs);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->parent(), &holder);
  // Created under an inactive parent, so not yet awake.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "crate:awake"), 0);
  holder.setActive(true);
  // Exactly one: activation must wake the component, but not a second time.
  EXPECT_EQ(std::count(journal().begin(), journal().end(), "crate:awake"), 1);
  // An unknown name gives null and an entry in the error list; the null parent is not what fails
  // here.
  EXPECT_EQ(eng::instantiatePrefab(e, "nothing", nullptr, errs), nullptr);
  EXPECT_FALSE(errs.empty());
}

TEST_F(SceneFile, CheckReportsEachProblemOnce) {
  // The file has two problems, a command that no component answers and a text where an integer
  // belongs. Only the second is expected, so bindings are not reported while a field is broken.
  const std::string file = write("checked.json", R"({"objects": [
    {"name": "Panel", "components": [{"type": "Button", "onClick": [{"target": "Panel", "command": "nobody"}]}]},
    {"name": "A", "components": [{"type": "Recorder", "count": "x"}]}]})");
  // The index -1 stands for a scene without a slot in the build table.
  auto errs = eng::checkScene(e, file, -1);
  ASSERT_EQ(errs.size(), 1u);
  EXPECT_NE(errs[0].message.find("expected an integer"), std::string::npos);
  EXPECT_EQ(errorCount(), 0) << "checkScene returns its problems instead of logging them";

  // With all fields sound, the bindings are judged: the first command has no component to answer
  // it, and the second has one but passes a text where takeInt wants an integer. The errors are
  // expected in that order.
  const std::string ok = write("checked2.json", R"({"objects": [
    {"name": "Panel", "components": [{"type": "Button", "onClick": [{"target": "Panel", "command": "nobody"},
                                                                   {"target": "R", "command": "takeInt", "arg": "text"}]}]},
    {"name": "R", "components": [{"type": "Recorder"}]}]})");
  errs = eng::checkScene(e, ok, -1);
  ASSERT_EQ(errs.size(), 2u);
  EXPECT_NE(errs[0].message.find("no component on \"Panel\" answers \"nobody\""), std::string::npos) << errs[0].text();
  EXPECT_NE(errs[1].message.find("takes an integer"), std::string::npos) << errs[1].text();
  EXPECT_TRUE(journal().empty()) << "--check never creates components";
}

}  // namespace
}  // namespace enginetest
