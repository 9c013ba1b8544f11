// The consent and analytics manager: consent step, location query, start-up,
// publisher links, the rewarded-video notification.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "app/session.h"
#include "device/headless.h"
#include "game/services/AdsManager.h"
#include "platform/engine.h"
#include "temp_folder.h"

using game::AdsManager;
using Account = AdsManager::launchingAccountName;

namespace {

// Most tests here call make() to get a manager and then drive it through fields of services, which
// the engine is built on. services is declared first, so it outlives the engine, and its recorded
// events survive a change of engine within one test.
struct AdsFixture : ::testing::Test {
  dev::HeadlessServices services;
  std::unique_ptr<eng::Engine> engine;
  std::vector<std::string> debug, errors;

  void SetUp() override {
    engine = std::make_unique<eng::Engine>(services);
    engine->settings.openInMemory();
    engine->log.quiet = true;
    // Whatever is not a Debug line lands in errors, so a test expecting errors to be empty also
    // fails on kinds milder than an error. The tests rely on this listener receiving lines even
    // though quiet is set.
    engine->log.addListener([this](eng::LogKind k, std::string_view l) {
      (k == eng::LogKind::Debug ? debug : errors).emplace_back(l);
    });
  }
  void TearDown() override { engine.reset(); }

  // A manager whose authored fields are set before it is created, as a scene would.
  AdsManager& make(const std::function<void(AdsManager&)>& author = {}, const char* name = "AdsManager") {
    eng::GameObject& o = engine->createObject(name);
    // The object stays inactive while the component is added, so the author callback can fill in
    // fields before the manager wakes.
    o.setActive(false);
    auto* m = o.addComponent<AdsManager>();
    m->packageName = "com.example.excavator";
    if (author) author(*m);
    // Activation runs the manager's wake-up code inside this call. Tests set the network, location
    // and stored settings before make(), because a location start is already counted when it
    // returns.
    o.setActive(true);
    return *m;
  }
  // At the default step, 60 frames make one second of game time while the time scale is 1, so
  // frames(19 * 60 + 30) is 19.5 seconds.
  void frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine->frame(dt);
  }
  std::vector<std::string> eventNames() const {
    std::vector<std::string> out;
    for (auto& e : services.events) out.push_back(e.name);
    return out;
  }
  bool logged(const std::vector<std::string>& lines, std::string_view l) const {
    return std::find(lines.begin(), lines.end(), l) != lines.end();
  }
  void online(bool on) { services.reachable = on ? dev::Reachability::ViaLocalArea : dev::Reachability::NotReachable; }
};

// Each entry ends in its own index, so a returned link shows which slot was read: links("more")[2]
// is "more2".
std::vector<std::string> links(const char* kind) {
  std::vector<std::string> v;
  for (int i = 0; i < 8; ++i) v.push_back(std::string(kind) + std::to_string(i));
  return v;
}

}  // namespace

TEST_F(AdsFixture, RegionListHoldsEightyEightNamesAndCodesInOrder) {
  AdsManager& m = make();
  // The size is asserted first because the checks below index as far as 82. With 88 names the last
  // index is 87, so "UK" and "United Kingdom" are separate entries, as are the two names for
  // Cyprus.
  ASSERT_EQ(m.EUlist.size(), 88u);
  EXPECT_EQ(m.EUlist.front(), "Austria");
  EXPECT_EQ(m.EUlist[12], "Republic of Cyprus");
  EXPECT_EQ(m.EUlist[15], "Cyprus");
  EXPECT_EQ(m.EUlist[82], "UK");
  EXPECT_EQ(m.EUlist.back(), "United Kingdom");
}

struct ConsentCase {
  const char* country;
  bool online;
  std::vector<std::string> events;
  // Means that the key exists at all. Inside the region, or with no country, the key is left
  // absent rather than set to 0, which is why the test asks has() before get().
  bool consentStored;
};

