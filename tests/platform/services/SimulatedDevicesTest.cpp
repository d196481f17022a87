// The services that stand in for phone hardware and SDKs: haptics and the social SDK.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/services/DebugLog.h"
#include "platform/services/Haptics.h"
#include "platform/services/SocialSdk.h"

using engine::HapticKind;

// Three requests leave two records: None is dropped even when its options are set, so the
// Selection request comes second.
TEST(Haptics, RecordsEachRequestWithItsOptionsAndIgnoresNone) {
  engine::Haptics haptics;
  haptics.Play(HapticKind::HeavyImpact);
  haptics.Play(HapticKind::None, true, true, 2);
  haptics.Play(HapticKind::Selection, true, true, 3);
  ASSERT_EQ(haptics.Played().size(), 2u);
  EXPECT_EQ(haptics.Played()[0].kind, HapticKind::HeavyImpact);
  EXPECT_FALSE(haptics.Played()[0].defaultToRegularVibrate);
  // The first call passed no options, so this and the line above pin the defaults, with -1 as the
  // controller.
  EXPECT_EQ(haptics.Played()[0].controllerId, -1);
  EXPECT_EQ(haptics.Played()[1].kind, HapticKind::Selection);
  EXPECT_TRUE(haptics.Played()[1].allowRumble);
  EXPECT_EQ(haptics.Played()[1].controllerId, 3);
  // Requests are recorded although there is no vibrator.
  EXPECT_FALSE(haptics.HasVibrator());
}

TEST(SocialSdk, CompletesAtOnceAndThenCountsActivations) {
  engine::DebugLog log;
  engine::SocialSdk sdk(log);
  bool initializedInCallback = false;
  // The callback changes a local variable that is checked right after the call returns, so a
  // deferred completion would fail. It also requires the initialized state to be set before the
  // callback runs.
  sdk.Initialize([&] {
    initializedInCallback = sdk.IsInitialized();
    sdk.ActivateApp();
  });
  EXPECT_TRUE(initializedInCallback);
  sdk.ActivateApp();
  // One activation came from inside the callback and one from after it.
  EXPECT_EQ(sdk.ActivationCount(), 2);
}

// Completion means that the attempt has ended, not that it succeeded, so callers have to ask
// IsInitialized.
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
  // The completion callback may be empty. The earlier SetGameShown call is not replayed on
  // registration, so two values are expected rather than three.
  sdk.Initialize({}, [&](bool isGameShown) { shown.push_back(isGameShown); });
  sdk.SetGameShown(false);
  sdk.SetGameShown(true);
  EXPECT_EQ(shown, (std::vector<bool>{false, true}));
}

namespace {
namespace GRENADIER_UNITY_ID {
// A minimal context for loading values that refer to nothing else: an object lookup gives null and
// a layer lookup gives -1.
class NoReferences : public engine::LoadContext {
 public:
  using LoadContext::LoadContext;
  engine::Object* Resolve(const std::string&, const engine::TypeInfo&) override { return nullptr; }
  int LayerFromName(const std::string&) const override { return -1; }
};

// Each name is checked in both directions, loading and saving, and none of the valid names may add
// an error.
TEST(Haptics, ContentNamesEveryKind) {
  const std::pair<const char*, HapticKind> names[] = {
      {"Selection", HapticKind::Selection},       {"Success", HapticKind::Success},
      {"Warning", HapticKind::Warning},           {"Failure", HapticKind::Failure},
      {"LightImpact", HapticKind::LightImpact},   {"MediumImpact", HapticKind::MediumImpact},
      {"HeavyImpact", HapticKind::HeavyImpact},   {"RigidImpact", HapticKind::RigidImpact},
      {"SoftImpact", HapticKind::SoftImpact},     {"None", HapticKind::None}};
  std::vector<engine::ContentError> errors;
  NoReferences ctx("haptics.json", errors);
  for (const auto& [name, kind] : names) {
    SCOPED_TRACE(name);
    // Starts from a kind other than the expected one, so a load that leaves the value untouched
    // fails, including for None.
    HapticKind read = kind == HapticKind::None ? HapticKind::Selection : HapticKind::None;
    engine::Codec<HapticKind>::Load(engine::Json(name), read, ctx);
    EXPECT_EQ(read, kind);
    EXPECT_EQ(engine::Codec<HapticKind>::Save(kind), engine::Json(name));
  }
  EXPECT_TRUE(errors.empty());
  HapticKind read = HapticKind::None;
  engine::Codec<HapticKind>::Load(engine::Json("Rumble"), read, ctx);
  ASSERT_EQ(errors.size(), 1u);
  // The single error for the unknown name must mention a valid one, which tells a content author
  // what can be written there.
  EXPECT_NE(errors[0].message.find("HeavyImpact"), std::string::npos);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
