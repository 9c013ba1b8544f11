#pragma once
// Offline country lookup for the desktop and headless stand-ins of the native
// "getCountry" call. Coarse by design; see country.cpp for the limits.
#include <optional>
#include <string>
#include <string_view>

namespace dev {

// ISO 3166 alpha-2 code of the country whose bounding box holds the position, or
// empty when none does (limits in country.cpp).
std::string countryAt(double latitude, double longitude);

// Territory of a locale name such as "de_DE.UTF-8" or "en_GB@euro": "DE", "GB".
// Empty for "C", "POSIX" and names without a two-letter territory.
std::string territoryOfLocale(std::string_view locale);

// The territory of the user's message locale: LC_ALL, then LC_MESSAGES, then LANG
// (the first one set and non-empty decides, as the C library does).
std::string localeTerritory();

// A time zone's country and reference point, from the tz database's zone.tab text
// (lines "CC<TAB>+DDMM+DDDMM<TAB>Area/City[<TAB>comment]", '#' comments): what a
// browser tells without asking for permission. nullopt for a zone the table lacks
// or a line it cannot read.
struct TimeZonePlace {
  std::string country;  // ISO 3166 alpha-2
  double latitude = 0, longitude = 0;
};
std::optional<TimeZonePlace> placeOfTimeZone(std::string_view zoneTab, std::string_view zone);

// "48.85" -> 48.85; nullopt unless the whole text is a finite number.
std::optional<double> parseCoordinate(std::string_view text);

}  // namespace dev
