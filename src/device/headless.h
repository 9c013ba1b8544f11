#pragma once
#include <optional>
#include <utility>

#include "device/device.h"
#include "device/sim_location.h"

namespace dev {

// Scriptable stand-in for the machine: tests set what the services answer and
// read what the game asked of them.
class HeadlessServices : public Services {
 public:
  bool openUrl(std::string_view url) override;
  void setSleepTimeout(int t) override { sleepTimeout = t; }
  Reachability reachability() override { return reachable; }
  SystemInfo systemInfo() override { return info; }
  std::string captureScreenshot(std::string_view fileName, int factor) override;
  void analyticsEvent(std::string_view name, const AnalyticsTable& table) override;
  bool locationEnabledByUser() override { return simulated.configured() ? simulated.enabledByUser() : locationEnabled; }
  void locationStart(float accuracy, float updateDistance) override;
  void locationStop() override;
  LocationStatus locationStatus() override { return simulated.configured() ? simulated.status() : location; }
  LocationReading lastLocation() override { return simulated.configured() ? simulated.reading() : reading; }
  void nativeCall(std::string_view className, std::string_view method, const std::vector<std::string>& args) override;
  std::vector<NativeMessage> takeNativeMessages() override;
  void tick(double unscaledTime) override { simulated.tick(unscaledTime); }

  // --location: the service warms up like the desktop's and the native call answers
  // from the offline country table (then the locale), instead of the scripted values.
  void configureLocation(std::optional<std::pair<double, double>> latLon);
  ConfiguredLocation simulated;

  // Scripted answers.
  Reachability reachable = Reachability::NotReachable;
  SystemInfo info{"Headless CPU", 2, 4096, "None", 0, {"Low", "Medium", "High"}, 2, 1280, 720, 60};
  bool locationEnabled = false;
  LocationStatus location = LocationStatus::Stopped;
  LocationReading reading;
  // When set, a native call answers with this country at once.
  std::function<std::string(const std::vector<std::string>& args)> countryAnswer;

  // What the game asked.
  std::vector<std::string> urls;
  int sleepTimeout = 0;
  struct Event {
    std::string name;
    AnalyticsTable table;
  };
  std::vector<Event> events;
  struct Capture {
    std::string file;
    int factor;
  };
  std::vector<Capture> captures;
  struct Call {
    std::string className, method;
    std::vector<std::string> args;
  };
  std::vector<Call> nativeCalls;
  void vibrate(int milliseconds) override { vibrations.push_back(milliseconds); }
  std::vector<int> vibrations;  // every buzz asked for, in milliseconds
  int locationStarts = 0, locationStops = 0;
  std::vector<NativeMessage> pending;
};

}  // namespace dev