TEST_F(AdsFixture, ConsentStepRecordsRegionAndStoresFlagOutsideIt) {
  const std::vector<ConsentCase> cases = {
      {"DE", true, {"EU-Country: DE"}, false},
      {"Slovenia", true, {"EU-Country: Slovenia"}, false},
      {"SVN", true, {"EU-Country: SVN"}, false},
      {"SI", true, {"EU-Country: SI"}, false},
      {"Great Britan", true, {"EU-Country: Great Britan"}, false},
      {"England", true, {"EU-Country: England"}, false},
      {"de", true, {"Non EU-Country: de"}, true},              // exact, case-sensitive
      {"Great Britain", true, {"Non EU-Country: Great Britain"}, true},
      {"Cyprus ", true, {"Non EU-Country: Cyprus "}, true},    // whole entries only
      {"US", true, {"Non EU-Country: US"}, true},
      {"", true, {"Country: Unable to fetch Country"}, false},
      {"US", false, {}, true},  // offline: nothing recorded, the flag still stored
      {"DE", false, {}, false},
      {"", false, {}, false},
  };
  AdsManager& m = make();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("country \"") + c.country + "\" " + (c.online ? "online" : "offline"));
    // Each row needs an empty event list and an empty store. Without the reset, the flag stored by
    // the offline "US" row would still be there when the offline "DE" row expects none.
    services.events.clear();
    engine->settings.openInMemory();
    online(c.online);
    m.CallTermsAndCondition(c.country);
    EXPECT_EQ(eventNames(), c.events);
    EXPECT_EQ(engine->settings.has("TC_Consent"), c.consentStored);
    if (c.consentStored) {
      EXPECT_EQ(engine->settings.get("TC_Consent"), 1);
    }
  }
}

TEST_F(AdsFixture, ConsentStepArrivesByNameFromTheNativeSide) {
  online(true);
  make();
  // The message names an object, a method and one argument. The object name must match the default
  // name used by make(), and delivery waits for the next frame.
  services.pending.push_back({"AdsManager", "CallTermsAndCondition", "FR"});
  frames(1);
  EXPECT_EQ(eventNames(), std::vector<std::string>{"EU-Country: FR"});
}

// ---- location query -----------------------------------------------------------------

TEST_F(AdsFixture, LocationSwitchedOffEndsSilently) {
  online(true);
  services.locationEnabled = false;
  make();
  // Thirty seconds runs well past the query's twenty-second limit, so a late time-out event would
  // be caught here too.
  frames(30 * 60);
  EXPECT_EQ(services.locationStarts, 0);
  EXPECT_TRUE(services.nativeCalls.empty());
  EXPECT_TRUE(services.events.empty());
  EXPECT_FALSE(engine->settings.has("TC_Consent"));
}

// Switched off while the position is asked for (in the browser, the player refusing the
// question): as when it was off from the start, nothing is looked up or recorded.
TEST_F(AdsFixture, LocationSwitchedOffWhileAskedEndsSilently) {
  online(true);
  services.locationEnabled = true;
  services.location = dev::LocationStatus::Initializing;
  make();
  // Two seconds leave the query in the middle of its waits, so the switch-off below is met by a
  // query already running, not by the check at its start.
  frames(2 * 60);
  services.locationEnabled = false;
  // Stopped together with a disabled service ends quietly. A Failed status instead records an
  // event with an empty country, as LocationFailureSendsEmptyCountry shows.
  services.location = dev::LocationStatus::Stopped;
  frames(2 * 60);
  EXPECT_TRUE(logged(debug, "Location switched off"));
  EXPECT_TRUE(services.nativeCalls.empty());
  EXPECT_TRUE(services.events.empty());
  EXPECT_FALSE(engine->settings.has("TC_Consent"));
}

TEST_F(AdsFixture, LocationStillInitializingTimesOutAfterTwentyGameSeconds) {
  online(true);
  services.locationEnabled = true;
  services.location = dev::LocationStatus::Initializing;
  make();
  EXPECT_EQ(services.locationStarts, 1);
  // Frozen game time holds the waits back.
  engine->setTimeScale(0);
  // Forty seconds of frames at scale 0 would exceed the limit twice over if the waits counted
  // unscaled time.
  frames(40 * 60);
  EXPECT_FALSE(logged(debug, "Timed out"));
  engine->setTimeScale(1);
  // This brings the game time to 19.5 seconds, just short of the limit. The 60 frames further down
  // take it to 20.5, past the end of the last wait.
  frames(19 * 60 + 30);
  EXPECT_FALSE(logged(debug, "Timed out"));
  // Running exactly as the last wait ends is still a time-out.
  services.location = dev::LocationStatus::Running;
  frames(60);
  EXPECT_TRUE(logged(debug, "Timed out"));
  // The time-out goes through the consent step with an empty country, which records this event and
  // makes no native lookup.
  EXPECT_EQ(eventNames(), std::vector<std::string>{"Country: Unable to fetch Country"});
  EXPECT_TRUE(services.nativeCalls.empty());
  EXPECT_EQ(services.locationStops, 0);  // the time-out path leaves the service on
}

