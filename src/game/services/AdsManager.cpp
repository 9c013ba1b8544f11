/*
 * Keeps a single advertising manager alive across scene loads and handles its links, analytics
 * events and country check. The first instance to awake claims the static pointer and starts a
 * location query as a sequence; start then fills in the ad ids and the rating link. The query
 * hands its coordinates to native code, while CallTermsAndCondition, also registered as a command,
 * takes a country name and decides what is recorded. Separately, RewardedEvent holds a static
 * listener list that is replaced as a whole and never edited in place, so readers can walk it
 * without a lock.
 */
#include "game/services/AdsManager.h"

#include <algorithm>
#include <charconv>

#include "platform/number_text.h"
#include "platform/registry.h"

namespace game {

namespace {

// Shortest text that reads back as the same number ("47.5", "0.1", "1766012345.25").
template <class F>
void appendNumber(std::string& out, F v) {
  char buf[48];
  // shortestText returns the end of what it wrote, so the append takes exactly that range and
  // needs no terminator.
  out.append(buf, eng::shortestText(buf, buf + sizeof buf, v));
}

// Where each account's page sits in the two authored tables (-1: no account).
constexpr int kMoreAppsIndex[9] = {-1, 2, 0, 1, 3, 4, 5, 6, 7};
// Both tables are indexed by the account's number: account 4 reads privacyLinks entry 6 but
// moreAppsLinks entry 3. Slot 0 is never used as an index, because both callers handle account 0
// first.
constexpr int kPrivacyIndex[9] = {-1, 3, 1, 2, 6, 0, 4, 5, 7};

int accountValue(AdsManager::launchingAccountName a) { return static_cast<int>(a); }

// The constructor registers the names during static initialisation. The numbers must agree with
// the enum, whose values also index the two tables above.
const struct EnumNames {
  EnumNames() {
    eng::registerEnumNames(typeid(AdsManager::launchingAccountName),
                           {{"None", 0}, {"Tovalin", 1}, {"Quillmere", 2}, {"Brasken", 3}, {"Morrowick", 4},
                            {"Haldreth", 5}, {"Serrapine", 6}, {"Ulvestra", 7}, {"Pennaroth", 8}});
  }
} kEnumNames;

}  // namespace

AdsManager* AdsManager::adsManager = nullptr;
// Static, so subscriptions outlast any one manager; onDestroy does not clear them.
AdsManager::RewardedEvent AdsManager::rewardedCompleted;

// ---- the rewarded-video notification ---------------------------------------------------

AdsManager::RewardedEvent::RewardedEvent() : list_(std::make_shared<const List>()) {}

#if defined(__cpp_lib_atomic_shared_ptr)
std::shared_ptr<const AdsManager::RewardedEvent::List> AdsManager::RewardedEvent::load() const { return list_.load(); }
bool AdsManager::RewardedEvent::exchange(std::shared_ptr<const List>& expected, std::shared_ptr<const List> next) {
  // On failure `expected` is overwritten with the current list. The weak form may also fail with
  // nothing changed, so callers have to loop.
  return list_.compare_exchange_weak(expected, std::move(next));
}
#else
// Standard libraries without atomic<shared_ptr> still have the free functions.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
std::shared_ptr<const AdsManager::RewardedEvent::List> AdsManager::RewardedEvent::load() const {
  return std::atomic_load(&list_);
}
bool AdsManager::RewardedEvent::exchange(std::shared_ptr<const List>& expected, std::shared_ptr<const List> next) {
  return std::atomic_compare_exchange_weak(&list_, &expected, std::move(next));
}
#pragma GCC diagnostic pop
#endif

void AdsManager::RewardedEvent::subscribe(onRewardedVideoViewedSuccessfull cb) {
  // raise calls fn without a check, so a null one must never enter the list.
  if (!cb.fn) return;
  auto cur = load();
  for (;;) {
    // Copied afresh on each attempt, since a failed exchange means another list may be current.
    // The same callback added twice is stored, and later called, twice.
    auto next = std::make_shared<List>(*cur);
    next->push_back(cb);
    if (exchange(cur, std::move(next))) return;  // `cur` now holds the newer list: retry on it
  }
}

void AdsManager::RewardedEvent::unsubscribe(onRewardedVideoViewedSuccessfull cb) {
  auto cur = load();
  for (;;) {
    // Searches from the back, so of several equal entries the latest goes, and one call removes
    // one entry.
    auto it = std::find(cur->rbegin(), cur->rend(), cb);
    if (it == cur->rend()) return;
    auto next = std::make_shared<List>(*cur);
    // Turns the reverse position into a forward index: in a list A, B, A the match for A is 3
    // steps from rend, and 3 - 1 gives index 2.
    next->erase(next->begin() + (std::distance(it, cur->rend()) - 1));
    if (exchange(cur, std::move(next))) return;
  }
}

// Listeners run on the calling thread in the order they subscribed. One removed after the snapshot
// was taken is still called in this round, so its target must stay valid until the round ends.
void AdsManager::RewardedEvent::raise() const {
  const auto snapshot = load();  // listeners that change meanwhile take effect next time
  for (auto& cb : *snapshot) cb.fn(cb.target);
}

size_t AdsManager::RewardedEvent::listenerCount() const { return load()->size(); }

void AdsManager::RewardedEvent::clear() {
  auto cur = load();
  // A raise in progress keeps its own snapshot alive through the shared pointer, so clearing does
  // not pull the list from under it.
  while (!exchange(cur, std::make_shared<const List>())) {
  }
}

// ---- the manager ------------------------------------------------------------------------

AdsManager::AdsManager()
    : EUlist{"Austria",   "AUT", "AT", "Belgium",     "BEL", "BE", "Bulgaria",   "BGR", "BG",
             "Croatia",   "HRV", "HR", "Republic of Cyprus", "CYP", "CY", "Cyprus",
             "Czech Republic", "CZE", "CZ", "Denmark", "DNK", "DK", "Estonia", "EST", "EE",
             "Finland",   "FIN", "FI", "France",      "FRA", "FR", "Germany",    "DEU", "DE",
             "Greece",    "GRC", "GR", "Hungary",     "HUN", "HU", "Ireland",    "IRL", "IE",
             "Italy",     "ITA", "IT", "Latvia",      "LVA", "LV", "Lithuania",  "LTU", "LT",
             "Luxembourg", "LUX", "LU", "Malta",      "MLT", "MT", "Netherlands", "NLD", "NL",
             "Poland",    "POL", "PL", "Portugal",    "PRT", "PT", "Romania",    "ROU", "RO",
             "Slovakia",  "SVK", "SK", "Slovenia",    "SVN", "SI", "Spain",      "ESP", "ES",
             "Sweden",    "SWE", "SE", "UK", "GBR", "GB", "Great Britan", "England", "United Kingdom"} {}

bool AdsManager::online() const { return engine().services.reachability() != dev::Reachability::NotReachable; }

void AdsManager::awake() {
  engine().services.setSleepTimeout(dev::kNeverSleep);
  if (adsManager) {
    // A duplicate (the menu scene loaded again) goes at the end of the frame. It asks for
    // no position: its query would die with it and leave the service on, and the next
    // duplicate would find it running and record the country a second time.
    engine().destroy(gameObject());
    return;
  }
  // Claimed before the query starts, so a later copy's awake takes the branch above.
  adsManager = this;
  engine().markPersistent(gameObject());
  callTermsAndCondition();
}

// The query's sequence ends with the object; the position service must not outlive it.
void AdsManager::stopLocating() {
  // onDisable and onDestroy both come here; the flag makes the second call do nothing and leaves
  // the service alone when no query is waiting.
  if (!locating_) return;
  locating_ = false;
  engine().services.locationStop();
}

void AdsManager::onDisable() { stopLocating(); }

void AdsManager::onDestroy() {
  stopLocating();
  // A duplicate is destroyed too, and without this test it would clear the pointer to the
  // surviving manager.
  if (adsManager == this) adsManager = nullptr;
}

void AdsManager::start() {
  initAdsIDs();
  initAds();
}

void AdsManager::initAdsIDs() {
  // In testing mode the ids already in the two fields stay in use.
  if (testingMode) return;
  adMobInterstitialAdId = adMobInterstitialAdIdAnd;
  videoAdID = videoAdIDAnd;
}

void AdsManager::initAds() {
  // Without a connection, Initialized, adsRemoved and rateAppsLink keep the values they had.
  if (!online()) return;
  Initialized = true;
  if (engine().settings.get("AdsRemoved", 0) == 1) adsRemoved = true;
  // Built from the store address and package name, so it replaces an authored rateAppsLink.
  rateAppsLink = storeAddress + "/store/apps/details?id=" + packageName;
}

void AdsManager::onAppQuit() {
  if (online()) engine().services.analyticsEvent("User left the game", {});
}

void AdsManager::callTermsAndCondition() { startSequence(GetLongLang(gameObject().name())); }

// The name is taken by value because the sequence suspends: the coroutine keeps its own copy,
// where a reference could dangle after the first wait.
eng::Task AdsManager::GetLongLang(std::string GameObjectName) {
  dev::Services& s = engine().services;
  if (!s.locationEnabledByUser()) co_return;
  s.locationStart(10, 10);
  // Held through the waits, so that the service can be stopped if the object goes while this
  // sequence is suspended.
  locating_ = true;
  int maxWait = 20;
  // Checks once per one-second wait, at most 20 times, and leaves early as soon as the status is
  // no longer Initializing.
  while (s.locationStatus() == dev::LocationStatus::Initializing && maxWait > 0) {
    co_await eng::waitSeconds(1);
    --maxWait;
  }
  locating_ = false;  // from here on the query ends as it always has
  if (!s.locationEnabledByUser()) {
    // Switched off while it was asked (in the browser: the player refused): as when it was
    // off from the start, nothing is recorded.
    engine().log.debug("Location switched off");
    s.locationStop();
    co_return;
  }
  // Zero waits left is treated as the timeout, whatever the status says by then.
  if (maxWait < 1) {
    engine().log.debug("Timed out");
    // An empty name stands for an unknown country: it is reported as such and no consent is
    // stored.
    CallTermsAndCondition("");
    co_return;
  }
  if (s.locationStatus() == dev::LocationStatus::Failed) {
    engine().log.debug("Unable to determine device location");
    CallTermsAndCondition("");
    co_return;
  }
  const dev::LocationReading r = s.lastLocation();
  std::string line = "Location: ";
  appendNumber(line, r.latitude);
  line += ' ';
  appendNumber(line, r.longitude);
  line += ' ';
  appendNumber(line, r.altitude);
  line += ' ';
  appendNumber(line, r.horizontalAccuracy);
  line += ' ';
  appendNumber(line, r.timestamp);
  engine().log.debug(line);
  std::string lat, lon;
  appendNumber(lat, r.latitude);
  appendNumber(lon, r.longitude);
  // Coordinates travel as text, next to this object's name. They are already copied out of the
  // service, so it can be stopped right after the call.
  s.nativeCall(packageName + ".PlayerActivity", "getCountry", {GameObjectName, lat, lon});
  s.locationStop();
}

// Returns false only when the authored table is too short. Having no account is not an error:
// privacyLink keeps its value and the caller carries on.
bool AdsManager::selectPrivacyLink() {
  const int v = accountValue(launch_AccountName);
  if (v < 1 || v > 8) return true;  // no account, or not one of ours: the link stays
  const int idx = kPrivacyIndex[v];
  // Account 4 needs entry 6, so a table of six links fails here and one of seven passes.
  if (idx >= static_cast<int>(privacyLinks.size())) {
    engine().log.error("AdsManager: privacyLinks has " + std::to_string(privacyLinks.size()) +
                       " entries, the configured account needs entry " + std::to_string(idx) +
                       "; the consent step is skipped.");
    return false;
  }
  privacyLink = privacyLinks[idx];
  return true;
}

// Ends in one of three ways: unknown country, EU country or other country. Only the last stores
// TC_Consent, and it does so even offline; the connection decides only whether an analytics event
// is sent.
void AdsManager::CallTermsAndCondition(std::string_view CountryName) {
  // A table too short for the account is an authoring error: record and store nothing.
  if (!selectPrivacyLink()) return;
  const bool net = online();
  if (CountryName.empty()) {
    if (net) engine().services.analyticsEvent("Country: Unable to fetch Country", {});
    return;
  }
  // The match is exact and case-sensitive; the list carries full names and codes, so "France",
  // "FRA" and "FR" all match.
  if (std::find(EUlist.begin(), EUlist.end(), CountryName) != EUlist.end()) {
    if (net) engine().services.analyticsEvent("EU-Country: " + std::string(CountryName), {});
    return;
  }
  if (net) engine().services.analyticsEvent("Non EU-Country: " + std::string(CountryName), {});
  engine().settings.set("TC_Consent", 1);
}

void AdsManager::removeAds() {
  // The setting carries the choice to later runs, where initAds looks for exactly 1; the flag
  // covers the current run.
  engine().settings.set("AdsRemoved", 1);
  adsRemoved = true;
}

void AdsManager::recordAnalyticsLogs(std::string_view temp) {
  if (online()) engine().services.analyticsEvent(temp, {});
}

void AdsManager::recordAnalyticsLogs(std::string_view logName, std::string_view logDiscription, int number) {
  if (online()) engine().services.analyticsEvent(logName, {{std::string(logDiscription), number}});
}

void AdsManager::OnHideGame(bool isGameShown) {
  // Showing the game sets the scale to 1 rather than to what it was before hiding. Offline, the
  // time scale is left alone.
  if (online()) engine().setTimeScale(isGameShown ? 1.0f : 0.0f);
}

// When no account is selected or the table is too short, the error is logged and the caller gets
// whatever finalLauchLink already held.
std::string AdsManager::moreAppsLink() {
  const int v = accountValue(launch_AccountName);
  if (v == 0) {
    engine().log.error("None Selected on launch account name.");
  } else if (v >= 1 && v <= 8) {
    const int idx = kMoreAppsIndex[v];
    // Account 1 maps to entry 2, so the table needs at least three links for it.
    if (idx < static_cast<int>(moreAppsLinks.size()))
      finalLauchLink = moreAppsLinks[idx];
    else
      engine().log.error("AdsManager: moreAppsLinks has " + std::to_string(moreAppsLinks.size()) +
                         " entries, the configured account needs entry " + std::to_string(idx) + ".");
  } else if (!finalLauchLink.empty()) {
    engine().services.openUrl(finalLauchLink);
  }
  return finalLauchLink;
}

void AdsManager::describe(eng::TypeBuilder<AdsManager>& b) {
  // Two commands differ only in the case of their first letter: callTermsAndCondition starts the
  // location query, CallTermsAndCondition takes a country name. recordAnalyticsLogs is overloaded,
  // so its command is bound to recordOne instead.
  b.field("productName", &AdsManager::productName)
      .field("packageName", &AdsManager::packageName)
      .field("currentVersion", &AdsManager::currentVersion)
      .field("adMobInterstitialAdIdAnd", &AdsManager::adMobInterstitialAdIdAnd)
      .field("videoAdIDAnd", &AdsManager::videoAdIDAnd)
      .field("adMobInterstitialAdIdIOS", &AdsManager::adMobInterstitialAdIdIOS)
      .field("videoAdIDIOS", &AdsManager::videoAdIDIOS)
      .field("testingMode", &AdsManager::testingMode)
      .field("launch_AccountName", &AdsManager::launch_AccountName)
      .field("moreAppsLinks", &AdsManager::moreAppsLinks)
      .field("privacyLinks", &AdsManager::privacyLinks)
      .field("privacyLink", &AdsManager::privacyLink)
      .field("rateAppsLink", &AdsManager::rateAppsLink)
      .field("gPlusLink", &AdsManager::gPlusLink)
      .field("fbLink", &AdsManager::fbLink)
      .field("storeAddress", &AdsManager::storeAddress)
      .command("callTermsAndCondition", &AdsManager::callTermsAndCondition)
      .command("CallTermsAndCondition", &AdsManager::CallTermsAndCondition)
      .command("removeAds", &AdsManager::removeAds)
      .command("recordAnalyticsLogs", &AdsManager::recordOne)
      .command("showAd", &AdsManager::showAd)
      .command("FaceeBookLogin", &AdsManager::FaceeBookLogin)
      .command("showVideoRewardedAd", &AdsManager::showVideoRewardedAd)
      .command("showExitMenu", &AdsManager::showExitMenu)
      .command("showRateUsDialoug", &AdsManager::showRateUsDialoug)
      .command("OnHideGame", &AdsManager::onHideGameCommand);
}

EXC_COMPONENT(AdsManager)

}  // namespace game
