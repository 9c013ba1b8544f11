#pragma once
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
  bool help = false;
  bool headless = false;
  bool check = false;
  std::vector<std::string> checkFiles;
  int scene = 0;
  int level = 0;             // 0: start at the scene given
  std::string levelFile;     // a level file to play instead of the game's levels
  std::string autoplay;      // "", "1".."8" or "all"; "demo" in a window without a value
  long frames = -1;          // -1: until quit (window) or the default length (headless)
  double seconds = -1;
  double fps = 60;
  std::string dataDir;
  std::string script;
  bool trace = false;
  std::string screenshot;
  int width = 1280, height = 720;
  bool fullscreen = false;
  bool devTools = false;
  std::optional<std::pair<double, double>> location;
  bool online = false;  // headless: report the network reachable
};

// Limits of the numeric options: a run a day long at most, a frame step a player could see.
inline constexpr long kMaxFrames = 100000000;
inline constexpr long kMaxScene = 1000;
inline constexpr double kMinFps = 1, kMaxFps = 1000, kMaxSeconds = 86400;

// Numbers as the options read them. Whole: decimal digits only, no sign, space or hex.
// Decimal: plain decimals ("2", "-0.5", "1e3"), finite; never "inf", "nan" or hex.
bool readWhole(const char* s, long& out);
bool readDecimal(const char* s, double& out);

// Parses argv. On a bad option returns nullopt and sets `error` to one clear message.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error);
const char* usage();

}  // namespace app