TEST_F(AdsFixture, LocationFailureSendsEmptyCountry) {
  online(true);
  services.locationEnabled = true;
  services.location = dev::LocationStatus::Initializing;
  make();
  frames(3 * 60);
  services.location = dev::LocationStatus::Failed;
  // One more second gives the waiting query time to wake and see the new status.
  frames(60);
  EXPECT_TRUE(logged(debug, "Unable to determine device location"));
  EXPECT_EQ(eventNames(), std::vector<std::string>{"Country: Unable to fetch Country"});
  EXPECT_EQ(services.locationStops, 0);
  EXPECT_FALSE(engine->settings.has("TC_Consent"));
}

TEST_F(AdsFixture, LocationReadingGoesToTheNativeCountryLookup) {
  online(true);
  services.locationEnabled = true;
  // With the service already Running there is nothing to wait for, so the query finishes inside
  // make() and the native call can be checked before a frame has run.
  services.location = dev::LocationStatus::Running;
  services.reading = {52.5f, 13.25f, 34.0f, 10.0f, 1766012345.5};
  services.countryAnswer = [](const std::vector<std::string>&) { return std::string("DE"); };
  // A name other than the default proves that the manager passes its own object's name as the
  // first argument. The answer is sent back to that name, so a fixed name would lose it.
  make({}, "ConsentObject");
  ASSERT_EQ(services.nativeCalls.size(), 1u);
  const auto& call = services.nativeCalls[0];
  EXPECT_EQ(call.className, "com.example.excavator.PlayerActivity");
  EXPECT_EQ(call.method, "getCountry");
  EXPECT_EQ(call.args, (std::vector<std::string>{"ConsentObject", "52.5", "13.25"}));
  EXPECT_TRUE(logged(debug, "Location: 52.5 13.25 34 10 1766012345.5"));
  EXPECT_EQ(services.locationStops, 1);
  frames(1);  // the answer arrives by name
  EXPECT_EQ(eventNames(), std::vector<std::string>{"EU-Country: DE"});
}

// ---- start-up, flags, quit -----------------------------------------------------------------

TEST_F(AdsFixture, InitAdsOnlineReadsStoredFlagAndBuildsRateLink) {
  online(true);
  engine->settings.set("AdsRemoved", 1);
  AdsManager& m = make([](AdsManager& a) {
    a.rateAppsLink = "authored";
    a.adMobInterstitialAdIdAnd = "ca-app-1";
    a.videoAdIDAnd = "video-1";
  });
  EXPECT_EQ(services.sleepTimeout, dev::kNeverSleep);
  // Start-up work runs in the first frame, unlike the sleep setting checked above, which is in
  // place as soon as make() returns.
  frames(1);
  EXPECT_TRUE(m.Initialized);
  EXPECT_TRUE(m.areAdsRemoved());
  // The authored link is replaced by the store address with packageName appended as the id.
  EXPECT_EQ(m.rateLink(), "https://play.google.com/store/apps/details?id=com.example.excavator");
  EXPECT_EQ(m.adMobInterstitialAdId, "ca-app-1");
  EXPECT_EQ(m.videoAdID, "video-1");
}

TEST_F(AdsFixture, InitAdsOfflineKeepsAuthoredValuesForLife) {
  online(false);
  engine->settings.set("AdsRemoved", 1);
  AdsManager& m = make([](AdsManager& a) {
    a.rateAppsLink = "authored";
    a.testingMode = true;
    a.adMobInterstitialAdIdAnd = "ca-app-1";
  });
  frames(1);
  online(true);  // coming online later changes nothing: start runs once
  frames(1);
  EXPECT_FALSE(m.Initialized);
  // The stored 1 is not picked up, because the flag is read during the online start-up that was
  // skipped here.
  EXPECT_FALSE(m.areAdsRemoved());
  EXPECT_EQ(m.rateLink(), "authored");
  EXPECT_EQ(m.adMobInterstitialAdId, "");  // testing mode keeps the working ids empty
  online(false);
  // removeAds works without a connection and without Initialized being set; the change shows at
  // once in areAdsRemoved.
  m.removeAds();
  EXPECT_TRUE(m.areAdsRemoved());
  EXPECT_EQ(engine->settings.get("AdsRemoved"), 1);
}

