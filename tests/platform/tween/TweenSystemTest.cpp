#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenSystem.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

TEST(EaseTest, EveryCurveStartsAtExactlyZeroAndEndsAtExactlyOne) {
  for (const auto& [name, value] : EnumNames(static_cast<Ease*>(nullptr))) {
    SCOPED_TRACE(name);
    const Ease ease = static_cast<Ease>(value);
    EXPECT_EQ(Evaluate(ease, 0.f), 0.f);
    EXPECT_EQ(Evaluate(ease, 1.f), 1.f);
    EXPECT_EQ(Evaluate(ease, -0.5f), 0.f);
    EXPECT_EQ(Evaluate(ease, 1.5f), 1.f);
  }
  EXPECT_EQ(EnumNames(static_cast<Ease*>(nullptr)).size(), 31u);
}

TEST(EaseTest, CurvesHaveTheirStandardShapes) {
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutCubic, 0.5f), 0.875f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::InOutQuad, 0.25f), 0.125f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutSine, 0.5f), std::sin(0.25f * 3.14159265f));
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.f);      // pulls back first
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.f);     // overshoots
  EXPECT_GT(Evaluate(Ease::OutElastic, 0.15f), 1.f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutBounce, 1.f / 2.75f), 1.f);
  EXPECT_LT(Evaluate(Ease::InExpo, 0.01f), 0.002f);
}

class TweenSystemTest : public ::testing::Test {
 protected:
  TweenSystem& tweens() { return runtime.tweens(); }
  Tween FloatTo(float end, float duration, GameObject* owner = nullptr) {
    return tweens().To(owner ? *owner : object, [this] { return value; },
                       [this](float v) {
                         value = v;
                         ++steps;
                       },
                       end, duration);
  }

  Runtime runtime;
  GameObject& object = runtime.CreateGameObject("Owner");
  float value = 0.f;
  int steps = 0;
  int completions = 0;
};

TEST_F(TweenSystemTest, StepsOncePerFrameAlongTheEaseAndCompletesOnceWithTheExactEndValue) {
  value = 0.1f;
  std::vector<float> atCompletion;
  FloatTo(0.7f, 0.5f).SetEase(Ease::Linear).OnComplete([&] {
    ++completions;
    atCompletion.push_back(value);
  });
  runtime.StepFrames(15);
  EXPECT_EQ(steps, 15);
  EXPECT_NEAR(value, 0.4f, 1e-4);
  runtime.StepFrames(14);
  EXPECT_EQ(completions, 0);
  runtime.Step();  // the 30th frame covers 0.5 s
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(atCompletion, std::vector<float>{0.7f});
  EXPECT_EQ(value, 0.7f);
  runtime.StepFrames(10);
  EXPECT_EQ(steps, 30);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenSystemTest, EasedStepsFollowTheCurve) {
  FloatTo(2.f, 1.f).SetEase(Ease::OutCubic);
  runtime.StepFrames(30);
  EXPECT_NEAR(value, 2.f * 0.875f, 1e-4);
}

TEST_F(TweenSystemTest, StartValueIsReadAtTheFirstStepAfterTheDelay) {
  Tween t = FloatTo(1.f, 0.5f).SetEase(Ease::Linear).SetDelay(0.25f);
  value = 0.5f;  // changed after creation: the tween still starts from it
  runtime.StepFrames(14);
  EXPECT_EQ(steps, 0);
  EXPECT_TRUE(t.IsActive());
  value = 0.6f;
  runtime.StepFrames(16);
  EXPECT_EQ(steps, 16);
  EXPECT_NEAR(value, 0.6f + 0.4f * 0.5f, 1e-4);
  runtime.StepFrames(15);
  EXPECT_EQ(value, 1.f);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenSystemTest, GameTimeStopsWithTheTimeScaleUnscaledTimeDoesNot) {
  float scaled = 0.f, unscaled = 0.f;
  tweens().To(object, [&] { return scaled; }, [&](float v) { scaled = v; }, 1.f, 0.5f).SetEase(Ease::Linear);
  tweens()
      .To(object, [&] { return unscaled; }, [&](float v) { unscaled = v; }, 1.f, 0.5f)
      .SetEase(Ease::Linear)
      .SetIgnoreTimeScale(true);
  runtime.time().SetTimeScale(0.f);
  runtime.StepFrames(30);
  EXPECT_EQ(scaled, 0.f);
  EXPECT_EQ(unscaled, 1.f);
  runtime.time().SetTimeScale(2.f);
  runtime.StepFrames(15);
  EXPECT_EQ(scaled, 1.f);
}

