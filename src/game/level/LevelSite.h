#pragma once
// The site of a level, built from its level file when the level loads: ground, fence, roads,
// piles, the drop area or the truck, the work spots with their dig zones and marks, the
// delivery point, pits, props, trees and backdrop, as scene-file object definitions.
#include <string>
#include <vector>

#include "platform/registry.h"

namespace game {

// The site of `level` (the JSON of a level file that loadLevelJson accepted) as one object
// definition named `name`, inactive until the director shows it. Its truck is an instance
// of the truck prefab; everything else is written out.
eng::json buildLevelSite(const eng::json& level, const std::string& name);

// Reads, checks and builds the level file at `file`; false with the file's problems.
bool buildLevelSiteFromFile(const std::string& file, const std::string& name, eng::json& out,
                            std::vector<eng::LoadError>& errors);

}  // namespace game
