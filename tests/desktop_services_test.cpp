// The desktop machine's services: network state, links, screenshots, analytics,
// the configured location and the offline country lookup.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "device/country.h"
#include "device/desktop_services.h"
#include "device/png.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// The table has the tab-separated layout of Linux's /proc/net/route, with hexadecimal addresses
// and flags. A default route has destination 00000000, and bit 0 of Flags means up. wlan0 carries
// 0002, so that bit is clear, and eth0 carries 0003, so it is set. docker0 is up but leads to one
// subnet only, which leaves eth0 as the single answer.
const char* kRoutes =
    "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU\tWindow\tIRTT\n"
    "docker0\t000011AC\t00000000\t0001\t0\t0\t0\t0000FFFF\t0\t0\t0\n"
    "wlan0\t00000000\t0101A8C0\t0002\t0\t0\t600\t00000000\t0\t0\t0\n"  // default route, not up
    "eth0\t00000000\t0100A8C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
    "eth0\t0000A8C0\t00000000\t0001\t0\t0\t100\t00FFFFFF\t0\t0\t0\n";

// Gives each test a services object over an empty data folder, with its log lines collected for
// counting. Hooks such as interfaceUsable, launch and capture belong to the services object, so a
// test sets them after its last call to make().
struct DesktopFixture : ::testing::Test {
  testutil::TempFolder root{"desktop"};  // goes last: the services may still write into it
  std::string dir;
  std::unique_ptr<dev::DesktopServices> s;
  std::vector<std::string> lines;
  void SetUp() override { make(std::nullopt); }
  // Wipes the data folder and builds new services, which also drops the cached reachability and
  // hooks set earlier. The collected log lines are not cleared, so counts run over the whole test.
  void make(std::optional<std::pair<double, double>> where) {
    dir = (root / "data").string();
    fs::remove_all(dir);
    s = std::make_unique<dev::DesktopServices>(dev::DesktopServices::Config{dir, where});
    s->logLine = [this](std::string_view l) { lines.emplace_back(l); };
  }
  // Creates the folder first, because make() has just removed it. The temporary stream closes at
  // the end of its statement, so the text is on disk before anything reads it.
  void routes(const std::string& text) {
    fs::create_directories(dir);
    s->routeFile = dir + "/route";
    std::ofstream(s->routeFile) << text;
  }
};

}  // namespace

TEST(Reachability, DefaultRoutesFromTheRoutingTable) {
  EXPECT_EQ(dev::defaultRouteInterfaces(kRoutes), std::vector<std::string>{"eth0"});
  EXPECT_TRUE(dev::defaultRouteInterfaces("").empty());
  // A row with too few columns is skipped and does not count as a route.
  EXPECT_TRUE(dev::defaultRouteInterfaces("Iface\tDestination\n garbage\n").empty());
  EXPECT_TRUE(dev::isCarrierInterface("wwan0"));
  EXPECT_FALSE(dev::isCarrierInterface("wlan0"));
}

TEST_F(DesktopFixture, ReachableOnlyThroughAUsableDefaultRoute) {
  // Each case pairs a routing table with the interfaces reported as usable. Only a default route
  // whose interface is also in that list makes the network reachable.
  struct Case {
    const char* routes;
    std::vector<std::string> usable;
    dev::Reachability want;
  };
  const std::string header = "Iface\tDestination\tGateway\tFlags\tRefCnt\tUse\tMetric\tMask\tMTU\tWindow\tIRTT\n";
  const std::vector<Case> cases = {
      {kRoutes, {"eth0"}, dev::Reachability::ViaLocalArea},
      {kRoutes, {}, dev::Reachability::NotReachable},  // the interface went down
      {"", {"eth0"}, dev::Reachability::NotReachable},
      {nullptr, {"eth0"}, dev::Reachability::NotReachable},  // no routing table at all
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    // New services for each case, since the previous answer would otherwise still be cached.
    make(std::nullopt);
    if (cases[i].routes)
      routes(cases[i].routes);
    else
      s->routeFile = dir + "/missing";
    // Copied by value into the hook, so the hook does not depend on the loop's variables.
    const auto usable = cases[i].usable;
    s->interfaceUsable = [usable](const std::string& n) { return std::find(usable.begin(), usable.end(), n) != usable.end(); };
    EXPECT_EQ(s->reachability(), cases[i].want);
  }
  make(std::nullopt);
  // The same kind of default route (destination 00000000, flags 0003) on a wwan interface is
  // reported as carrier data instead of local area.
  routes(header + "wwan0\t00000000\t01000A0A\t0003\t0\t0\t0\t00000000\t0\t0\t0\n");
  s->interfaceUsable = [](const std::string&) { return true; };
  EXPECT_EQ(s->reachability(), dev::Reachability::ViaCarrierData);
  // The answer is kept for a second of unscaled time, then read again.
  routes("");
  s->tick(0.5);
  EXPECT_EQ(s->reachability(), dev::Reachability::ViaCarrierData);
  s->tick(1.2);
  EXPECT_EQ(s->reachability(), dev::Reachability::NotReachable);
}

