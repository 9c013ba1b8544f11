#include "device/country.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <string>

namespace dev {

namespace {

// Rectangles in degrees, drawn generously around each country's mainland (and
// its main island groups as rows of their own). Where rectangles overlap, the one
// the position lies deepest inside wins (distance to its nearest edge relative to
// the rectangle's size), which keeps enclaves such as Luxembourg right.
// Limits, on purpose:
// - a rectangle is not a border: within roughly 50-100 km of a border the answer
//   can be the neighbour (Geneva reads as France, Toronto as the United States);
// - microstates (Andorra, Monaco, San Marino, Vatican, Liechtenstein) read as the
//   country around them; unlisted countries and open sea give no answer.
// Capitals and the interior of every listed country come out right, which is what
// telling a player in the EU or the UK from one outside needs.
struct Box {
  const char* code;
  float minLat, maxLat, minLon, maxLon;
};
constexpr Box kBoxes[] = {
    // European Union
    {"AT", 46.37f, 49.02f, 9.53f, 17.16f},
    {"BE", 49.50f, 51.51f, 2.54f, 6.41f},
    {"BG", 41.23f, 44.22f, 22.36f, 28.61f},
    {"HR", 42.39f, 46.55f, 13.49f, 19.45f},
    {"CY", 34.56f, 35.70f, 32.27f, 34.60f},
    {"CZ", 48.55f, 51.06f, 12.09f, 18.86f},
    {"DK", 54.56f, 57.75f, 8.07f, 15.20f},
    {"EE", 57.51f, 59.68f, 21.76f, 28.21f},
    {"FI", 59.81f, 70.09f, 20.55f, 31.59f},
    {"FR", 41.33f, 51.09f, -5.14f, 9.56f},
    {"DE", 47.27f, 55.06f, 5.87f, 15.04f},
    {"GR", 34.80f, 41.75f, 19.37f, 29.65f},
    {"HU", 45.74f, 48.59f, 16.11f, 22.90f},
    {"IE", 51.42f, 55.39f, -10.48f, -5.99f},
    {"IT", 35.49f, 47.09f, 6.63f, 18.52f},
    {"LV", 55.67f, 58.09f, 20.97f, 28.24f},
    {"LT", 53.90f, 56.45f, 20.93f, 26.84f},
    {"LU", 49.45f, 50.18f, 5.73f, 6.53f},
    {"MT", 35.78f, 36.08f, 14.18f, 14.58f},
    {"NL", 50.75f, 53.56f, 3.36f, 7.23f},
    {"PL", 49.00f, 54.84f, 14.12f, 24.15f},
    {"PT", 36.96f, 42.15f, -9.53f, -6.19f},
    {"PT", 36.90f, 39.80f, -31.30f, -25.00f},  // Azores
    {"PT", 32.40f, 33.20f, -17.30f, -16.20f},  // Madeira
    {"RO", 43.62f, 48.27f, 20.26f, 29.76f},
    {"SK", 47.73f, 49.61f, 16.83f, 22.57f},
    {"SI", 45.42f, 46.88f, 13.38f, 16.61f},
    {"ES", 35.95f, 43.79f, -9.30f, 4.33f},
    {"ES", 27.60f, 29.50f, -18.20f, -13.40f},  // Canary Islands
    {"SE", 55.34f, 69.06f, 11.11f, 24.17f},
    // United Kingdom (Great Britain, Northern Ireland, Shetland)
    {"GB", 49.90f, 55.80f, -5.80f, 1.77f},   // England and Wales
    {"GB", 54.60f, 60.90f, -7.70f, -0.70f},  // Scotland
    {"GB", 54.00f, 55.30f, -8.20f, -5.40f},  // Northern Ireland
    // A few others, so that common non-EU positions get an answer
    {"CH", 45.82f, 47.81f, 5.96f, 10.49f},
    {"NO", 57.98f, 63.50f, 4.65f, 12.50f},
    {"NO", 63.50f, 71.19f, 10.00f, 31.08f},
    {"IS", 63.30f, 66.60f, -24.50f, -13.50f},
    {"UA", 44.39f, 52.38f, 22.14f, 40.23f},
    {"TR", 35.82f, 42.11f, 25.66f, 44.82f},
    {"RU", 41.19f, 81.86f, 27.30f, 180.0f},
    {"RU", 54.30f, 55.30f, 19.60f, 22.90f},  // Kaliningrad
    {"US", 24.52f, 49.38f, -124.77f, -66.95f},
    {"US", 51.20f, 71.40f, -180.0f, -129.99f},  // Alaska
    {"US", 18.90f, 22.30f, -160.30f, -154.80f},  // Hawaii
    {"CA", 41.68f, 83.11f, -141.0f, -52.62f},
    {"MX", 14.53f, 32.72f, -118.40f, -86.70f},
    {"BR", -33.75f, 5.27f, -73.99f, -34.79f},
    {"AR", -55.06f, -21.78f, -73.56f, -53.59f},
    {"ZA", -34.84f, -22.13f, 16.45f, 32.89f},
    {"EG", 22.0f, 31.67f, 24.70f, 36.90f},
    {"IN", 6.75f, 35.50f, 68.11f, 97.40f},
    {"CN", 18.16f, 53.56f, 73.50f, 134.77f},
    {"JP", 24.04f, 45.55f, 122.93f, 145.82f},
    {"KR", 33.11f, 38.61f, 124.61f, 131.87f},
    {"AU", -43.64f, -10.67f, 113.34f, 153.57f},
    {"NZ", -47.29f, -34.39f, 166.43f, 178.57f},
};

}  // namespace

std::string countryAt(double lat, double lon) {
  if (!std::isfinite(lat) || !std::isfinite(lon)) return {};
  const Box* best = nullptr;
  double bestDepth = -1;
  for (const Box& b : kBoxes) {
    if (lat < b.minLat || lat > b.maxLat || lon < b.minLon || lon > b.maxLon) continue;
    const double halfLat = (static_cast<double>(b.maxLat) - b.minLat) / 2;
    const double halfLon = (static_cast<double>(b.maxLon) - b.minLon) / 2;
    const double dLat = std::min(lat - b.minLat, b.maxLat - lat) / halfLat;
    const double dLon = std::min(lon - b.minLon, b.maxLon - lon) / halfLon;
    const double depth = std::min(dLat, dLon);
    if (depth > bestDepth) best = &b, bestDepth = depth;
  }
  return best ? best->code : std::string();
}

std::string territoryOfLocale(std::string_view locale) {
  const size_t us = locale.find('_');
  if (us == std::string_view::npos) return {};
  std::string_view rest = locale.substr(us + 1);
  const size_t end = rest.find_first_of(".@");
  if (end != std::string_view::npos) rest = rest.substr(0, end);
  if (rest.size() != 2 || !std::isalpha(static_cast<unsigned char>(rest[0])) ||
      !std::isalpha(static_cast<unsigned char>(rest[1])))
    return {};
  std::string out(rest);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string localeTerritory() {
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    if (v && *v) return territoryOfLocale(v);
  }
  return {};
}

namespace {
// ISO 6709 as zone.tab writes it: sign, degrees, minutes and maybe seconds
// ("+5230", "-07400", "+404251"); `degreeDigits` is 2 for latitude, 3 for longitude.
std::optional<double> iso6709(std::string_view t, size_t degreeDigits) {
  if (t.size() != degreeDigits + 3 && t.size() != degreeDigits + 5) return std::nullopt;
  if (t[0] != '+' && t[0] != '-') return std::nullopt;
  for (size_t i = 1; i < t.size(); ++i)
    if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
  const auto num = [&](size_t at, size_t n) { return std::stoi(std::string(t.substr(at, n))); };
  const int minutes = num(1 + degreeDigits, 2), seconds = t.size() == degreeDigits + 5 ? num(3 + degreeDigits, 2) : 0;
  if (minutes > 59 || seconds > 59) return std::nullopt;
  const double v = num(1, degreeDigits) + minutes / 60.0 + seconds / 3600.0;
  if (v > (degreeDigits == 2 ? 90 : 180)) return std::nullopt;
  return t[0] == '-' ? -v : v;
}
}  // namespace

std::optional<TimeZonePlace> placeOfTimeZone(std::string_view table, std::string_view zone) {
  if (zone.empty()) return std::nullopt;
  while (!table.empty()) {
    const size_t eol = table.find('\n');
    std::string_view line = table.substr(0, eol);
    table = eol == std::string_view::npos ? std::string_view() : table.substr(eol + 1);
    if (line.empty() || line[0] == '#') continue;
    std::string_view field[3];
    for (auto& f : field) {
      const size_t tab = line.find('\t');
      f = line.substr(0, tab);
      line = tab == std::string_view::npos ? std::string_view() : line.substr(tab + 1);
    }
    if (field[2] != zone) continue;
    const std::string_view cc = field[0], at = field[1];
    if (cc.size() != 2 || !std::isupper(static_cast<unsigned char>(cc[0])) || !std::isupper(static_cast<unsigned char>(cc[1])))
      return std::nullopt;
    const size_t split = at.find_first_of("+-", 1);
    if (split == std::string_view::npos) return std::nullopt;
    const auto lat = iso6709(at.substr(0, split), 2), lon = iso6709(at.substr(split), 3);
    if (!lat || !lon) return std::nullopt;
    return TimeZonePlace{std::string(cc), *lat, *lon};
  }
  return std::nullopt;
}

std::optional<double> parseCoordinate(std::string_view text) {
  if (text.empty() || text.size() > 64) return std::nullopt;
  const std::string s(text);
  char* end = nullptr;
  const double v = std::strtod(s.c_str(), &end);
  if (end != s.c_str() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

}  // namespace dev
