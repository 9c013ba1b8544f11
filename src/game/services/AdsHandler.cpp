/*
 * Keeps the device awake, counts down the pause between interstitials and slows game time while an
 * ad is up. start() launches a sequence that waits for a connection, then fills the countdown from
 * frequency, and update() runs it down. The network callbacks change either the time scale or
 * videoRewardedReady and leave the countdown alone.
 */
#include "game/services/AdsHandler.h"

namespace game {

void AdsHandler::start() { startSequence(startRoutine()); }

bool AdsHandler::reachable() const {
  return engine().services.reachability() != dev::Reachability::NotReachable;
}

eng::Task AdsHandler::startRoutine() {
  // Set before the wait, so the screen stays on without a connection too.
  engine().services.setSleepTimeout(dev::kNeverSleep);
  co_await eng::WaitUntil{[this] { return reachable(); }};
  // Overwrites whatever canShow held, so the first full pause is counted from the moment a
  // connection is found.
  canShow = frequency;
  InitializeOnceAgain();
}

// Real seconds, so the pacing also runs while a dialog has frozen game time.
// No clamp: the countdown rests at or just below zero until it is set again.
void AdsHandler::update() {
  // With 0.01 left and a frame of 0.016 seconds it ends at -0.006, and the test then stops further
  // subtraction.
  if (canShow > 0) canShow -= engine().time.unscaledDeltaTime();
}

// Nearly stopped but not zero: at this scale one second of game time takes 10,000 real seconds.
void AdsHandler::HandleOnAdOpening(eng::GameObject*, const AdEventArgs&) { engine().setTimeScale(0.0001f); }
// The scale from before the ad is not remembered; closing sets it to 1 whatever it was.
void AdsHandler::HandleOnAdClosed(eng::GameObject*, const AdEventArgs&) { engine().setTimeScale(1); }
void AdsHandler::OnVideoAdsShowStart(std::string_view) { engine().setTimeScale(0.00001f); }
void AdsHandler::OnVideoAdsShowClick(std::string_view) { engine().setTimeScale(0.00001f); }

// Other placements are ignored; only the id authored in Video_RewardedId marks the rewarded video
// as ready.
void AdsHandler::OnVideoAdsAdLoaded(std::string_view placementId) {
  if (placementId == Video_RewardedId) videoRewardedReady = true;
}

// Clears the flag, which then stays false until OnVideoAdsAdLoaded reports the rewarded placement.
void AdsHandler::LoadVideoRewardedAd() { videoRewardedReady = false; }

void AdsHandler::OnInitializationComplete() {
  engine().log.debug("Video ads have finished initialising.");
  videoRewardedReady = false;
}

void AdsHandler::RequestBanner() {
  const int rad = engine().settings.get("RAD", 0);
  (void)rad;
}

void AdsHandler::describe(eng::TypeBuilder<AdsHandler>& b) {
  b.field("frequency", &AdsHandler::frequency)
      .field("canShow", &AdsHandler::canShow)
      .field("Video_RewardedId", &AdsHandler::Video_RewardedId)
      .field("Video_Intersitial", &AdsHandler::Video_Intersitial)
      .field("videoGameId", &AdsHandler::videoGameId)
      .field("rewardedAdId", &AdsHandler::rewardedAdId)
      .field("bannerAdId", &AdsHandler::bannerAdId)
      .field("interstitialAdId", &AdsHandler::interstitialAdId)
      .command("ShowInterstitialAds", &AdsHandler::ShowInterstitialAds)
      .command("InitializeOnceAgain", &AdsHandler::InitializeOnceAgain)
      .command("CreateAndLoadRewardedAd", &AdsHandler::CreateAndLoadRewardedAd)
      .command("HideBannerAds", &AdsHandler::HideBannerAds)
      .command("ShowBanner", &AdsHandler::ShowBanner)
      .command("LoadVideoRewardedAd", &AdsHandler::LoadVideoRewardedAd)
      .command("OnInitializationComplete", &AdsHandler::OnInitializationComplete)
      .command("OnVideoAdsAdLoaded", &AdsHandler::OnVideoAdsAdLoaded)
      .command("OnVideoAdsShowStart", &AdsHandler::OnVideoAdsShowStart)
      .command("OnVideoAdsShowClick", &AdsHandler::OnVideoAdsShowClick)
      .command("RequestInterstitial", &AdsHandler::RequestInterstitial)
      .command("RequestRewarded", &AdsHandler::RequestRewarded)
      .command("RequestBanner", &AdsHandler::RequestBanner);
}
EXC_COMPONENT(AdsHandler)

}  // namespace game