// The scheme is matched without regard to case, something must follow it, and spaces or line
// breaks anywhere refuse the address. A bare host such as example.com is refused too, because no
// scheme is guessed for it.
TEST(Links, OnlyWebAndStoreAddressesAreOpened) {
  const std::pair<const char*, bool> cases[] = {
      {"https://www.example.com/privacy", true},
      {"http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true},
      {"market://details?id=com.example.excavator", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"ftp://example.com", false},
      {"--help", false},
      {"https://", false},
      {"", false},
      {"https://example.com/a b", false},
      {"https://example.com/\n--x", false},
      {"example.com", false},
  };
  for (auto& [url, ok] : cases) EXPECT_EQ(dev::urlAllowed(url), ok) << url;
}

TEST_F(DesktopFixture, OpenUrlHandsOnlyAllowedAddressesToTheOpener) {
  std::vector<std::string> launched;
  // Stands in for the desktop's opener and reports success, so the test sees exactly which
  // addresses get past the check.
  s->launch = [&](const std::string& u) {
    launched.push_back(u);
    return true;
  };
  EXPECT_TRUE(s->openUrl("https://www.example.com/more"));
  EXPECT_FALSE(s->openUrl("file:///home"));
  EXPECT_EQ(launched, std::vector<std::string>{"https://www.example.com/more"});
  // Only the refusal writes a log line; the address that was opened leaves none.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("refused"), std::string::npos);
}

// Separators are deleted, not used to split the name, so "a/../b.png" becomes "ab.png" and not
// "b.png". Runs of dots vanish whole: "..." leaves nothing, while the single dot before an
// extension stays. Control characters such as a newline are dropped, and inner spaces are kept.
TEST(Screenshots, NamesNeverLeaveTheFolder) {
  const std::pair<const char*, const char*> cases[] = {
      {"Image 1.png", "Image 1.png"},
      {"../../etc/passwd", "etcpasswd"},
      {"a/../b.png", "ab.png"},
      {"..\\..\\x.png", "x.png"},
      {".../...png", "png"},
      {"....", ""},
      {"...", ""},
      {"/", ""},
      {"", ""},
      {"shot\n1.png", "shot1.png"},
  };
  for (auto& [in, out] : cases) EXPECT_EQ(dev::sanitizeFileName(in), out) << in;
}

TEST_F(DesktopFixture, CaptureGoesIntoTheScreenshotsFolder) {
  std::vector<std::pair<std::string, int>> asked;
  // Without a capture hook there is nobody to take the picture, so the empty path reports failure.
  EXPECT_EQ(s->captureScreenshot("Image 1.png", 4), "");  // no window yet
  s->capture = [&](const std::string& p, int f) { asked.emplace_back(p, f); };
  const std::string p = s->captureScreenshot("../../../Image 7.png", 4);
  const fs::path folder = fs::path(dir) / "screenshots";
  EXPECT_EQ(fs::path(p).parent_path(), folder);
  EXPECT_EQ(fs::path(p).filename(), "Image 7.png");
  EXPECT_TRUE(fs::is_directory(folder));
  // The name ".." is empty once cleaned, so the call returns no path and never reaches the hook.
  // That is why only two requests are counted below.
  EXPECT_EQ(s->captureScreenshot("..", 2), "");
  EXPECT_EQ(s->captureScreenshot("x.png", 0), (folder / "x.png").string());
  ASSERT_EQ(asked.size(), 2u);
  EXPECT_EQ(asked[0], std::make_pair(p, 4));
  EXPECT_EQ(asked[1].second, 1);  // a factor below 1 captures at screen size
}

TEST(Png, WritesAWholeFile) {
  const testutil::TempFolder folder("png");
  const std::string p = (folder / "png_writer.png").string();
  // Four RGBA pixels, row by row: red and green, then blue and a white one with alpha 128. That
  // makes 2 x 2 x 4 = 16 bytes.
  const uint8_t px[2 * 2 * 4] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 128};
  ASSERT_TRUE(dev::writePng(p, 2, 2, px));
  std::ifstream in(p, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  // The first byte of a PNG signature is 0x89, so the readable letters start at offset 1.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  // The image is first written under a temporary name, and nothing of that name may remain after
  // success.
  EXPECT_FALSE(fs::exists(p + ".tmp"));
  // Missing folders are not created by the writer; the caller has to make them. A zero width is
  // refused as well, even though the path is good.
  EXPECT_FALSE(dev::writePng((folder / "no/such/dir/x.png").string(), 2, 2, px));
  EXPECT_FALSE(dev::writePng(p, 0, 2, px));
}

TEST_F(DesktopFixture, AnalyticsAppendLinesOnlyWhileReachable) {
  routes(kRoutes);
  bool up = true;
  // Captured by reference, so setting up to false further down changes what the services see.
  s->interfaceUsable = [&](const std::string&) { return up; };
  s->analyticsEvent("EU-Country: DE", {});
  s->analyticsEvent("Level", {{"Level Number", 3}});
  up = false;
  s->tick(5);  // past the reachability cache
  s->analyticsEvent("dropped", {});
  std::ifstream in(dir + "/analytics.jsonl");
  std::vector<nlohmann::json> events;
  // Each line must be a complete JSON document by itself, since parse throws on a damaged one.
  for (std::string l; std::getline(in, l);) events.push_back(nlohmann::json::parse(l));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["event"], "EU-Country: DE");
  // An event without parameters has no "table" key at all, so readers must test for it.
  EXPECT_FALSE(events[0].contains("table"));
  EXPECT_EQ(events[1]["table"]["Level Number"], 3);
  EXPECT_TRUE(events[1]["time"].is_number());
}

