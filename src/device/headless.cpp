#include "device/headless.h"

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

void HeadlessServices::locationStart(float, float) {
  ++locationStarts;
}
void HeadlessServices::locationStop() {
  ++locationStops;
}

void HeadlessServices::nativeCall(std::string_view className, std::string_view method, const std::vector<std::string>& args) {
  nativeCalls.push_back({std::string(className), std::string(method), args});
  if (countryAnswer && !args.empty()) pending.push_back({args[0], "CallTermsAndCondition", countryAnswer(args)});
}

std::vector<NativeMessage> HeadlessServices::takeNativeMessages() {
  std::vector<NativeMessage> out;
  out.swap(pending);
  return out;
}

}  // namespace dev
