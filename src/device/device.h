#pragma once
// The outside world, behind small interfaces. The engine and the game reach
// the machine only through these; a headless device stands in for tests.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace dev {

enum class Reachability { NotReachable, ViaCarrierData, ViaLocalArea };

struct SystemInfo {
  std::string processorType;
  int processorCount = 0;
  int systemMemoryMB = 0;
  std::string graphicsDeviceName;
  int graphicsMemoryMB = 0;
  std::vector<std::string> qualityLevels;
  int qualityLevel = 0;
  int screenWidth = 0, screenHeight = 0, refreshRate = 0;
};

enum class LocationStatus { Stopped, Initializing, Running, Failed };
struct LocationReading {
  float latitude = 0, longitude = 0, altitude = 0, horizontalAccuracy = 0;
  double timestamp = 0;
};

// A by-name answer from the native side: command `method` with a text argument to object `object`.
struct NativeMessage {
  std::string object, method, arg;
};

using AnalyticsTable = std::vector<std::pair<std::string, int>>;

class Services {
 public:
  virtual ~Services() = default;
  virtual bool openUrl(std::string_view url) = 0;
  virtual void setSleepTimeout(int timeout) = 0;  // kNeverSleep or seconds
  virtual Reachability reachability() = 0;
  virtual SystemInfo systemInfo() = 0;
  // Captures the next drawn frame at `factor` times the window size into `fileName`
  // inside the screenshots folder. Returns the path written or to be written.
  virtual std::string captureScreenshot(std::string_view fileName, int factor) = 0;
  virtual void analyticsEvent(std::string_view name, const AnalyticsTable& table) = 0;
  // Location service.
  virtual bool locationEnabledByUser() = 0;
  virtual void locationStart(float accuracy, float updateDistance) = 0;
  virtual void locationStop() = 0;
  virtual LocationStatus locationStatus() = 0;
  virtual LocationReading lastLocation() = 0;
  // Native bridge: a static call into the app's main class. Answers arrive as messages.
  virtual void nativeCall(std::string_view className, std::string_view method, const std::vector<std::string>& args) = 0;
  virtual std::vector<NativeMessage> takeNativeMessages() = 0;
  // A short buzz of the device's vibration motor, where there is one (the browser on a
  // phone); nothing elsewhere.
  virtual void vibrate(int milliseconds) {}
  // Called once a frame by the engine with the game's unscaled time.
  virtual void tick(double unscaledTime) {}
};

constexpr int kNeverSleep = -1;

}  // namespace dev