TEST_F(DesktopFixture, LocationIsOffUnlessAPositionIsConfigured) {
  EXPECT_FALSE(s->locationEnabledByUser());
  // With no configured position, a start request is ignored and the status stays Stopped.
  s->locationStart(10, 10);
  EXPECT_EQ(s->locationStatus(), dev::LocationStatus::Stopped);

  make(std::make_pair(51.5, -0.12));
  EXPECT_TRUE(s->locationEnabledByUser());
  s->tick(2.0);
  // Started after tick 2.0, the service is still Initializing at tick 3.4 and turns Running at
  // 3.5.
  s->locationStart(10, 10);
  EXPECT_EQ(s->locationStatus(), dev::LocationStatus::Initializing);
  s->tick(3.4);
  EXPECT_EQ(s->locationStatus(), dev::LocationStatus::Initializing);
  s->tick(3.5);
  EXPECT_EQ(s->locationStatus(), dev::LocationStatus::Running);
  EXPECT_FLOAT_EQ(s->lastLocation().latitude, 51.5f);
  EXPECT_FLOAT_EQ(s->lastLocation().longitude, -0.12f);
  // A value this large can only come from the wall clock, not from the small times passed to
  // tick().
  EXPECT_GT(s->lastLocation().timestamp, 1.6e9);  // seconds since 1970
  s->locationStop();
  EXPECT_EQ(s->locationStatus(), dev::LocationStatus::Stopped);
}

TEST_F(DesktopFixture, NativeCountryLookupAnswersByName) {
  // The first argument names the object that will receive the answer, followed by latitude and
  // longitude as text. The answer is queued until takeNativeMessages() hands it over and empties
  // the queue.
  s->nativeCall("com.example.excavator.PlayerActivity", "getCountry", {"AdsManager", "48.85", "2.35"});
  s->nativeCall("x", "somethingElse", {});
  auto m = s->takeNativeMessages();
  ASSERT_EQ(m.size(), 1u);
  EXPECT_EQ(m[0].object, "AdsManager");
  EXPECT_EQ(m[0].method, "CallTermsAndCondition");
  EXPECT_EQ(m[0].arg, "FR");
  EXPECT_TRUE(s->takeNativeMessages().empty());
  EXPECT_EQ(lines.size(), 1u);  // the unknown call is reported

  // Out at sea the locale's territory answers.
  const char* saved = std::getenv("LC_ALL");
  // Copied into a string because a later setenv may invalidate the pointer from getenv. The
  // variable belongs to the whole process, so it must be put back for the tests that follow.
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "pt_BR.UTF-8", 1);
  s->nativeCall("c", "getCountry", {"AdsManager", "0", "-30"});
  // Coordinates that do not parse take the same way out as open sea: the locale's territory, here
  // BR.
  s->nativeCall("c", "getCountry", {"AdsManager", "not a number", "1"});
  if (saved)
    setenv("LC_ALL", keep.c_str(), 1);
  else
    unsetenv("LC_ALL");
  // The environment is already restored at this point, so BR must have been settled during
  // nativeCall and not when the messages are taken.
  m = s->takeNativeMessages();
  ASSERT_EQ(m.size(), 2u);
  EXPECT_EQ(m[0].arg, "BR");
  EXPECT_EQ(m[1].arg, "BR");
}

