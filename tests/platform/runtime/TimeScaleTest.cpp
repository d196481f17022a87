// Hostile time scales neither hang the frame nor stop the clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "../object/Scripted.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

using test::Scripted;

// Each case runs one ordinary frame, puts a hostile scale in place and runs one more. That second
// frame must leave the scale within 0 to 100 and the clock finite, and it must not run more fixed
// steps than one maximum-length frame can hold.
TEST(TimeScaleTest, HostileScalesKeepFramesShortAndDestructionWorking) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    float scale;
    bool throughSetter;
  };
  // With throughSetter false the field is assigned directly, so the bad value is still there when
  // Step begins. With true it first passes through SetTimeScale.
  const Case cases[] = {{"infinity written", inf, false}, {"1e12 written", 1e12f, false},
                        {"NaN written", nan, false},      {"minus infinity written", -inf, false},
                        {"infinity set", inf, true},      {"1e12 set", 1e12f, true},
                        {"NaN set", nan, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Runtime runtime;
    Scripted& s = runtime.CreateGameObject("A").AddComponent<Scripted>();
    int fixedSteps = 0;
    s.onFixedUpdate = [&fixedSteps](Scripted&) { ++fixedSteps; };
    runtime.Step();
    if (c.throughSetter) runtime.time().SetTimeScale(c.scale);
    else runtime.time().timeScale = c.scale;
    // Drops the steps counted in the ordinary frame, so the limit below applies to the hostile
    // frame alone.
    fixedSteps = 0;
    runtime.Step();
    const Time& time = runtime.time();
    EXPECT_TRUE(std::isfinite(time.timeScale));
    EXPECT_GE(time.timeScale, 0.f);
    EXPECT_LE(time.timeScale, 100.f);
    EXPECT_TRUE(std::isfinite(time.time));
    // Catch-up is capped after scaling: at most the maximum frame time's worth of fixed steps.
    EXPECT_LE(fixedSteps, static_cast<int>(std::ceil(time.maximumDeltaTime / time.fixedDeltaTime)));
    // The Ref is taken while the object exists. It turning false after the next Step shows that
    // pending destruction still completes.
    const Ref<GameObject> ref(s.gameObject());
    runtime.Destroy(s.gameObject());
    runtime.Step();
    EXPECT_FALSE(ref);
  }
}

TEST(TimeScaleTest, SetterClampsFiniteScalesAndIgnoresNaN) {
  Runtime runtime;
  Time& time = runtime.time();
  // Starting from 2 tells an ignored NaN apart from a reset: 2 stays after NaN, 1e12 is cut to 100
  // and -3 is raised to 0.
  time.SetTimeScale(2.f);
  time.SetTimeScale(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(time.TimeScale(), 2.f);
  time.SetTimeScale(1e12f);
  EXPECT_EQ(time.TimeScale(), 100.f);
  time.SetTimeScale(-3.f);
  EXPECT_EQ(time.TimeScale(), 0.f);
}

TEST(TimeScaleTest, BadFrameDurationsAndDelaysAreRefused) {
  Runtime runtime;
  GameObject& a = runtime.CreateGameObject("A");
  const Ref<GameObject> ref(a);
  runtime.Destroy(a, std::numeric_limits<float>::quiet_NaN());  // read as no delay
  // NaN, negative and infinite durations run back to back, so a single one leaking into either
  // clock would leave it non-finite for the checks below.
  runtime.Step(std::numeric_limits<float>::quiet_NaN());
  runtime.Step(-1.f);
  runtime.Step(std::numeric_limits<float>::infinity());
  EXPECT_TRUE(std::isfinite(runtime.time().time));
  EXPECT_TRUE(std::isfinite(runtime.time().unscaledTime));
  EXPECT_FALSE(ref);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
