#pragma once
// The desktop machine behind dev::Services: network state from the routing
// table, a location service that is off unless a position is configured, an
// offline country lookup for the native call, analytics into a local file,
// links handed to the desktop's opener, and screen captures into the data folder.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "device/device.h"
#include "device/sim_location.h"

namespace dev {

// Pure helpers, kept apart for tests.
// Interfaces named by the default routes (destination and mask 0, route up) of a
// /proc/net/route text.
std::vector<std::string> defaultRouteInterfaces(std::string_view procNetRoute);
// Mobile-data links by their usual Linux names (wwan0, ppp0, rmnet_data0...).
bool isCarrierInterface(std::string_view name);
// Whether the opener may be given this address: http, https and market links only,
// with no blanks or control characters.
bool urlAllowed(std::string_view url);
// The screenshot name reduced to one plain file name: path separators and ".."
// removed, control characters dropped. Empty when nothing usable is left.
std::string sanitizeFileName(std::string_view name);
// analytics.jsonl is started afresh (the old one kept as analytics.jsonl.1) past this size.
inline constexpr unsigned long long kAnalyticsFileBytes = 64u << 10;
// Appends one event as a JSON line to `dataDir`/analytics.jsonl, keeping two generations
// of at most kAnalyticsFileBytes each. False with `why` set when the file cannot be written.
bool appendAnalyticsLine(const std::string& dataDir, std::string_view name, const AnalyticsTable& table,
                         std::string& why);

class DesktopServices : public Services {
 public:
  struct Config {
    std::string dataDir;                                  // settings, analytics.jsonl, screenshots/
    std::optional<std::pair<double, double>> location;    // --location LAT,LON
  };
  explicit DesktopServices(Config c);
  ~DesktopServices() override;

  bool openUrl(std::string_view url) override;
  void setSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
  Reachability reachability() override;
  SystemInfo systemInfo() override;
  std::string captureScreenshot(std::string_view fileName, int factor) override;
  void analyticsEvent(std::string_view name, const AnalyticsTable& table) override;
  bool locationEnabledByUser() override { return location_.enabledByUser(); }
  void locationStart(float, float) override { location_.start(); }
  void locationStop() override { location_.stop(); }
  LocationStatus locationStatus() override { return location_.status(); }
  LocationReading lastLocation() override { return location_.reading(); }
  void nativeCall(std::string_view className, std::string_view method, const std::vector<std::string>& args) override;
  std::vector<NativeMessage> takeNativeMessages() override;
  void tick(double unscaledTime) override;

  // Hooks the window layer and the renderer set.
  std::function<void(SystemInfo&)> fillGraphics;                    // GPU, screen, quality levels
  std::function<void(const std::string& path, int factor)> capture;  // next drawn frame into `path`
  // Where refusals and failures are reported (stderr unless set).
  std::function<void(std::string_view)> logLine;
  // Starts the desktop's opener for an allowed address; replaceable for tests.
  std::function<bool(const std::string& url)> launch;
  // Where the routing table is read from (tests point it at a sample).
  std::string routeFile = "/proc/net/route";
  // Interface state by name: up, not loopback. Replaceable for tests.
  std::function<bool(const std::string& iface)> interfaceUsable;

  int sleepTimeout() const { return sleepTimeout_; }
  const std::string& dataDir() const { return config_.dataDir; }

 private:
  void report(std::string_view line);
  bool spawnOpener(const std::string& url);
  void reapChildren();

  Config config_;
  ConfiguredLocation location_;
  int sleepTimeout_ = 30;
  std::vector<NativeMessage> pending_;
  std::vector<pid_t> children_;
  SystemInfo base_;  // read once: processor and memory do not change under us
  double now_ = 0;
  double reachCheckedAt_ = -1;
  Reachability reach_ = Reachability::NotReachable;
};

}  // namespace dev