TEST_F(AdsFixture, QuitEventOnlyWhileOnline) {
  online(false);
  make();
  frames(1);
  engine->shutdown();
  EXPECT_TRUE(services.events.empty());

  // A second engine is built on the same services object. The old engine must go first, and the
  // events are cleared in between so that nothing from the first half counts in the second.
  TearDown();
  services.events.clear();
  SetUp();
  online(true);
  make();
  frames(1);
  engine->shutdown();
  EXPECT_EQ(eventNames(), std::vector<std::string>{"User left the game"});
}

TEST_F(AdsFixture, AnalyticsWrappers) {
  AdsManager& m = make();
  online(false);
  m.recordAnalyticsLogs("offline");
  // Both overloads, with and without a parameter, drop the event while offline; nothing is queued
  // for later, as the single event counted below shows.
  m.recordAnalyticsLogs("offline", "d", 1);
  EXPECT_TRUE(services.events.empty());
  online(true);
  m.recordAnalyticsLogs("Level", "Level Number", 3);
  ASSERT_EQ(services.events.size(), 1u);
  EXPECT_EQ(services.events[0].name, "Level");
  EXPECT_EQ(services.events[0].table, (dev::AnalyticsTable{{"Level Number", 3}}));
  // Sending by name with one string argument reaches the one-argument overload.
  engine->sendMessage(m.gameObject(), "recordAnalyticsLogs", eng::Arg::of(std::string_view("by name")));
  EXPECT_EQ(services.events.back().name, "by name");
}

TEST_F(AdsFixture, HideGameFreezesOnlyWhileOnline) {
  AdsManager& m = make();
  online(false);
  engine->sendMessage(m.gameObject(), "OnHideGame", eng::Arg::of(0));
  EXPECT_EQ(engine->time.timeScale(), 1.0f);
  online(true);
  // The argument tells whether the game is shown: 0 freezes the time scale and 1 restores it.
  engine->sendMessage(m.gameObject(), "OnHideGame", eng::Arg::of(0));
  EXPECT_EQ(engine->time.timeScale(), 0.0f);
  engine->sendMessage(m.gameObject(), "OnHideGame", eng::Arg::of(1));
  EXPECT_EQ(engine->time.timeScale(), 1.0f);
}

TEST_F(AdsFixture, FirstManagerSurvivesAndDuplicatesGo) {
  AdsManager& first = make();
  EXPECT_EQ(AdsManager::adsManager, &first);
  EXPECT_TRUE(first.gameObject().persistent());
  // A handle is kept instead of a reference, because the duplicate is destroyed during the next
  // frame and the handle can then be tested for a vanished object.
  eng::ObjectRef dup = make({}, "Duplicate").gameObject().ref();
  EXPECT_EQ(services.sleepTimeout, dev::kNeverSleep);
  frames(1);
  EXPECT_FALSE(dup);
  EXPECT_EQ(AdsManager::adsManager, &first);
  engine->destroy(first.gameObject());
  frames(1);
  // The static pointer is cleared along with its manager; otherwise the next manager would take
  // itself for a duplicate of a dead object.
  EXPECT_EQ(AdsManager::adsManager, nullptr);
}