TEST(Country, CapitalsFromTheOfflineTable) {
  struct City {
    const char* name;
    double lat, lon;
    const char* code;
  };
  // Several entries lie close to a border or share an island, such as Belfast (GB) and Dublin
  // (IE). The last is open ocean, where the lookup gives an empty code.
  const City cities[] = {
      {"Paris", 48.86, 2.35, "FR"},     {"Berlin", 52.52, 13.40, "DE"},    {"Vienna", 48.21, 16.37, "AT"},
      {"Brussels", 50.85, 4.35, "BE"},  {"Amsterdam", 52.37, 4.90, "NL"},  {"Luxembourg", 49.61, 6.13, "LU"},
      {"London", 51.51, -0.13, "GB"},   {"Edinburgh", 55.95, -3.19, "GB"}, {"Belfast", 54.60, -5.93, "GB"},
      {"Dublin", 53.35, -6.26, "IE"},   {"Lisbon", 38.72, -9.14, "PT"},    {"Madrid", 40.42, -3.70, "ES"},
      {"Rome", 41.90, 12.50, "IT"},     {"Warsaw", 52.23, 21.01, "PL"},    {"Stockholm", 59.33, 18.07, "SE"},
      {"Helsinki", 60.17, 24.94, "FI"}, {"Copenhagen", 55.68, 12.57, "DK"}, {"Athens", 37.98, 23.73, "GR"},
      {"Valletta", 35.90, 14.51, "MT"}, {"Nicosia", 35.17, 33.36, "CY"},   {"Oslo", 59.91, 10.75, "NO"},
      {"Zurich", 47.37, 8.54, "CH"},    {"Istanbul", 41.01, 28.98, "TR"},  {"Kyiv", 50.45, 30.52, "UA"},
      {"Moscow", 55.75, 37.62, "RU"},   {"New York", 40.71, -74.0, "US"},  {"Tokyo", 35.68, 139.69, "JP"},
      {"Sydney", -33.87, 151.21, "AU"}, {"Atlantic", 0, -30, ""},
  };
  for (const City& c : cities) EXPECT_EQ(dev::countryAt(c.lat, c.lon), c.code) << c.name;
}

TEST(Country, LocaleTerritory) {
  // The territory is what follows the underscore, up to a dot or an at sign, in upper case. It
  // must be two letters, so "es_419" gives nothing, just like locales without any territory.
  const std::pair<const char*, const char*> cases[] = {
      {"de_DE.UTF-8", "DE"}, {"en_GB@euro", "GB"}, {"fr_fr", "FR"}, {"C", ""}, {"POSIX", ""},
      {"C.UTF-8", ""},       {"es_419.UTF-8", ""}, {"", ""},         {"en_", ""},
  };
  for (auto& [loc, want] : cases) EXPECT_EQ(dev::territoryOfLocale(loc), want) << loc;
}

