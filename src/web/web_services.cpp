#include "web/web_services.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "device/country.h"
#include "device/desktop_services.h"

// Page-side halves (src/web/web_library.js).
extern "C" {
int exc_web_open_url(const char* url);
int exc_web_online();
void exc_web_vibrate(int ms);
int exc_web_geolocation_available();
void exc_web_geolocation_start();
void exc_web_download(const char* path, const char* name);
char* exc_web_navigator_text(int what);  // malloc'd; 0 user agent, 1 language, 2 time zone
int exc_web_navigator_number(int what);   // 0 logical processors, 1 memory in MB
}

namespace web {

namespace fs = std::filesystem;

namespace {
// Not owned. It goes back to null with the object it points to, so a late answer from the page is
// dropped.
WebServices* gCurrent = nullptr;

std::string navigatorText(int what) {
  char* p = exc_web_navigator_text(what);
  std::string s = p ? p : "";
  std::free(p);
  return s;
}
}  // namespace

WebServices* current() { return gCurrent; }

WebServices::WebServices(std::string dataDir) : dataDir_(std::move(dataDir)) { gCurrent = this; }
WebServices::~WebServices() {
  // With two instances the newer one holds the pointer, and destroying the older one must not
  // clear it.
  if (gCurrent == this) gCurrent = nullptr;
}

void WebServices::report(std::string_view line) {
  // A string_view need not end in a zero byte, so the length is passed along with the pointer.
  if (logLine) logLine(line);
  else std::fprintf(stderr, "excavator: %.*s\n", static_cast<int>(line.size()), line.data());
}

bool WebServices::openUrl(std::string_view url) {
  // The desktop's rule: http, https and market links only.
  if (!dev::urlAllowed(url)) {
    report("refused to open a link: only http, https and market links are opened");
    return false;
  }
  if (exc_web_open_url(std::string(url).c_str()) != 0) return true;
  report("the browser opened no tab for the link; allow pop-ups for this site to follow it");
  return false;
}

dev::Reachability WebServices::reachability() {
  // The page answers only yes or no, so every connection counts as local area and carrier data is
  // never reported.
  return exc_web_online() ? dev::Reachability::ViaLocalArea : dev::Reachability::NotReachable;
}

dev::SystemInfo WebServices::systemInfo() {
  dev::SystemInfo info;
  info.processorType = navigatorText(0);
  if (info.processorType.empty()) info.processorType = "Unknown CPU";
  info.processorCount = std::max(1, exc_web_navigator_number(0));
  info.systemMemoryMB = exc_web_navigator_number(1);
  // Runs last, so the callback sees the processor and memory fields already filled and may change
  // them.
  if (fillGraphics) fillGraphics(info);
  return info;
}

std::string WebServices::captureScreenshot(std::string_view fileName, int factor) {
  const std::string name = dev::sanitizeFileName(fileName);
  if (name.empty()) {
    report("screenshot refused: not a usable file name");
    return {};
  }
  // Drawn into the page's memory, then handed to the browser as a download.
  const fs::path dir = "/tmp/screenshots";
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string path = (dir / name).string();
  if (!capture) {
    report("screenshot: no canvas to capture");
    return {};
  }
  // This only asks for the picture. The returned path may name a file that does not exist until a
  // frame is drawn.
  capture(path, factor < 1 ? 1 : factor);
  downloads_.push_back({path, name});
  return path;
}

void WebServices::analyticsEvent(std::string_view name, const dev::AnalyticsTable& table) {
  // As on the desktop: dropped while offline, never queued, bounded in size.
  if (reachability() == dev::Reachability::NotReachable) return;
  std::string why;
  if (!dev::appendAnalyticsLine(dataDir_, name, table, why)) report("analytics: " + why);
}

void WebServices::vibrate(int milliseconds) {
  if (milliseconds > 0) exc_web_vibrate(std::min(milliseconds, 1000));
}

bool WebServices::usePosition() const {
  return positionAllowed && positionAllowed() && exc_web_geolocation_available() != 0;
}

std::optional<dev::TimeZonePlace> WebServices::timeZonePlace() const {
  std::ifstream in(zoneTable);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return dev::placeOfTimeZone(text.str(), navigatorText(2));
}

// Without the player's word the browser is never asked for the position: the time
// zone it tells anyone stands in, as a coarse reading at the zone's reference place.
// A refusal of the browser's question is the player switching location off.
bool WebServices::locationEnabledByUser() { return !refused_ && (usePosition() || timeZonePlace().has_value()); }

void WebServices::locationStart(float, float) {
  if (locationStatus_ == dev::LocationStatus::Running || locationStatus_ == dev::LocationStatus::Initializing) return;
  zoneCountry_.clear();
  if (usePosition()) {
    locationStatus_ = dev::LocationStatus::Initializing;
    exc_web_geolocation_start();  // the browser asks the player now, not before
    return;
  }
  const auto place = timeZonePlace();
  if (!place) {
    locationStatus_ = dev::LocationStatus::Failed;
    return;
  }
  reading_ = {};
  reading_.latitude = static_cast<float>(place->latitude);
  reading_.longitude = static_cast<float>(place->longitude);
  reading_.horizontalAccuracy = kTimeZoneAccuracy;
  reading_.timestamp = emscripten_date_now() / 1000;
  zoneCountry_ = place->country;
  locationStatus_ = dev::LocationStatus::Running;
}

void WebServices::locationStop() { locationStatus_ = dev::LocationStatus::Stopped; }

void WebServices::locationAnswer(LocationAnswer answer, const dev::LocationReading& r) {
  if (locationStatus_ != dev::LocationStatus::Initializing) return;  // stopped meanwhile
  if (answer == LocationAnswer::Refused) {
    // The player said no: location is switched off for the game, as a device setting
    // would have it, and nothing is asked or recorded again this session.
    refused_ = true;
    locationStatus_ = dev::LocationStatus::Stopped;
    return;
  }
  if (answer == LocationAnswer::Unavailable) {
    locationStatus_ = dev::LocationStatus::Failed;  // no position to be had: the no-location path
    return;
  }
  reading_ = r;
  locationStatus_ = dev::LocationStatus::Running;
}

void WebServices::nativeCall(std::string_view className, std::string_view method, const std::vector<std::string>& args) {
  if (method != "getCountry" || args.size() != 3) {
    report("native call " + std::string(method) + " is not available in the browser");
    return;
  }
  // A reading from the time zone answers with the zone's own country, not the
  // country around its reference place.
  std::string country = zoneCountry_;
  const auto lat = dev::parseCoordinate(args[1]), lon = dev::parseCoordinate(args[2]);
  if (country.empty() && lat && lon) country = dev::countryAt(*lat, *lon);
  if (country.empty()) {
    std::string lang = navigatorText(1);  // "de-DE"
    for (char& c : lang)
      if (c == '-') c = '_';
    country = dev::territoryOfLocale(lang);
  }
  pending_.push_back({args[0], "CallTermsAndCondition", country});
}

std::vector<dev::NativeMessage> WebServices::takeNativeMessages() {
  std::vector<dev::NativeMessage> out;
  // The swap leaves the queue empty, so each message is handed out once.
  out.swap(pending_);
  return out;
}

void WebServices::tick(double) {
  // Captures asked for last frame have been drawn by now.
  if (downloads_.empty()) return;
  // Each capture gets one try: a file that was never written is skipped. The offer comes before
  // the removal because the page is given a path, not the contents.
  for (auto& [path, name] : downloads_) {
    std::error_code ec;
    if (fs::exists(path, ec)) exc_web_download(path.c_str(), name.c_str());
    fs::remove(path, ec);
  }
  downloads_.clear();
}

}  // namespace web

extern "C" EMSCRIPTEN_KEEPALIVE void exc_web_location_answer(int answer, double lat, double lon, double alt, double accuracy, double timestamp) {
  if (auto* s = web::current()) {
    dev::LocationReading r;
    r.latitude = static_cast<float>(lat), r.longitude = static_cast<float>(lon), r.altitude = static_cast<float>(alt);
    r.horizontalAccuracy = static_cast<float>(accuracy);
    r.timestamp = timestamp;
    s->locationAnswer(answer == 1   ? web::WebServices::LocationAnswer::Position
                      : answer == 2 ? web::WebServices::LocationAnswer::Refused
                                    : web::WebServices::LocationAnswer::Unavailable,
                      r);
  }
}