// Only the surviving manager asks where the device is, and a manager that goes while its
// query waits on the position service stops the service.
TEST_F(AdsFixture, OnlyTheSurvivorQueriesAndTheServiceStopsWithItsObject) {
  struct Case {
    const char* name;
    std::function<void(eng::Engine&, eng::GameObject&)> end;
  };
  const Case cases[] = {
      {"destroyed", [](eng::Engine& e, eng::GameObject& o) { e.destroy(o); }},
      {"deactivated", [](eng::Engine&, eng::GameObject& o) { o.setActive(false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both rounds share one engine and one static pointer, so the pointer and the counters are
    // reset to let the new manager become the survivor.
    AdsManager::adsManager = nullptr;
    services.locationStarts = services.locationStops = 0;
    online(true);
    services.locationEnabled = true;
    services.location = dev::LocationStatus::Initializing;
    AdsManager& first = make();
    const eng::ObjectRef firstObject = first.gameObject().ref();
    make({}, "Duplicate");
    frames(1);
    EXPECT_EQ(services.locationStarts, 1) << "the duplicate asked too";
    EXPECT_EQ(services.locationStops, 0);
    c.end(*engine, first.gameObject());
    // One frame is enough for the stop to happen, whichever way the object ended.
    frames(1);
    EXPECT_EQ(services.locationStops, 1);
    // The wait runs past the twenty-second limit to show that the abandoned query neither times
    // out nor records anything later.
    frames(30 * 60);
    EXPECT_TRUE(services.nativeCalls.empty());
    EXPECT_TRUE(services.events.empty());
    // A deactivated object still exists and must be removed before the next round. For the
    // destroyed one the handle gives null and there is nothing to do.
    if (eng::GameObject* o = firstObject.get()) engine->destroyImmediate(*o);
  }
}

// ---- publisher links ----------------------------------------------------------------------

struct LinkCase {
  Account account;
  // Expected indexes into the two link tables, which are ordered differently: Quillmere is entry 0
  // of the first and entry 1 of the second, while Pennaroth is 7 in both.
  int moreApps, privacy;
};

TEST_F(AdsFixture, EachAccountSelectsItsEntryInBothTables) {
  const std::vector<LinkCase> cases = {
      {Account::Tovalin, 2, 3},   {Account::Quillmere, 0, 1}, {Account::Brasken, 1, 2},  {Account::Morrowick, 3, 6},
      {Account::Haldreth, 4, 0},  {Account::Serrapine, 5, 4}, {Account::Ulvestra, 6, 5}, {Account::Pennaroth, 7, 7},
  };
  online(true);
  AdsManager& m = make([](AdsManager& a) {
    a.moreAppsLinks = links("more");
    a.privacyLinks = links("privacy");
    a.privacyLink = "authored privacy";
  });
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.account));
    m.launch_AccountName = c.account;
    // The consent step of the previous round overwrote this field, so it is put back to show that
    // the link changes at the consent step and not when the account is set.
    m.privacyLink = "authored privacy";
    EXPECT_EQ(m.returnPrivacyLink(), "authored privacy");  // before the consent step
    EXPECT_EQ(m.moreAppsLink(), "more" + std::to_string(c.moreApps));
    EXPECT_EQ(m.finalLauchLink, "more" + std::to_string(c.moreApps));
    m.CallTermsAndCondition("DE");
    EXPECT_EQ(m.returnPrivacyLink(), "privacy" + std::to_string(c.privacy));
  }
  EXPECT_TRUE(services.urls.empty());  // selecting a page never opens it
  EXPECT_TRUE(errors.empty());
}

TEST_F(AdsFixture, NoAccountLogsAndKeepsLinks) {
  online(true);
  AdsManager& m = make([](AdsManager& a) {
    a.moreAppsLinks = links("more");
    a.privacyLinks = links("privacy");
    a.privacyLink = "authored privacy";
    a.gPlusLink = "g";
    a.fbLink = "f";
  });
  EXPECT_EQ(m.moreAppsLink(), "");
  EXPECT_EQ(m.moreAppsLink(), "");
  // Two calls give two lines: the message is repeated on each call, not logged once.
  EXPECT_EQ(std::count(errors.begin(), errors.end(), "None Selected on launch account name."), 2);
  m.CallTermsAndCondition("DE");
  // Without an account the consent step leaves the link alone but still records the region.
  EXPECT_EQ(m.returnPrivacyLink(), "authored privacy");
  EXPECT_EQ(eventNames(), std::vector<std::string>{"EU-Country: DE"});
  EXPECT_EQ(m.gPlusPageLink(), "g");
  EXPECT_EQ(m.fbPageLink(), "f");
  // An earlier selection stays when the account is later cleared.
  m.launch_AccountName = Account::Brasken;
  // Called for its side effect: it stores entry 1 as the current selection, which the call after
  // clearing the account returns.
  m.moreAppsLink();
  m.launch_AccountName = Account::None;
  EXPECT_EQ(m.moreAppsLink(), "more1");
}

