/*
 * Records each request in a list or counter and opens, captures or sends nothing itself. Location
 * calls also drive `simulated`, while a native call may queue a reply in `pending`, which waits
 * until takeNativeMessages() collects it.
 */
#include "device/headless.h"

#include "device/country.h"

namespace dev {

bool HeadlessServices::openUrl(std::string_view url) {
  urls.emplace_back(url);
  return true;
}

std::string HeadlessServices::captureScreenshot(std::string_view fileName, int factor) {
  captures.push_back({std::string(fileName), factor});
  return std::string(fileName);
}

void HeadlessServices::analyticsEvent(std::string_view name, const AnalyticsTable& table) {
  events.push_back({std::string(name), table});
}

// The counter rises even when no position is configured and simulated.start() does nothing.
void HeadlessServices::locationStart(float, float) {
  ++locationStarts;
  simulated.start();
}
void HeadlessServices::locationStop() {
  ++locationStops;
  simulated.stop();
}

void HeadlessServices::configureLocation(std::optional<std::pair<double, double>> latLon) {
  simulated.wallClock = false;
  simulated.configure(latLon);
  // Without a position, any countryAnswer set earlier stays in force.
  if (!latLon) return;
  countryAnswer = [](const std::vector<std::string>& args) {
    std::string country;
    // Latitude and longitude are args[1] and args[2]; a wrong count, a failed parse or an empty
    // lookup falls back to the locale.
    if (args.size() == 3) {
      const auto lat = parseCoordinate(args[1]), lon = parseCoordinate(args[2]);
      if (lat && lon) country = countryAt(*lat, *lon);
    }
    return country.empty() ? localeTerritory() : country;
  };
}

void HeadlessServices::nativeCall(std::string_view className, std::string_view method, const std::vector<std::string>& args) {
  nativeCalls.push_back({std::string(className), std::string(method), args});
  if (countryAnswer && !args.empty()) pending.push_back({args[0], "CallTermsAndCondition", countryAnswer(args)});
}

std::vector<NativeMessage> HeadlessServices::takeNativeMessages() {
  std::vector<NativeMessage> out;
  // The swap empties the queue, so a reply is handed out once.
  out.swap(pending);
  return out;
}

}  // namespace dev
