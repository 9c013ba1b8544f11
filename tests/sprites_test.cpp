// Every sprite the game's scenes and prefabs name is one the renderer can draw.
#ifdef EXC_HAVE_WINDOW
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "render/atlas.h"

namespace {

// Walks the parsed scene and prefab files and collects the sprite names they use, each paired with
// its file name for the failure message. The walk goes into nested objects and arrays, so children
// at any depth are covered. The test then looks up each name among the atlas icons, after letting
// through a short list of plain shapes.
void collectSprites(const nlohmann::json& j, const std::string& file, std::vector<std::pair<std::string, std::string>>& out) {
  if (j.is_object()) {
    const auto type = j.find("type");
    if (type != j.end() && type->is_string()) {
      if (*type == "Image" && j.contains("sprite")) out.emplace_back(j["sprite"].get<std::string>(), file);
      if (*type == "loading" && j.contains("spr"))
        for (const auto& s : j["spr"]) out.emplace_back(s.get<std::string>(), file);
    }
    for (const auto& [k, v] : j.items()) collectSprites(v, file, out);
  } else if (j.is_array()) {
    for (const auto& v : j) collectSprites(v, file, out);
  }
}

TEST(Sprites, EveryNamedSpriteIsDrawn) {
  std::vector<std::pair<std::string, std::string>> named;
  for (const char* dir : {"scenes", "prefabs"})
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(EXC_ASSET_DIR) / dir)) {
      if (f.path().extension() != ".json") continue;
      std::ifstream in(f.path());
      collectSprites(nlohmann::json::parse(in), f.path().filename().string(), named);
    }
  // With no names collected, the loop below would pass without checking anything.
  ASSERT_FALSE(named.empty());
  const std::vector<std::string> icons = render::Atlas::iconNames();
  int loadingFrames = 0;
  for (const auto& [sprite, file] : named) {
    // These names need no icon, and an empty name counts as one of them.
    const bool shape = sprite.empty() || sprite == "panel" || sprite == "none" || sprite == "round" || sprite == "circle";
    EXPECT_TRUE(shape || std::find(icons.begin(), icons.end(), sprite) != icons.end()) << "\"" << sprite << "\" in " << file;
    // rfind from position 0 can only match at the start, so this is a prefix test.
    if (sprite.rfind("loading-", 0) == 0) ++loadingFrames;
  }
  EXPECT_GE(loadingFrames, 8) << "the loading flipbook's frames are named in the scenes";
}

}  // namespace
#endif
