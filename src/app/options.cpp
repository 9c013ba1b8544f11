#include "app/options.h"

#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace app {

const char* usage() {
  return "usage: excavator [options]\n"
         "  (no options)            play in a window, starting at the main menu\n"
         "  --level N               start straight in level N (1-8)\n"
         "  --autoplay [N|all]      the built-in player plays level N, every level, or a demo\n"
         "  --script FILE           timed input actions, one a line: <seconds> <action> <args>\n"
         "  --frames N              quit after N frames\n"
         "  --seconds S             quit after S seconds of unscaled time\n"
         "  --screenshot FILE       save the last frame as a PNG before quitting (window)\n"
         "  --size WxH              window size (default 1280x720)\n"
         "  --fullscreen            start in fullscreen (F11 toggles)\n"
         "  --data-dir DIR          where settings, analytics and screenshots live\n"
         "  --dev-tools             frame-rate overlay (F1) and screenshot camera (F, P, F2, F3)\n"
         "  --location LAT,LON      a position for the location service (off otherwise)\n"
         "  --headless              no window and no sound: deterministic runs for tests\n"
         "  --scene N               headless: start in build scene N (default 0)\n"
         "  --fps F                 headless: frames per second of the fixed frame step (default 60)\n"
         "  --online                headless: report the network as reachable\n"
         "  --trace                 print one line per game event\n"
         "  --check [FILE...]       validate scene files (default: every scene of the game)\n"
         "  --help                  this text\n";
}

namespace {
bool toLong(const char* s, long& out) {
  char* end = nullptr;
  out = std::strtol(s, &end, 10);
  return end && *end == 0 && end != s;
}
bool toDouble(const char* s, double& out) {
  char* end = nullptr;
  out = std::strtod(s, &end);
  return end && *end == 0 && end != s;
}
}  // namespace

std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto value = [&](const char* what) -> const char* {
      if (i + 1 >= argc || std::strncmp(argv[i + 1], "--", 2) == 0) {
        error = a + " needs " + what;
        return nullptr;
      }
      return argv[++i];
    };
    long n = 0;
    double d = 0;
    if (a == "--help" || a == "-h") o.help = true;
    else if (a == "--headless") o.headless = true;
    else if (a == "--trace") o.trace = true;
    else if (a == "--fullscreen") o.fullscreen = true;
    else if (a == "--dev-tools") o.devTools = true;
    else if (a == "--online") o.online = true;
    else if (a == "--check") {
      o.check = true;
      while (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) o.checkFiles.push_back(argv[++i]);
    } else if (a == "--autoplay") {
      if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
        o.autoplay = argv[++i];
        if (o.autoplay != "all" && (!toLong(o.autoplay.c_str(), n) || n < 1 || n > 8)) {
          error = "--autoplay takes a level number 1-8 or \"all\", not \"" + o.autoplay + "\"";
          return std::nullopt;
        }
      } else {
        o.autoplay = "demo";
      }
    } else if (a == "--scene" || a == "--level" || a == "--frames") {
      const char* v = value("a number");
      if (!v) return std::nullopt;
      if (!toLong(v, n) || n < 0) {
        error = a + " takes a whole number, not \"" + v + "\"";
        return std::nullopt;
      }
      if (a == "--scene") o.scene = static_cast<int>(n);
      if (a == "--frames") o.frames = n;
      if (a == "--level") {
        if (n < 1 || n > 8) {
          error = "--level takes a level number 1-8, not \"" + std::string(v) + "\"";
          return std::nullopt;
        }
        o.level = static_cast<int>(n);
      }
    } else if (a == "--seconds" || a == "--fps") {
      const char* v = value("a number");
      if (!v) return std::nullopt;
      if (!toDouble(v, d) || d <= 0) {
        error = a + " takes a positive number, not \"" + v + "\"";
        return std::nullopt;
      }
      (a == "--seconds" ? o.seconds : o.fps) = d;
    } else if (a == "--data-dir" || a == "--script" || a == "--screenshot") {
      const char* v = value(a == "--data-dir" ? "a folder" : "a file");
      if (!v) return std::nullopt;
      (a == "--data-dir" ? o.dataDir : a == "--script" ? o.script : o.screenshot) = v;
    } else if (a == "--size") {
      const char* v = value("WIDTHxHEIGHT");
      if (!v) return std::nullopt;
      int w = 0, h = 0;
      char x = 0, extra = 0;
      if (std::sscanf(v, "%d%c%d%c", &w, &x, &h, &extra) != 3 || x != 'x' || w < 160 || h < 120 || w > 16384 || h > 16384) {
        error = "--size takes WIDTHxHEIGHT such as 1280x720, not \"" + std::string(v) + "\"";
        return std::nullopt;
      }
      o.width = w, o.height = h;
    } else if (a == "--location") {
      const char* v = value("LATITUDE,LONGITUDE");
      if (!v) return std::nullopt;
      double lat = 0, lon = 0;
      char extra = 0;
      if (std::sscanf(v, "%lf,%lf%c", &lat, &lon, &extra) != 2 || lat < -90 || lat > 90 || lon < -180 || lon > 180) {
        error = "--location takes LATITUDE,LONGITUDE such as 48.85,2.35, not \"" + std::string(v) + "\"";
        return std::nullopt;
      }
      o.location = std::make_pair(lat, lon);
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return std::nullopt;
    }
  }
  return o;
}

}  // namespace app
