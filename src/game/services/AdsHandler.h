#pragma once
// The one persistent point of contact for advertising. No ad network is built
// in: requests and shows do nothing, and the network callbacks only pace game
// time and track whether a rewarded video is ready.
#include <functional>
#include <string>
#include <string_view>

#include "game/core/Singleton.h"
#include "platform/task.h"

namespace game {

// What the networks pass with their events; nothing in it is used.
struct AdEventArgs {};

class AdsHandler : public SingletonDoNotDestroy<AdsHandler> {
 public:
  float frequency = 3;  // seconds between interstitials
  float canShow = 0;    // seconds left before the next interstitial may be shown
  std::string Video_RewardedId;
  std::string Video_Intersitial;
  std::string videoGameId;
  std::string rewardedAdId;
  std::string bannerAdId;
  std::string interstitialAdId;
  bool videoRewardedReady = false;
  int interstitialRequests = 0;  // asked for since start; with no network, only counted

  void start() override;
  void update() override;

  // Network callbacks.
  void HandleOnAdOpening(eng::GameObject* sender, const AdEventArgs& args);
  void HandleOnAdClosed(eng::GameObject* sender, const AdEventArgs& args);
  void OnVideoAdsShowStart(std::string_view adUnitId);
  void OnVideoAdsShowClick(std::string_view adUnitId);
  void OnVideoAdsAdLoaded(std::string_view placementId);
  void LoadVideoRewardedAd();
  void OnInitializationComplete();

  // Entry points of the absent networks.
  void InitializeOnceAgain() {}
  void CreateAndLoadRewardedAd() {}
  void ShowInterstitialAds() { ++interstitialRequests; }
  void ShowRewardedAds(const std::function<void()>& action) {}
  void HideBannerAds() {}
  void ShowBanner() {}
  void HandleOnAdBannerLoaded(eng::GameObject* sender, const AdEventArgs& args) {}
  void HandleOnAdOpened(eng::GameObject* sender, const AdEventArgs& args) {}
  void HandleOnAdLeavingApplication(eng::GameObject* sender, const AdEventArgs& args) {}
  void HandleRewardedAdLoaded(eng::GameObject* sender, const AdEventArgs& args) {}
  void HandleRewardedAdOpening(eng::GameObject* sender, const AdEventArgs& args) {}
  void HandleRewardedAdClosed(eng::GameObject* sender, const AdEventArgs& args) {}

  static void describe(eng::TypeBuilder<AdsHandler>& b);

 private:
  eng::Task startRoutine();
  bool reachable() const;
  void RequestInterstitial() {}
  void RequestRewarded() {}
  void RequestBanner();
};

}  // namespace game
