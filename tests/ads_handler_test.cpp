// Ad pacing: the start sequence, the unscaled countdown and the network callbacks.
#include "level_world.h"

namespace {

using game::AdsHandler;
using leveltest::World;

// A frame is 0.05 s here. The first one loads 3 and already takes one step off; after 59 frames
// about 0.05 is left, and two more cross zero with a frame to spare for rounding. The last checks
// show that the countdown stops there.
TEST(AdsHandler, PacingRunsOnRealTimeOnceTheNetworkIsThere) {
  World w;
  w.services.reachable = dev::Reachability::ViaCarrierData;
  ASSERT_TRUE(w.e->loadSceneNow(0));
  AdsHandler& ads = AdsHandler::Instance();
  w.e->setTimeScale(0);  // a dialog is open: the pacing still runs
  w.frame();
  EXPECT_EQ(w.services.sleepTimeout, dev::kNeverSleep);
  EXPECT_NEAR(ads.canShow, 3.0f - 0.05f, 1e-5f);
  w.frame(58);
  EXPECT_GT(ads.canShow, 0.0f);
  w.frame(2);
  EXPECT_LE(ads.canShow, 0.0f);
  EXPECT_GT(ads.canShow, -0.05f);
  const float rest = ads.canShow;
  w.frame(20);
  EXPECT_EQ(ads.canShow, rest);  // rests until set again
}

TEST(AdsHandler, WithoutNetworkOnlyTheAuthoredCountdownRuns) {
  World w;
  ASSERT_TRUE(w.e->loadSceneNow(0));
  AdsHandler& ads = AdsHandler::Instance();
  ads.canShow = 1;
  // A countdown from 1 needs about 20 frames of 0.05 s, so 40 show that it crosses zero and then
  // stops.
  w.frame(40);
  EXPECT_LE(ads.canShow, 0.0f);
  EXPECT_GT(ads.canShow, -0.05f);
  // The first report of a network reloads the pacing, once.
  w.services.reachable = dev::Reachability::ViaLocalArea;
  w.frame();
  EXPECT_EQ(ads.canShow, 3.0f);  // the sequence resumes after this frame's update
  w.services.reachable = dev::Reachability::NotReachable;
  // Four seconds offline outlast the 3 just loaded, so a second reload would show as a positive
  // value below.
  w.frame(80);
  w.services.reachable = dev::Reachability::ViaLocalArea;
  w.frame();
  EXPECT_LE(ads.canShow, 0.0f);
}

TEST(AdsHandler, CallbacksPaceGameTime) {
  World w;
  ASSERT_TRUE(w.e->loadSceneNow(0));
  AdsHandler& ads = AdsHandler::Instance();
  w.e->setTimeScale(0);
  ads.HandleOnAdOpening(nullptr, {});
  EXPECT_EQ(w.timeScale(), 0.0001f);
  // Closing sets the scale to 1 and does not bring back the 0 that held before the ad opened.
  ads.HandleOnAdClosed(nullptr, {});
  EXPECT_EQ(w.timeScale(), 1.0f);
  ads.OnVideoAdsShowStart("video");
  EXPECT_EQ(w.timeScale(), 0.00001f);
  w.frame(10);
  EXPECT_EQ(w.timeScale(), 0.00001f);  // never restored by the handler itself
  w.e->setTimeScale(1);
  ads.OnVideoAdsShowClick("video");
  EXPECT_EQ(w.timeScale(), 0.00001f);

  // With the clock at 0 and canShow saved, a change made by either show call would be seen.
  w.e->setTimeScale(0);
  const float canShow = ads.canShow;
  ads.ShowInterstitialAds();
  ads.ShowRewardedAds([] { FAIL() << "no network: the reward never runs"; });
  EXPECT_EQ(w.timeScale(), 0.0f);
  EXPECT_EQ(ads.canShow, canShow);
}

TEST(AdsHandler, RewardedVideoReadiness) {
  World w;
  ASSERT_TRUE(w.e->loadSceneFile(leveltest::data("ads_fixture.json")));
  AdsHandler& ads = AdsHandler::Instance();
  // The placement name is matched by case: the capital R leaves the flag alone.
  ads.OnVideoAdsAdLoaded("RewardedVideo");
  EXPECT_FALSE(ads.videoRewardedReady);
  w.e->sendMessage(ads.gameObject(), "OnVideoAdsAdLoaded", eng::Arg::of(std::string_view("rewardedVideo")));
  EXPECT_TRUE(ads.videoRewardedReady);
  // Initialization and a new load request both clear readiness until the next loaded callback.
  ads.OnInitializationComplete();
  EXPECT_FALSE(ads.videoRewardedReady);
  ads.OnVideoAdsAdLoaded("rewardedVideo");
  ads.LoadVideoRewardedAd();
  EXPECT_FALSE(ads.videoRewardedReady);
}

}  // namespace