TEST_F(AdsFixture, AccountOutsideTheEnumerationOpensTheEarlierPage) {
  online(true);
  AdsManager& m = make([](AdsManager& a) {
    a.moreAppsLinks = links("more");
    a.privacyLinks = links("privacy");
    a.privacyLink = "authored privacy";
  });
  for (int bad : {9, -1}) {
    m.launch_AccountName = static_cast<Account>(bad);
    EXPECT_EQ(m.moreAppsLink(), "");
    EXPECT_TRUE(services.urls.empty());  // nothing selected yet, nothing opened
  }
  m.launch_AccountName = Account::Ulvestra;
  m.moreAppsLink();
  m.launch_AccountName = static_cast<Account>(42);
  EXPECT_EQ(m.moreAppsLink(), "more6");
  // The list holds one entry, so the call made with Ulvestra set opened nothing, while the call
  // with the unmatched value opened the page selected before.
  EXPECT_EQ(services.urls, std::vector<std::string>{"more6"});
  m.CallTermsAndCondition("DE");
  EXPECT_EQ(m.returnPrivacyLink(), "authored privacy");
  // Unlike None, a value matching no account logs nothing outside the Debug kind.
  EXPECT_TRUE(errors.empty());
}

TEST_F(AdsFixture, TablesTooShortForTheAccountStopWithoutCrashing) {
  online(true);
  AdsManager& m = make([](AdsManager& a) {
    a.launch_AccountName = Account::Pennaroth;
    a.moreAppsLinks = links("more");
    // Seven entries remain, with indexes 0 to 6, while Pennaroth needs index 7 in both tables.
    a.moreAppsLinks.pop_back();
    a.privacyLinks = links("privacy");
    a.privacyLinks.pop_back();
    a.privacyLink = "authored privacy";
  });
  m.CallTermsAndCondition("US");
  m.CallTermsAndCondition("");
  // The failed privacy lookup ends the consent step before the event and the flag, so neither a
  // known nor an empty country leaves a trace.
  EXPECT_TRUE(services.events.empty());
  EXPECT_FALSE(engine->settings.has("TC_Consent"));
  EXPECT_EQ(m.returnPrivacyLink(), "authored privacy");
  EXPECT_EQ(m.moreAppsLink(), "");
  // One line for each of the two consent calls and one for moreAppsLink.
  EXPECT_EQ(errors.size(), 3u);
  // An account whose entry is inside the short table still works.
  m.launch_AccountName = Account::Haldreth;
  m.CallTermsAndCondition("US");
  EXPECT_EQ(m.returnPrivacyLink(), "privacy0");
  EXPECT_EQ(engine->settings.get("TC_Consent"), 1);
}

TEST_F(AdsFixture, AuthoredPrefabFollowsTheAccountOrder) {
  ASSERT_TRUE(engine->loadSceneFile(std::string(EXC_TEST_DATA) + "/consent_scene.json"));
  AdsManager* m = engine->findObjectOfType<AdsManager>();
  ASSERT_NE(m, nullptr);
  // The sizes are asserted before the loop because Pennaroth reads index 7 of each table.
  ASSERT_EQ(m->moreAppsLinks.size(), 8u);
  ASSERT_EQ(m->privacyLinks.size(), 8u);
  const std::pair<Account, const char*> names[] = {
      {Account::Tovalin, "tovalin"},   {Account::Quillmere, "quillmere"}, {Account::Brasken, "brasken"},
      {Account::Morrowick, "morrowick"}, {Account::Haldreth, "haldreth"}, {Account::Serrapine, "serrapine"},
      {Account::Ulvestra, "ulvestra"}, {Account::Pennaroth, "pennaroth"}};
  for (auto& [account, name] : names) {
    SCOPED_TRACE(name);
    m->launch_AccountName = account;
    // Looking for the account's name inside the link ties the order of the authored data to the
    // indexes in the code; swapping two entries in the scene file would fail here.
    EXPECT_NE(m->moreAppsLink().find(name), std::string::npos);
    m->CallTermsAndCondition("DE");
    EXPECT_NE(m->returnPrivacyLink().find(name), std::string::npos);
  }
}

// ---- rewarded-video notification ------------------------------------------------------------

namespace {
void countCall(void* p) { ++*static_cast<int*>(p); }
}  // namespace

TEST(RewardedEvent, SubscribeUnsubscribeAndRaise) {
  AdsManager::RewardedEvent ev;
  int a = 0, b = 0;
  // Both callbacks share one function and differ only in their target, so unsubscribe has to
  // compare the target as well to remove the right one.
  const AdsManager::onRewardedVideoViewedSuccessfull ca{countCall, &a}, cb{countCall, &b};
  ev.subscribe(ca);
  ev.subscribe(ca);
  ev.subscribe(cb);
  ev.raise();
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  // Removes one of the two equal subscriptions, so the second raise adds 1 to a and takes it from
  // 2 to 3.
  ev.unsubscribe(ca);
  ev.unsubscribe(cb);
  ev.unsubscribe(cb);  // not subscribed any more: nothing happens
  ev.raise();
  EXPECT_EQ(a, 3);
  EXPECT_EQ(b, 1);
  EXPECT_EQ(ev.listenerCount(), 1u);
}

