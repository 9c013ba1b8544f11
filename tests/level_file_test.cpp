// Level files: the shipped ones say what each level is, and a broken or hostile file is
// refused with its file and field named, by the loader and by `excavator --check`.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "game/level/LevelFile.h"
#include "run_binary.h"
#include "temp_folder.h"

namespace {

using game::DeliveryKind;
using game::LevelFile;
using game::LoadKind;
using json = eng::json;

std::string shippedPath(int n) { return std::string(EXC_ASSET_DIR) + "/levels/level_" + std::to_string(n) + ".json"; }

json shipped(int n) {
  std::ifstream in(shippedPath(n));
  return json::parse(in);
}

// Binary mode writes the bytes as given, so the sizes and texts the cases build are what the
// loader reads. The temporary stream closes at the end of the statement, so the file is complete
// before the caller opens it.
void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

// The table restates by hand what each shipped file must say, so changing a level's load,
// delivery, parts or clock fails here until its row is changed too. A countdown of 0 marks a level
// without a clock.
TEST(LevelFiles, ShippedLevelsLoadCleanAndSayWhatEachLevelIs) {
  struct Case {
    int level;
    LoadKind load;
    DeliveryKind delivery;
    int parts;
    LoadKind second;
    float countdown;
  } cases[] = {
      {1, LoadKind::Sand, DeliveryKind::DropArea, 1, LoadKind::None, 0},
      {2, LoadKind::Bricks, DeliveryKind::DropArea, 1, LoadKind::None, 0},
      {3, LoadKind::Sand, DeliveryKind::Truck, 1, LoadKind::None, 0},
      {4, LoadKind::Bricks, DeliveryKind::Truck, 1, LoadKind::None, 0},
      {5, LoadKind::Sand, DeliveryKind::Truck, 2, LoadKind::Bricks, 0},
      {6, LoadKind::Sand, DeliveryKind::Truck, 1, LoadKind::None, 110},
      {7, LoadKind::Bricks, DeliveryKind::Truck, 1, LoadKind::None, 110},
      {8, LoadKind::Sand, DeliveryKind::Truck, 2, LoadKind::Bricks, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level));
    LevelFile f;
    std::vector<eng::LoadError> errors;
    // The message is built only when the read fails, so errors.front() is not touched on a level
    // that loads. It relies on a failed read having reported at least one error.
    ASSERT_TRUE(game::readLevelFile(shippedPath(c.level), f, errors)) << errors.front().text();
    EXPECT_LE(std::filesystem::file_size(shippedPath(c.level)), 4096u) << "small enough to travel in a link";
    EXPECT_EQ(f.kind.load, c.load);
    EXPECT_EQ(f.kind.delivery, c.delivery);
    EXPECT_EQ(f.kind.parts, c.parts);
    EXPECT_EQ(f.kind.secondLoad, c.second);
    EXPECT_EQ(f.countdown, c.countdown);
    // Two-part levels are tested first because levels 5 and 8 also deliver by truck and would
    // otherwise be expected to have 3 steps. So level 1 gives 2, level 3 gives 3 and level 5 gives
    // 5.
    EXPECT_EQ(f.steps.size(), c.parts == 2 ? 5u : c.delivery == DeliveryKind::Truck ? 3u : 2u);
  }
}

// One defect: shipped level number base is parsed, edit changes it in place, and the loader must
// answer with an error at exactly field whose text contains message. The base has to hold whatever
// edit reaches for, such as a truck level when the truck spot is erased.
struct Broken {
  const char* what;
  int base;
  std::function<void(json&)> edit;
  const char* field;    // the JSON pointer the error names
  const char* message;  // part of what it says
};

