#pragma once
// The browser behind dev::Services: links in a new tab, reachability from the
// browser's online state, system information from the navigator, the position
// from the browser's geolocation (asked only when the game starts the location
// service), screenshots offered as downloads, analytics kept in the page's own
// storage (the saved data folder), never sent anywhere.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "device/country.h"
#include "device/device.h"

namespace web {

class WebServices : public dev::Services {
 public:
  explicit WebServices(std::string dataDir);
  ~WebServices() override;

  bool openUrl(std::string_view url) override;
  void setSleepTimeout(int timeout) override { sleepTimeout_ = timeout; }
  dev::Reachability reachability() override;
  dev::SystemInfo systemInfo() override;
  std::string captureScreenshot(std::string_view fileName, int factor) override;
  void analyticsEvent(std::string_view name, const dev::AnalyticsTable& table) override;
  bool locationEnabledByUser() override;
  void locationStart(float accuracy, float updateDistance) override;
  void locationStop() override;
  dev::LocationStatus locationStatus() override { return locationStatus_; }
  dev::LocationReading lastLocation() override { return reading_; }
  void nativeCall(std::string_view className, std::string_view method, const std::vector<std::string>& args) override;
  std::vector<dev::NativeMessage> takeNativeMessages() override;
  void vibrate(int milliseconds) override;
  void tick(double unscaledTime) override;

  // The geolocation answer (from the page).
  enum class LocationAnswer { Position, Refused, Unavailable };
  void locationAnswer(LocationAnswer answer, const dev::LocationReading& r);

  std::function<void(dev::SystemInfo&)> fillGraphics;
  std::function<void(const std::string& path, int factor)> capture;
  std::function<void(std::string_view)> logLine;
  // Whether the player has turned the position on in the settings.
  std::function<bool()> positionAllowed;
  // The tz database's zone.tab in the page's file system.
  std::string zoneTable = "/tz/zone.tab";
  // A time zone's reference place says only roughly where the player is (metres).
  static constexpr float kTimeZoneAccuracy = 300000;

 private:
  void report(std::string_view line);
  bool usePosition() const;
  std::optional<dev::TimeZonePlace> timeZonePlace() const;

  std::string dataDir_;
  int sleepTimeout_ = 30;
  dev::LocationStatus locationStatus_ = dev::LocationStatus::Stopped;
  bool refused_ = false;  // the player refused the position once this session
  dev::LocationReading reading_;
  std::string zoneCountry_;  // set while the reading comes from the time zone
  std::vector<dev::NativeMessage> pending_;
  std::vector<std::pair<std::string, std::string>> downloads_;  // path, offered name
};

// The services of the running page (null before the run starts).
WebServices* current();

}  // namespace web