TEST(RewardedEvent, ConcurrentSubscribersLoseNoUpdate) {
  AdsManager::RewardedEvent ev;
  int targets[4] = {};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      const AdsManager::onRewardedVideoViewedSuccessfull cb{countCall, &targets[t]};
      for (int i = 0; i < 300; ++i) ev.subscribe(cb);
      // Each thread removes its own callback after adding it 300 times, so each removal finds a
      // match however the threads interleave. That leaves 200 per thread, 800 in all.
      for (int i = 0; i < 100; ++i) ev.unsubscribe(cb);
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(ev.listenerCount(), 800u);
  // Raised after the joins, so the plain int counters are changed by this thread alone.
  ev.raise();
  for (int t : targets) EXPECT_EQ(t, 200);
}

// ---- a whole headless run with --location ----------------------------------------------------

// The shipped menus, online, in the US, the player going back to the main menu again and
// again after the first query ended: one consent event and one country lookup a session,
// and the position service is off at the end.
TEST(ConsentRun, ReturnsToTheMainMenuRecordTheCountryOnce) {
  // Declared before the session so that the folder is still there while the session shuts down.
  testutil::TempFolder data("consent-returns");
  app::Options o;
  o.headless = true;
  o.location = std::make_pair(40.71, -74.0);
  o.dataDir = data.str();
  app::Session s(o);
  s.engine().log.quiet = true;
  // Must be set before start(), since the consent step records events only while online.
  s.headless()->reachable = dev::Reachability::ViaLocalArea;
  ASSERT_TRUE(s.start());
  auto seconds = [&s](double t) {
    // The count is truncated to whole steps: 0.1 seconds gives 6 steps and 3 seconds gives 180.
    for (int i = 0; i < static_cast<int>(t * 60); ++i) s.step(1.0 / 60);
  };
  seconds(3);
  for (int round = 0; round < 3; ++round) {
    s.engine().loadScene(1);
    seconds(0.1);
    s.engine().loadScene(0);
    seconds(2);
  }
  int consent = 0;
  for (const auto& ev : s.headless()->events)
    if (ev.name.find("Country") != std::string::npos) ++consent;
  EXPECT_EQ(consent, 1);
  EXPECT_EQ(s.headless()->nativeCalls.size(), 1u);
  EXPECT_EQ(s.headless()->locationStarts, s.headless()->locationStops);
}

TEST(ConsentRun, ConfiguredPositionOfflineStoresConsentOutsideTheRegion) {
  struct Case {
    std::pair<double, double> where;
    bool consent;
    const char* country;
  };
  for (const Case& c : {Case{{40.71, -74.0}, true, "US"}, Case{{52.52, 13.40}, false, "DE"}}) {
    SCOPED_TRACE(c.country);
    app::Options o;
    o.headless = true;
    o.location = c.where;
    // Created anew for each case, so the flag stored by the "US" run cannot be read back in the
    // "DE" run.
    const testutil::TempFolder data("consent-run");
    o.dataDir = data.str();
    {
      // The inner block ends the session before the settings are opened again below, so the check
      // reads what was left on disk and not live state.
      app::Session s(o);
      s.engine().log.quiet = true;
      ASSERT_TRUE(s.engine().loadSceneFile(std::string(EXC_TEST_DATA) + "/consent_scene.json"));
      for (int i = 0; i < 3 * 60; ++i) s.step(1.0 / 60);
      ASSERT_EQ(s.headless()->nativeCalls.size(), 1u);
      EXPECT_EQ(s.headless()->nativeCalls[0].args[0], "AdsManager");
      EXPECT_TRUE(s.headless()->events.empty());  // offline: nothing recorded
      EXPECT_EQ(s.engine().settings.has("TC_Consent"), c.consent);
    }
    // And it reached the file on disk.
    dev::HeadlessServices quiet;
    eng::Engine fresh(quiet);
    fresh.log.quiet = true;
    fresh.settings.open(o.dataDir, &fresh.log);
    // The default of 0 stands for a missing key, which is what a country inside the region leaves
    // behind.
    EXPECT_EQ(fresh.settings.get("TC_Consent", 0), c.consent ? 1 : 0);
  }
}