TEST(LevelFiles, BrokenFilesAreRefusedNamingTheField) {
  const Broken cases[] = {
      {"a truck level without a truck spot", 3, [](json& j) { j["layout"].erase("truck"); }, "/layout/truck", "needs a truck spot"},
      {"a drop-area level with a truck", 1, [](json& j) { j["layout"]["truck"] = {{"at", {10, 10}}, {"yaw", 0}}; }, "/layout/truck",
       "has no truck"},
      {"a drop-area level without its drop area", 2, [](json& j) { j["layout"].erase("dropArea"); }, "/layout/dropArea",
       "needs a drop area"},
      {"two parts without a second load", 3, [](json& j) { j["parts"] = 2; }, "/secondLoad", "second load"},
      {"two parts delivered on a drop area", 1,
       [](json& j) {
         // The second load is set along with the second part, so the file cannot be refused for
         // lacking one and the delivery kind is what remains wrong.
         j["parts"] = 2, j["secondLoad"] = "bricks";
       },
       "/parts", "delivers by truck"},
      {"three parts", 3, [](json& j) { j["parts"] = 3; }, "/parts", "expected 1 or 2"},
      {"an unknown load", 3, [](json& j) { j["load"] = "gravel"; }, "/load", "unknown value \"gravel\""},
      {"a pile of the other load", 3, [](json& j) { j["layout"]["piles"][0]["kind"] = "bricks"; }, "/layout/piles/0/kind",
       "carries sand"},
      {"a pile outside the yard", 3, [](json& j) { j["layout"]["piles"][0]["at"] = {500, 20}; }, "/layout/piles/0/at",
       "outside the yard"},
      {"a delivery point past the fence", 4, [](json& j) { j["steps"][2]["at"] = {0, 79}; }, "/steps/2/at", "outside the yard"},
      {"a pit on a road", 3,
       [](json& j) {
         // The pit goes to the midpoint of the first road, wherever the level puts it: ends at (0,
         // 10) and (20, 30) would give (10, 20). The reference stays valid through the assignment
         // because only the pits change, not the roads.
         const json& r = j["layout"]["roads"][0];
         j["layout"]["pits"][0]["at"] = {(r[0][0].get<double>() + r[1][0].get<double>()) / 2,
                                         (r[0][1].get<double>() + r[1][1].get<double>()) / 2};
       },
       "/layout/pits/0/at", "a pit on a road the level needs"},
      {"a pit on the truck spot", 3, [](json& j) { j["layout"]["pits"][0]["at"] = j["layout"]["truck"]["at"]; }, "/layout/pits/0/at",
       "a pit on the truck spot"},
      {"a pit on the pile", 1, [](json& j) { j["layout"]["pits"] = {{{"at", {1.5, 17}}, {"size", 2}}}; }, "/layout/pits/0/at",
       "a pit on pile 0"},
      {"a work spot out of the arm's reach", 3, [](json& j) { j["steps"][0]["at"] = {0, 2}; }, "/steps/0/at",
       "cannot reach its pile"},
      {"a work spot facing away from the truck", 3,
       [](json& j) {
         // Half a turn leaves the spot in place and spoils only the facing, yet the error is
         // expected at the step's place, not at its yaw.
         j["steps"][1]["yaw"] = j["steps"][1]["yaw"].get<double>() + 180;
       },
       "/steps/1/at", "cannot reach the truck's bed"},
      {"a second drop out of reach of the waiting truck", 5, [](json& j) { j["steps"][4]["at"] = {-30, 45}; }, "/steps/4/at",
       "cannot reach the truck's bed"},
      {"a clock too short to play", 6, [](json& j) { j["countdown"] = 5; }, "/countdown", "out of range"},
      {"a negative par", 3, [](json& j) { j["par"] = -1; }, "/par", "out of range"},
      {"a number beyond a float", 3, [](json& j) { j["par"] = 1e39; }, "/par", "float"},
      {"a pit too large", 3, [](json& j) { j["layout"]["pits"][0]["size"] = 50; }, "/layout/pits/0/size", "out of range"},
      {"a camera past the button's views", 4, [](json& j) { j["startCamera"] = 9; }, "/startCamera", "out of range"},
      {"steps out of order", 3, [](json& j) { std::swap(j["steps"][1], j["steps"][2]); }, "/steps/1/task", "expected drop"},
      {"a step missing", 3, [](json& j) { j["steps"].erase(2); }, "/steps", "has 3 steps"},
      {"a misspelt key", 3, [](json& j) { j["layout"]["pitz"] = json::array(); }, "/layout/pitz", "unknown field \"pitz\""},
      {"an unknown theme", 3, [](json& j) { j["layout"]["theme"] = "moon"; }, "/layout/theme", "unknown theme \"moon\""},
      {"a road with three ends", 3, [](json& j) { j["layout"]["roads"][0].push_back({1, 1}); }, "/layout/roads/0",
       "two ends"},
      {"no help text", 3, [](json& j) { j.erase("instruction"); }, "/instruction", "missing"},
      {"a step without its task", 3, [](json& j) { j["steps"][1].erase("task"); }, "/steps/1/task", "missing"},
      {"a pile without its place", 3, [](json& j) { j["layout"]["piles"][0].erase("at"); }, "/layout/piles/0/at", "missing"},
      {"a pit without its size", 3, [](json& j) { j["layout"]["pits"][0].erase("size"); }, "/layout/pits/0/size", "missing"},
      {"a prompt of a page", 3, [](json& j) { j["steps"][0]["go"] = std::string(500, 'x'); }, "/steps/0/go", "longer than"},
      {"a text where a place goes", 3, [](json& j) { j["layout"]["spawn"]["at"] = "home"; }, "/layout/spawn/at", "expected"},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    json j = shipped(c.base);
    c.edit(j);
    LevelFile f;
    std::vector<eng::LoadError> errors;
    EXPECT_FALSE(game::loadLevelJson(j, "my_level.json", f, errors));
    bool named = false;
    std::string all;
    for (const eng::LoadError& e : errors) {
      all += e.text() + "\n";
      EXPECT_EQ(e.file, "my_level.json");
      // One edit may set off several errors, so one match is enough, but the path and the message
      // must come from the same error. The path has to match in full, the message only in part.
      named = named || (e.path == c.field && e.message.find(c.message) != std::string::npos);
    }
    EXPECT_TRUE(named) << "expected " << c.field << ": ..." << c.message << "...; got\n" << all;
  }
}