// The browser's time zone stands for its country: a cut of the tz database's zone.tab.
TEST(Country, TimeZonesFromTheZoneTable) {
  // Coordinates are written as degrees and minutes with optional seconds. For New York, +404251 is
  // 40 + 42/60 + 51/3600 = 40.7142, and -0740023 is -(74 + 0/60 + 23/3600) = -74.0064. The sign
  // covers the minutes and seconds too. The last five rows are each malformed in a different way.
  const std::string table =
      "# tzdb timezone descriptions\n"
      "#\n"
      "DE\t+5230+01322\tEurope/Berlin\tmost of Germany\n"
      "DE\t+4742+00841\tEurope/Busingen\tBusingen\n"
      "US\t+404251-0740023\tAmerica/New_York\tEastern (most areas)\n"
      "GB\t+513030-0000731\tEurope/London\n"
      "AU\t-3352+15113\tAustralia/Sydney\tNew South Wales (most areas)\n"
      "XX\t+9930+01322\tBad/Latitude\n"
      "de\t+5230+01322\tBad/Code\n"
      "FR\t+4852\tBad/NoLongitude\n"
      "FR\t+4852+00220";  // no zone, no newline at the end
  struct Case {
    const char* zone;
    const char* country;  // "" for no answer
    double lat, lon;
  };
  // A zone must match its column whole: neither "Europe" nor "Europe/Berlin2" finds Berlin, and
  // text from the description column does not count. An empty zone must not match the last row,
  // which lacks that column.
  const Case cases[] = {
      {"Europe/Berlin", "DE", 52.5, 13.3667},        {"America/New_York", "US", 40.7142, -74.0064},
      {"Europe/London", "GB", 51.5083, -0.1253},     {"Australia/Sydney", "AU", -33.8667, 151.2167},
      {"Europe/Busingen", "DE", 47.7, 8.6833},       {"Europe/Berlin2", "", 0, 0},
      {"Europe", "", 0, 0},                          {"", "", 0, 0},
      {"Bad/Latitude", "", 0, 0},                    {"Bad/Code", "", 0, 0},
      {"Bad/NoLongitude", "", 0, 0},                 {"most of Germany", "", 0, 0},
  };
  for (const Case& c : cases) {
    const auto place = dev::placeOfTimeZone(table, c.zone);
    if (!*c.country) {
      EXPECT_FALSE(place.has_value()) << c.zone;
      continue;
    }
    ASSERT_TRUE(place.has_value()) << c.zone;
    EXPECT_EQ(place->country, c.country) << c.zone;
    // The tolerance still notices lost seconds: the 51 seconds in New York's latitude are worth
    // 0.0142 degrees.
    EXPECT_NEAR(place->latitude, c.lat, 1e-3) << c.zone;
    EXPECT_NEAR(place->longitude, c.lon, 1e-3) << c.zone;
  }
}

TEST_F(DesktopFixture, NothingIsWrittenThroughALinkInTheDataFolder) {
  routes(kRoutes);
  s->interfaceUsable = [](const std::string&) { return true; };
  const fs::path victim = fs::path(dir) / "victim";
  std::ofstream(victim) << "keep me";
  // The temporary file of a screenshot, the analytics file and the screenshots folder itself.
  const uint8_t px[4] = {1, 2, 3, 255};
  const fs::path shot = fs::path(dir) / "shot.png";
  // The link sits exactly where the writer puts its temporary file. The write must still succeed
  // without its bytes ending up in the victim.
  fs::create_symlink(victim, shot.string() + ".tmp");
  EXPECT_TRUE(dev::writePng(shot.string(), 1, 1, px));
  fs::create_symlink(victim, fs::path(dir) / "analytics.jsonl");
  s->analyticsEvent("Level", {});
  // This link leads to a real, writable folder and is refused all the same, before the capture
  // hook is asked.
  fs::create_symlink(dir, fs::path(dir) / "screenshots");
  std::vector<std::string> asked;
  s->capture = [&](const std::string& p, int) { asked.push_back(p); };
  EXPECT_EQ(s->captureScreenshot("x.png", 1), "");
  EXPECT_TRUE(asked.empty());
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "keep me");
  // The two lines come from the analytics file and the screenshots folder. The screenshot's
  // temporary file was no refusal, since writePng succeeded.
  EXPECT_EQ(lines.size(), 2u) << "each refusal is reported";
}

TEST_F(DesktopFixture, AnalyticsKeepTwoBoundedGenerations) {
  routes(kRoutes);
  s->interfaceUsable = [](const std::string&) { return true; };
  const std::string pad(200, 'x');
  // Each line is longer than its 200-byte name, so this many events write more than three times
  // the limit. Two generations cannot hold that, so the oldest events have to go.
  const int events = static_cast<int>(3 * dev::kAnalyticsFileBytes / pad.size());
  for (int i = 0; i < events; ++i) s->analyticsEvent(pad, {{"n", i}});
  const fs::path now = fs::path(dir) / "analytics.jsonl", before = now.string() + ".1";
  // The allowance of 300 bytes is room for one whole line going past the limit.
  EXPECT_LE(fs::file_size(now), dev::kAnalyticsFileBytes + 300);
  EXPECT_LE(fs::file_size(before), dev::kAnalyticsFileBytes + 300);
  std::ifstream in(now);
  std::string last;
  for (std::string l; std::getline(in, l);) last = l;
  EXPECT_EQ(nlohmann::json::parse(last)["table"]["n"], events - 1) << "the newest event is kept";
  // Counting the folder's entries shows that no third generation is left behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 3) << "route, and two generations";
}