TEST_F(TweenSystemTest, KillStopsWhereItIsWithoutCompletionAndIsHarmlessLater) {
  Tween t = FloatTo(1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
  runtime.StepFrames(30);
  const float at = value;
  t.Kill();
  EXPECT_FALSE(t.IsActive());
  runtime.StepFrames(60);
  EXPECT_EQ(value, at);
  EXPECT_EQ(completions, 0);
  t.Kill();

  // A finished tween's handle must not reach a newer tween that took over its place.
  Tween done = FloatTo(0.f, 0.f);
  runtime.Step();
  EXPECT_FALSE(done.IsActive());
  Tween next = FloatTo(5.f, 1.f).OnComplete([&] { ++completions; });
  done.Kill();
  t.Kill();
  EXPECT_TRUE(next.IsActive());
  runtime.StepSeconds(1.f);
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(value, 5.f);
}

TEST_F(TweenSystemTest, ZeroDurationCompletesAtTheNextPassWithTheEndValue) {
  Tween t = FloatTo(3.f, 0.f).OnComplete([&] { ++completions; });
  EXPECT_EQ(value, 0.f);
  runtime.Step();
  EXPECT_EQ(value, 3.f);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(t.IsActive());
}

TEST_F(TweenSystemTest, KillingItselfFromItsCompletionIsHarmlessAndNewTweensWaitForTheNextPass) {
  Tween first;
  Tween second;
  first = FloatTo(1.f, 0.f).OnComplete([&] {
    ++completions;
    first.Kill();
    second = FloatTo(2.f, 0.f);
  });
  runtime.Step();
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(value, 1.f);  // the tween made in the pass has not stepped yet
  EXPECT_TRUE(second.IsActive());
  runtime.Step();
  EXPECT_EQ(value, 2.f);
}

TEST_F(TweenSystemTest, AnOwnerThatIsDestroyedEndsItsTweensQuietly) {
  GameObject& doomed = runtime.CreateGameObject("Doomed");
  Tween t = FloatTo(1.f, 1.f, &doomed).OnComplete([&] { ++completions; });
  runtime.StepFrames(10);
  runtime.Destroy(doomed);
  runtime.Step();  // still present during this frame's tween pass
  const int stepsBefore = steps;
  runtime.StepSeconds(2.f);
  EXPECT_EQ(steps, stepsBefore);
  EXPECT_EQ(completions, 0);
  EXPECT_FALSE(t.IsActive());
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenSystemTest, VectorsAndColoursMoveComponentWise) {
  Vector3 v(0.f);
  Color c(1.f, 0.f, 0.f, 1.f);
  tweens().To(object, [&] { return v; }, [&](const Vector3& x) { v = x; }, Vector3(2.f, -4.f, 6.f), 0.5f)
      .SetEase(Ease::Linear);
  tweens().To(object, [&] { return c; }, [&](const Color& x) { c = x; }, Color(0.f, 1.f, 0.f, 0.5f), 0.5f)
      .SetEase(Ease::Linear);
  runtime.StepFrames(15);
  EXPECT_NEAR(v.x, 1.f, 1e-4);
  EXPECT_NEAR(v.y, -2.f, 1e-4);
  EXPECT_NEAR(c.r, 0.5f, 1e-4);
  EXPECT_NEAR(c.a, 0.75f, 1e-4);
  runtime.StepFrames(15);
  EXPECT_EQ(v, Vector3(2.f, -4.f, 6.f));
  EXPECT_EQ(c, Color(0.f, 1.f, 0.f, 0.5f));
}

TEST_F(TweenSystemTest, TweensStepInCreationOrderSoTheLaterWriteWins) {
  FloatTo(10.f, 0.f);
  FloatTo(20.f, 0.f);
  runtime.Step();
  EXPECT_EQ(value, 20.f);
}

TEST_F(TweenSystemTest, AFailingSetterIsLoggedAndStopsOnlyItsOwnTween) {
  tweens().To(object, [] { return 0.f; }, [](float) { throw std::runtime_error("boom"); }, 1.f, 1.f);
  FloatTo(1.f, 0.1f).OnComplete([&] { ++completions; });
  runtime.StepSeconds(0.2f);
  EXPECT_TRUE(runtime.log().Contains("boom"));
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

// Channels of ended tweens are recycled: each new tween must write only its own target and call
// only its own completion, whether the tween before it completed or was killed.
TEST_F(TweenSystemTest, ATweenStartedAfterOthersEndedMovesOnlyItsOwnTarget) {
  float targets[4] = {0.f, 0.f, 0.f, 0.f};
  std::vector<int> completed;
  auto start = [&](int i) {
    return tweens()
        .To(object, [&targets, i] { return targets[i]; }, [&targets, i](float v) { targets[i] = v; },
            static_cast<float>(10 * (i + 1)), 0.05f)
        .OnComplete([&completed, i] { completed.push_back(i); });
  };
  start(0);
  runtime.StepSeconds(0.1f);
  start(1).Kill();
  runtime.Step();
  start(2);
  runtime.StepSeconds(0.1f);
  start(3);
  runtime.StepSeconds(0.1f);
  EXPECT_EQ(completed, (std::vector<int>{0, 2, 3}));
  EXPECT_EQ(targets[0], 10.f);
  EXPECT_EQ(targets[1], 0.f);
  EXPECT_EQ(targets[2], 30.f);
  EXPECT_EQ(targets[3], 40.f);
  EXPECT_EQ(tweens().ActiveCount(), 0u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
