// The shipped scenes against the scene contract, and the gameplay scene played by commands.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/session.h"
#include "level_world.h"
#include "platform/contract.h"
#include "temp_folder.h"

namespace {

using leveltest::World;

// A failed ASSERT_TRUE returns from this helper only. The test is marked as failed but carries on,
// so callers that read buildScenes[2] rely on the build table having loaded.
void useShippedScenes(World& w) {
  std::string error;
  ASSERT_TRUE(app::loadBuildTable(*w.e, error)) << error;
}

TEST(SceneContract, ShippedScenesPassTheCheck) {
  World w;
  useShippedScenes(w);
  for (size_t i = 0; i < w.e->buildScenes.size(); ++i) {
    // The index goes with the file. ADD_FAILURE does not stop the test, so one run lists every
    // error of every scene.
    auto errors = eng::checkScene(*w.e, w.e->buildScenes[i].file, static_cast<int>(i));
    for (auto& e : errors) ADD_FAILURE() << e.text();
  }
}

// A sound no clip answers would play nothing, and say so only when the moment comes.
TEST(SceneContract, ASoundNameNoClipAnswersIsNamedByTheCheck) {
  struct Case {
    const char* object;
    const char* field;   // in the object's first component of that type
    const char* type;
    const char* value;
  };
  const Case cases[] = {
      {"GameManager", "SFX_Elements", "LevelManager", "complete"},  // the jingle names the game once asked for
      {"Background_SFX", "clip", "AudioSource", "musik"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    World w;
    useShippedScenes(w);
    std::ifstream in(w.e->buildScenes[2].file);
    nlohmann::json scene = nlohmann::json::parse(in);
    // Shared by all the objects, so just the first matching component is changed and the check has
    // a single fault to find.
    bool found = false;
    for (auto& o : scene["objects"])
      if (o.value("name", "") == c.object)
        for (auto& comp : o["components"])
          if (comp.value("type", "") == c.type && !found) {
            // SFX_Elements holds several entries by key, so one entry is swapped and the rest
            // stay; a clip is a plain name and is replaced whole.
            if (std::string(c.field) == "SFX_Elements")
              comp[c.field]["LevelCompleteSFX"] = c.value;
            else
              comp[c.field] = c.value;
            found = true;
          }
    ASSERT_TRUE(found);
    const testutil::TempFolder folder("sound-check");
    const std::string dir = folder.str();
    const std::string copy = dir + "/gameplay.json";
    // The stream is a temporary: it is flushed and closed at the end of this statement, before
    // checkScene opens the copy.
    std::ofstream(copy) << scene.dump(2);
    auto errors = eng::checkScene(*w.e, copy, 2);
    // Exactly one error also shows that the rest of the scene still passes. It has to be an
    // ASSERT, since errors[0] is read next.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].message.find(std::string("sound named \"") + c.value + "\""), std::string::npos) << errors[0].text();
  }
}

TEST(SceneContract, ARenamedAlertIsNamedByTheCheck) {
  World w;
  useShippedScenes(w);
  std::ifstream in(w.e->buildScenes[2].file);
  nlohmann::json scene = nlohmann::json::parse(in);
  bool found = false;
  for (auto& o : scene["objects"])
    if (o.value("prefab", "") == "gameplay_ui") {
      // The nested braces make objects, not arrays: {"HUD/AlertBar/Alert": {"name": "Alert
      // (renamed)"}}. The assignment replaces any overrides the object already had.
      o["overrides"] = {{"HUD/AlertBar/Alert", {{"name", "Alert (renamed)"}}}};
      found = true;
    }
  ASSERT_TRUE(found);
  const testutil::TempFolder folder("contract-check");
  const std::string dir = folder.str();
  const std::string copy = dir + "/gameplay.json";
  std::ofstream(copy) << scene.dump(2);

  auto errors = eng::checkScene(*w.e, copy, 2);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].message.find("missing object \"Alert\""), std::string::npos) << errors[0].text();

  // The same through the command line, as a scene author runs it.
  if (std::filesystem::exists(EXC_BINARY)) {
    const std::string out = dir + "/check.txt";
    // std::system gives a wait status rather than the plain exit code, so it is only compared with
    // 0. A shell that could not run the command would also give non-zero, which is why the
    // report's text is checked too.
    const int rc = std::system((std::string(EXC_BINARY) + " --check " + copy + " >" + out + " 2>&1").c_str());
    EXPECT_NE(rc, 0);
    std::ifstream report(out);
    const std::string text((std::istreambuf_iterator<char>(report)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("missing object \"Alert\""), std::string::npos) << text;
  }
}

// Each level of the shipped scene, driven by the commands the triggers send.
TEST(SceneContract, EveryShippedLevelPlaysThroughByCommands) {
  for (int level = 1; level <= 8; ++level) {
    SCOPED_TRACE(level);
    World w;
    useShippedScenes(w);
    w.gm().CurrentLevel = level;
    ASSERT_TRUE(w.e->loadSceneNow(2));
    w.frame();
    game::LevelManager& lm = w.lm();
    ASSERT_FALSE(lm.faulted()) << w.errors.front();
    const std::string lvl = "Level-" + std::to_string(level);
    EXPECT_TRUE(w.active(lvl + "/Destinations/D0"));

    // One arrival at a destination. The flag must be set before the command is sent, and the frame
    // lets its effects happen before the next check.
    auto report = [&](bool intoTruck) {
      w.gm().donewithDroping = intoTruck;
      w.send("destinationActivated");
      w.frame();
    };
    // Levels 1 and 2 take two plain reports. From level 3 on, the second report is a drop into the
    // truck, after which the crane is gone and the truck is driven.
    if (level <= 2) {
      report(false);
      report(false);
    } else {
      report(false);
      report(true);
      EXPECT_FALSE(w.active("Crane"));
      eng::GameObject* truck = w.at(lvl)->findChild("Truck");
      ASSERT_TRUE(truck && truck->activeInHierarchy());
      auto* map = w.at("MiniMap")->getComponent<eng::MiniMap>();
      EXPECT_EQ(map->followTarget(), truck) << "the minimap follows the truck once it is driven";
      // Levels 5 and 8 have a second half: the reset brings the crane back and the same pair of
      // reports is played again. The others are won here by setting the status.
      if (level == 5 || level == 8) {
        w.gm().SecondPart = true;
        w.send("resetAllValues");
        EXPECT_TRUE(w.active("Crane"));
        EXPECT_EQ(map->followTarget(), w.at("Crane")) << "and the excavator once it is back";
        report(false);
        report(true);
      } else {
        w.gm().GameStatus = "win";
        w.send("OnLevelStatus");
      }
    }
    w.seconds(0.5);
    EXPECT_TRUE(w.active(level == 8 ? "UI/HUD/FinalComplete" : "UI/HUD/LevelComplete"));
    EXPECT_EQ(w.timeScale(), 0.0f);
    for (auto& e : w.errors) ADD_FAILURE() << e;
  }
}

}  // namespace