// What a file can hold is bounded before anything walks it; each gets one clear line.
TEST(LevelFiles, HostileFilesGetOneError) {
  testutil::TempFolder dir("exc-level-files");
  json manyPits = shipped(3);
  // The index stops at 99, so the remainder is the index itself and the pits lie at x 0 to 99.
  // Together with those of level 3 they pass the 64 entries the expected message allows.
  for (int i = 0; i < 100; ++i) manyPits["layout"]["pits"].push_back({{"at", {i % 100, 0}}, {"size", 3}});
  std::string deep = std::string(300, '[') + std::string(300, ']');
  // The huge text is 71,680 spaces and two more bytes, nearly all blank, so its size must be what
  // is reported. 1e309 is past the largest double, about 1.8e308, and fails as JSON, whereas the
  // 1e39 used above fits a double but not a float and is refused at its field.
  struct Case {
    const char* what;
    std::string text;
    const char* says;
  } cases[] = {
      {"huge", std::string(70 * 1024, ' ') + "{}", "larger"},
      {"deep", "{\"steps\": " + deep + "}", "nested deeper"},
      {"many objects", manyPits.dump(), "more than 64 entries"},
      {"not an object", "[1, 2, 3]", "expected an object"},
      {"a number no double holds", "{\"par\": 1e309}", "not valid JSON"},
      {"not JSON", "level: 3", "not valid JSON"},
      {"empty", "", "not valid JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto path = dir / "hostile.json";
    write(path, c.text);
    LevelFile f;
    std::vector<eng::LoadError> errors;
    EXPECT_FALSE(game::readLevelFile(path.string(), f, errors));
    // A limit or a parse failure has to end the load: a text such as the empty one must not go on
    // to list the fields it lacks.
    ASSERT_EQ(errors.size(), 1u) << errors.front().text();
    EXPECT_NE(errors[0].text().find(c.says), std::string::npos) << errors[0].text();
    EXPECT_EQ(errors[0].file, path.string());
  }
  // A folder where the file should be.
  std::filesystem::create_directory(dir / "folder.json");
  LevelFile f;
  std::vector<eng::LoadError> errors;
  // A path that exists but holds no readable file has to end in one reported error too, not in an
  // exception.
  EXPECT_FALSE(game::readLevelFile((dir / "folder.json").string(), f, errors));
  EXPECT_EQ(errors.size(), 1u);
}

TEST(LevelFiles, NamesThatLeaveTheLevelsFolderAreRefused) {
  for (const char* name : {"../scenes/gameplay", "/etc/passwd", "level_1.json", "", "a/b", "level 1"}) {
    SCOPED_TRACE(name);
    // An empty path is the refusal. The function adds the folder and the extension itself, so a
    // name that brings its own slash or .json is turned down.
    EXPECT_EQ(game::levelFilePath("/assets", name), "");
  }
  EXPECT_EQ(game::levelFilePath("/assets", "level_1"), "/assets/levels/level_1.json");
}

TEST(LevelFiles, CheckNamesTheFileAndFieldAndPassesTheShippedOnes) {
  testutil::TempFolder dir("exc-level-check");
  json j = shipped(3);
  j["layout"].erase("truck");
  const auto path = dir / "no_truck.json";
  write(path, j.dump(2));
  int code = 0;
  std::string out = testgame::runBinary("--check " + path.string(), code);
  EXPECT_EQ(code, 1) << out;
  EXPECT_NE(out.find(path.string() + ": /layout/truck: a truck level needs a truck spot"), std::string::npos) << out;

  // Without a path the check goes over the shipped levels. Each needs its own ok line, so a level
  // the program passed over would fail here even with exit code 0.
  out = testgame::runBinary("--check", code);
  EXPECT_EQ(code, 0) << out;
  for (int n = 1; n <= 8; ++n) EXPECT_NE(out.find("ok: levels/level_" + std::to_string(n) + ".json"), std::string::npos) << out;
}

}  // namespace
