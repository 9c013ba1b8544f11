#pragma once
// A level file (assets/levels/*.json, see docs/level-format.md): what a level is, what
// the top bar says at each step, its clock and par, and where everything stands. The
// director reads the record when the gameplay scene loads; `excavator --check` reads
// the same files and names the file and field of every problem.
#include <string>
#include <vector>

#include "game/core/LevelKind.h"
#include "platform/math.h"
#include "platform/registry.h"

namespace game {

enum class StepTask { Pick, Drop, Deliver };

// One objective step: its destination and the prompts on the way there and once there.
struct LevelStep {
  StepTask task = StepTask::Pick;
  eng::Vec2 at{0};  // m, on the ground (x, z); a work spot, or the delivery point
  float yaw = 0;    // degrees the excavator faces on a work spot
  std::string go, work;
  static void fields(eng::RecordFields<LevelStep>& f);
};

struct LevelPlace {
  eng::Vec2 at{0};
  float yaw = 0;
  static void fields(eng::RecordFields<LevelPlace>& f);
};

struct LevelPile {
  LoadKind kind = LoadKind::None;
  eng::Vec2 at{0};
  static void fields(eng::RecordFields<LevelPile>& f);
};

struct LevelArea {
  eng::Vec2 at{0};
  float size = 0;  // m, the side of its square
  static void fields(eng::RecordFields<LevelArea>& f);
};

struct LevelLayout {
  std::string theme;
  int dressingSeed = 0;
  LevelPlace spawn;
  std::vector<LevelPile> piles;
  LevelArea dropArea;
  LevelPlace truck;
  std::vector<std::vector<eng::Vec2>> roads;  // each from one end to the other
  std::vector<LevelArea> pits;
  bool hasDropArea = false, hasTruck = false;  // which of the two the file gives
  static void fields(eng::RecordFields<LevelLayout>& f);
};

struct LevelFile {
  std::string name;
  LevelKind kind;
  float countdown = 0;  // s; 0: no clock
  float par = 0;        // s; a win within it earns three stars
  int startCamera = 0;
  std::string instruction;
  std::vector<LevelStep> steps;
  LevelLayout layout;

  std::vector<LevelPrompt> prompts() const;
};

// What a level file may hold at most; anything past these is refused with one error.
inline constexpr size_t kMaxLevelFileBytes = 64u << 10;
inline constexpr size_t kMaxLevelRoads = 24, kMaxLevelPits = 24;
inline constexpr size_t kMaxPromptChars = 160, kMaxInstructionChars = 1200;
// The fenced yard every level works in (x from, x to, z from, z to), metres.
inline constexpr float kYardX0 = -70, kYardX1 = 70, kYardZ0 = -30, kYardZ1 = 80;

// Decodes and checks a level file's JSON; every problem is one error naming `file` and
// the field's JSON pointer. True when there is none.
bool loadLevelJson(const eng::json& j, const std::string& file, LevelFile& out, std::vector<eng::LoadError>& errors);
// Reads and checks a level file from disk.
bool readLevelFile(const std::string& file, LevelFile& out, std::vector<eng::LoadError>& errors);
// The level file called `name` in the game's levels folder; empty for a name that could
// reach outside it.
std::string levelFilePath(const std::string& assetDir, const std::string& name);

}  // namespace game
