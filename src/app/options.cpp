/*
 * Turns the command line into an Options value and holds the help text. parseOptions walks the
 * arguments once, converting numbers with two strict readers that accept a text only if the whole
 * of it is a number. The first problem fills the error text and ends parsing without a result.
 * Conflicts between options are checked after the walk, so their order on the command line does
 * not matter.
 */
#include "app/options.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>

namespace app {

// The limits are written out by hand here, while parseOptions checks against constants such as
// kMaxFrames, so a changed limit has to be changed in both.
const char* usage() {
  return "usage: excavator [options]\n"
         "  (no options)            play in a window, starting at the main menu\n"
         "  --level N               start straight in level N (1-8)\n"
         "  --level-file FILE       play a level file (see docs/level-format.md)\n"
         "  --autoplay [N|all]      the built-in player plays level N, every level, or a demo;\n"
         "                          with --level-file, that file\n"
         "  --script FILE           timed input actions, one a line: <seconds> <action> <args>\n"
         "  --frames N              quit after N frames (at most 100000000)\n"
         "  --seconds S             quit after S seconds of unscaled time (at most 86400)\n"
         "  --screenshot FILE       save the last frame as a PNG before quitting (window)\n"
         "  --size WxH              window size (default 1280x720)\n"
         "  --fullscreen            start in fullscreen (F11 toggles)\n"
         "  --data-dir DIR          where settings, analytics and screenshots live (headless, --script\n"
         "                          and --autoplay runs use a fresh temporary folder without it)\n"
         "  --dev-tools             frame-rate overlay (F1) and screenshot camera (F, P, F2, F3)\n"
         "  --location LAT,LON      a position for the location service (off otherwise)\n"
         "  --headless              no window and no sound: deterministic runs for tests\n"
         "  --scene N               headless: start in build scene N (default 0)\n"
         "  --fps F                 headless: frames per second of the fixed frame step (1-1000, default 60)\n"
         "  --online                headless: report the network as reachable\n"
         "  --trace                 print one line per game event\n"
         "  --check [FILE...]       validate scene files (default: every scene of the game)\n"
         "  --help                  this text\n";
}

// Digits past what `long` holds are refused too.
bool readWhole(const char* s, long& out) {
  const char* end = s + std::strlen(s);
  // from_chars would accept a leading minus, so the first character must be a digit. This refuses
  // "", "-5" and "+5".
  if (s == end || *s < '0' || *s > '9') return false;
  auto r = std::from_chars(s, end, out, 10);
  // Both tests are needed: the error code catches overflow, and the end pointer catches trailing
  // text. For "12x" out has already been set to 12, so callers must not use it after a false
  // result.
  return r.ec == std::errc() && r.ptr == end;
}
// Checks the spelling by hand before converting, because strtod alone would also take leading
// spaces, hexadecimal, "inf" and "nan".
bool readDecimal(const char* s, double& out) {
  const char* p = s;
  if (*p == '-') ++p;
  size_t digits = 0;
  while (*p >= '0' && *p <= '9') ++p, ++digits;
  if (*p == '.') {
    ++p;
    while (*p >= '0' && *p <= '9') ++p, ++digits;
  }
  // Digits on both sides of the point are counted together, so ".5" and "5." pass while "." and
  // "-" do not.
  if (digits == 0) return false;
  if (*p == 'e' || *p == 'E') {
    ++p;
    if (*p == '+' || *p == '-') ++p;
    // An exponent needs at least one digit: "1e3" passes, "1e" and "1e+" do not.
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  if (*p != 0) return false;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure.
  errno = 0;
  char* end = nullptr;
  out = std::strtod(s, &end);
  // strtod must stop exactly where the hand check did. In a locale with a decimal comma it would
  // stop at the point, and the value is refused instead of cut short. ERANGE refuses numbers such
  // as 1e999.
  return end == p && errno != ERANGE && std::isfinite(out);
}

namespace {
// "A,B" or "AxB": two numbers of the given kind around one separator.
template <class T, class F>
bool splitPair(const char* s, char sep, T& a, T& b, F convert) {
  const char* mid = std::strchr(s, sep);
  if (!mid) return false;
  // The converters read up to a terminating null, so the first half needs its own string; the
  // second half already ends with the argument.
  const std::string first(s, mid);
  // The split is at the first separator, so "1x2x3" leaves "2x3" for the second number, which
  // readWhole refuses.
  return convert(first.c_str(), a) && convert(mid + 1, b);
}
}  // namespace

// An option given twice keeps the last value, except that --check adds its files to the list.
std::optional<Options> parseOptions(int argc, char** argv, std::string& error) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Returns the next argument and steps i past it, or sets the error and returns null. Only a
    // leading "--" counts as another option, so a value with a single minus, such as "-33.9,151.2"
    // for --location, gets through.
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
      // The value is optional: at the end of the line, or before another "--" option, "demo" is
      // filled in. Typing "demo" as the value is refused by the check below.
      if (i + 1 < argc && std::strncmp(argv[i + 1], "--", 2) != 0) {
        o.autoplay = argv[++i];
        if (o.autoplay != "all" && (!readWhole(o.autoplay.c_str(), n) || n < 1 || n > 8)) {
          error = "--autoplay takes a level number 1-8 or \"all\", not \"" + o.autoplay + "\"";
          return std::nullopt;
        }
      } else {
        o.autoplay = "demo";
      }
    } else if (a == "--scene" || a == "--level" || a == "--frames") {
      const char* v = value("a number");
      if (!v) return std::nullopt;
      // Level numbers start at 1, and the conflict check after the loop treats only values above 0
      // as a chosen level.
      const long least = a == "--level" ? 1 : 0;
      const long most = a == "--frames" ? kMaxFrames : a == "--scene" ? kMaxScene : 8;
      if (!readWhole(v, n) || n < least || n > most) {
        error = a == "--level" ? std::string("--level takes a level number 1-8, not \"") + v + "\""
                               : a + " takes a whole number from 0 to " + std::to_string(most) + ", not \"" + v + "\"";
        return std::nullopt;
      }
      if (a == "--scene") o.scene = static_cast<int>(n);
      if (a == "--frames") o.frames = n;
      if (a == "--level") o.level = static_cast<int>(n);
    } else if (a == "--seconds" || a == "--fps") {
      const char* v = value("a number");
      if (!v) return std::nullopt;
      const bool fps = a == "--fps";
      // Zero and negative values are refused for both options, so the frame step 1 / fps never
      // divides by zero.
      if (!readDecimal(v, d) || d <= 0 || (fps && (d < kMinFps || d > kMaxFps)) || (!fps && d > kMaxSeconds)) {
        error = fps ? a + " takes frames per second from 1 to " + std::to_string(static_cast<int>(kMaxFps)) + ", not \"" + v + "\""
                    : a + " takes a positive number of seconds up to " + std::to_string(static_cast<long>(kMaxSeconds)) + ", not \"" + v + "\"";
        return std::nullopt;
      }
      (a == "--seconds" ? o.seconds : o.fps) = d;
    } else if (a == "--level-file") {
      const char* v = value("a file");
      if (!v) return std::nullopt;
      o.levelFile = v;
    } else if (a == "--data-dir" || a == "--script" || a == "--screenshot") {
      const char* v = value(a == "--data-dir" ? "a folder" : "a file");
      if (!v) return std::nullopt;
      (a == "--data-dir" ? o.dataDir : a == "--script" ? o.script : o.screenshot) = v;
    } else if (a == "--size") {
      const char* v = value("WIDTHxHEIGHT");
      if (!v) return std::nullopt;
      long w = 0, h = 0;
      // The numbers are still long here, and the range check comes before the casts to int.
      // "160x120" is the smallest size accepted.
      if (!splitPair(v, 'x', w, h, readWhole) || w < 160 || h < 120 || w > 16384 || h > 16384) {
        error = "--size takes WIDTHxHEIGHT such as 1280x720, not \"" + std::string(v) + "\"";
        return std::nullopt;
      }
      o.width = static_cast<int>(w), o.height = static_cast<int>(h);
    } else if (a == "--location") {
      const char* v = value("LATITUDE,LONGITUDE");
      if (!v) return std::nullopt;
      double lat = 0, lon = 0;
      if (!splitPair(v, ',', lat, lon, readDecimal) || lat < -90 || lat > 90 || lon < -180 || lon > 180) {
        error = "--location takes LATITUDE,LONGITUDE such as 48.85,2.35, not \"" + std::string(v) + "\"";
        return std::nullopt;
      }
      o.location = std::make_pair(lat, lon);
    } else {
      error = "unknown option \"" + a + "\" (see --help)";
      return std::nullopt;
    }
  }
  if (!o.levelFile.empty() && o.level > 0) {
    error = "--level-file plays its own level: leave out --level";
    return std::nullopt;
  }
  // "all" and "demo" are allowed with a level file, since neither names a level; a number would
  // contradict the file.
  if (!o.levelFile.empty() && !o.autoplay.empty() && o.autoplay != "all" && o.autoplay != "demo") {
    error = "--autoplay with --level-file plays that file: leave out the level number";
    return std::nullopt;
  }
  return o;
}

}  // namespace app
