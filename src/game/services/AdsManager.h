#pragma once
// The process-wide consent and analytics manager: asks the device where it is,
// has the native side name the country, records whether the player is inside
// the consent region (EU and UK) and stores a consent flag for players outside
// it. Also holds the publisher's outbound links and thin analytics wrappers.
// No ad network or social service is linked in: those entry points do nothing.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine.h"
#include "platform/task.h"

namespace game {

class AdsManager : public eng::Component {
 public:
  enum class launchingAccountName : int32_t {
    None = 0,
    Tovalin = 1,
    Quillmere = 2,
    Brasken = 3,
    Morrowick = 4,
    Haldreth = 5,
    Serrapine = 6,
    Ulvestra = 7,
    Pennaroth = 8,
  };

  // A listener: a function and the object it acts on. Two listeners are the same
  // when both match, so one can be unsubscribed the way it was subscribed.
  struct onRewardedVideoViewedSuccessfull {
    void (*fn)(void* target) = nullptr;
    void* target = nullptr;
    bool operator==(const onRewardedVideoViewedSuccessfull&) const = default;
  };

  // The listener list is swapped whole (compare and swap), so listeners may come
  // and go from any thread while a notification is being delivered.
  class RewardedEvent {
   public:
    RewardedEvent();
    void subscribe(onRewardedVideoViewedSuccessfull cb);
    void unsubscribe(onRewardedVideoViewedSuccessfull cb);  // the last matching one
    void raise() const;
    size_t listenerCount() const;
    void clear();

   private:
    using List = std::vector<onRewardedVideoViewedSuccessfull>;
    std::shared_ptr<const List> load() const;
    bool exchange(std::shared_ptr<const List>& expected, std::shared_ptr<const List> next);
#if defined(__cpp_lib_atomic_shared_ptr)
    std::atomic<std::shared_ptr<const List>> list_;
#else
    std::shared_ptr<const List> list_;
#endif
  };

  AdsManager();

  // Authored.
  std::string productName, packageName, currentVersion;
  std::string adMobInterstitialAdIdAnd, videoAdIDAnd, adMobInterstitialAdIdIOS, videoAdIDIOS;
  bool testingMode = false;
  launchingAccountName launch_AccountName = launchingAccountName::None;
  std::vector<std::string> moreAppsLinks, privacyLinks;
  std::string privacyLink, rateAppsLink, gPlusLink, fbLink;
  // The app store in front of "/store/apps/details?id=" + packageName (configuration).
  std::string storeAddress = "https://play.google.com";

  // Runtime.
  std::string adMobInterstitialAdId, videoAdID;
  bool adsRemoved = false;
  bool Initialized = false;
  std::vector<std::string> EUlist;
  std::string finalLauchLink;

  // The surviving manager; empty until the first one is created, and again once it is destroyed.
  static AdsManager* adsManager;
  static RewardedEvent rewardedCompleted;

  void awake() override;
  void start() override;
  void onAppQuit() override;
  void onDisable() override;
  void onDestroy() override;

  // Commands.
  void callTermsAndCondition();
  void CallTermsAndCondition(std::string_view CountryName);
  void removeAds();
  bool areAdsRemoved() const { return adsRemoved; }
  void recordAnalyticsLogs(std::string_view temp);
  void recordAnalyticsLogs(std::string_view logName, std::string_view logDiscription, int number);
  void showAd() {}
  void FaceeBookLogin() {}
  void showVideoRewardedAd() {}
  void showExitMenu() {}
  void showRateUsDialoug() {}
  void recordFBLogs(std::string_view eventName, std::string_view temp) {}

  // Link queries.
  std::string moreAppsLink();
  std::string returnPrivacyLink() const { return privacyLink; }
  std::string rateLink() const { return rateAppsLink; }
  std::string gPlusPageLink() const { return gPlusLink; }
  std::string fbPageLink() const { return fbLink; }

  static void describe(eng::TypeBuilder<AdsManager>& b);

 private:
  eng::Task GetLongLang(std::string GameObjectName);
  void initAds();
  void initAdsIDs();
  void requestAdmobInterstitial() {}
  void OnHideGame(bool isGameShown);
  void onHideGameCommand(int isGameShown) { OnHideGame(isGameShown != 0); }
  void recordOne(std::string_view temp) { recordAnalyticsLogs(temp); }
  bool online() const;
  void stopLocating();
  bool locating_ = false;  // started the position service and waits on it
  // Picks the privacy page of the configured account; false when its table is too short.
  bool selectPrivacyLink();
};

}  // namespace game
