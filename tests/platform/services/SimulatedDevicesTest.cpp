// The services that stand in for phone hardware and SDKs: haptics and the social SDK.
#include <gtest/gtest.h>

#include "platform/services/DebugLog.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialSdk.h"

using engine::HapticKind;

TEST(Haptics, RecordsEachRequestWithItsOptionsAndIgnoresNone) {
  engine::Haptics haptics;
  haptics.Play(HapticKind::HeavyImpact);
  haptics.Play(HapticKind::None, true, true, 2);
  haptics.Play(HapticKind::Selection, true, true, 3);
  ASSERT_EQ(haptics.Played().size(), 2u);
  EXPECT_EQ(haptics.Played()[0].kind, HapticKind::HeavyImpact);
  EXPECT_FALSE(haptics.Played()[0].defaultToRegularVibrate);
  EXPECT_EQ(haptics.Played()[0].controllerId, -1);
  EXPECT_EQ(haptics.Played()[1].kind, HapticKind::Selection);
  EXPECT_TRUE(haptics.Played()[1].allowRumble);
  EXPECT_EQ(haptics.Played()[1].controllerId, 3);
  EXPECT_FALSE(haptics.HasVibrator());
}

TEST(SocialSdk, CompletesAtOnceAndThenCountsActivations) {
  engine::DebugLog log;
  engine::SocialSdk sdk(log);
  bool initializedInCallback = false;
  sdk.Initialize([&] {
    initializedInCallback = sdk.IsInitialized();
    sdk.ActivateApp();
  });
  EXPECT_TRUE(initializedInCallback);
  sdk.ActivateApp();
  EXPECT_EQ(sdk.ActivationCount(), 2);
}

TEST(SocialSdk, AFailedInitializationStillCompletesButActivatesNothing) {
  engine::DebugLog log;
  engine::SocialSdk sdk(log);
  sdk.SetFailInitialization(true);
  int completions = 0;
  sdk.Initialize([&] { ++completions; });
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(sdk.IsInitialized());
  sdk.ActivateApp();
  EXPECT_EQ(sdk.ActivationCount(), 0);
  EXPECT_FALSE(log.Lines().empty());
}

TEST(SocialSdk, SetGameShownReachesTheVisibilityCallback) {
  engine::DebugLog log;
  engine::SocialSdk sdk(log);
  sdk.SetGameShown(false);  // no callback yet: nothing to call
  std::vector<bool> shown;
  sdk.Initialize({}, [&](bool isGameShown) { shown.push_back(isGameShown); });
  sdk.SetGameShown(false);
  sdk.SetGameShown(true);
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}
