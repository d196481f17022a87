/*
 * Runs the alpha, rotation, scale and intensity curve effects inside a real Runtime and checks
 * what they leave on the component they drive. A test builds one object, gives the effect its
 * curve and options before the first step, then advances time and reads the target back. Flat
 * curves are used where the value matters but the time does not; sloped ones where the timing is
 * under test. Alpha over time is sampled by a probe component on the same object, since the
 * looping and holding rules show frame by frame.
 */
#include <gtest/gtest.h>

#include <vector>

#include "fx/FXAlphaCurve.h"
#include "fx/FXIntensityCurve.h"
#include "fx/FXRotationCurve.h"
#include "fx/FXScaleCurve.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/render/Light.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"

namespace game {

// Updates before the effect on the same object, so it reads what the effect applied last, starting
// with the value applied when the effect first became active.
class FXCurveProbe : public engine::Component {
  GRENADIER_OBJECT(FXCurveProbe, engine::Component)

 public:
  // The object must already have a CanvasGroup: the result of GetComponent is used unchecked.
  void Update() override { seen.push_back(GetComponent<engine::CanvasGroup>()->Alpha()); }
  std::vector<float> seen;
};

GRENADIER_REFLECT(FXCurveProbe) {}

namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector3;

// value = t up to 1, then back down: a time of 1.2 reads 0.8, so an overshoot shows.
engine::AnimationCurve Ramp() {
  engine::AnimationCurve curve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
  curve.postWrapMode = engine::CurveWrapMode::PingPong;
  return curve;
}

// The size check comes first because the loop indexes both lists by the length of the first.
// ASSERT leaves this helper alone, not the calling test.
void ExpectSequence(const std::vector<float>& seen, const std::vector<float>& expected) {
  ASSERT_EQ(seen.size(), expected.size());
  for (size_t i = 0; i < seen.size(); ++i) EXPECT_NEAR(seen[i], expected[i], 1e-4f) << "frame " << i;
}

TEST(FXCurveTest, AlphaAtAFrameOfPointThreeRunsPastTheEndOnceThenHoldsOrRestarts) {
  // With 0.3 s frames the fifth sample is at 4 x 0.3 = 1.2, past the end, and the ramp folds it to
  // 0.8. From there a single run holds at 1, while a loop starts again at exactly 0: the extra 0.2
  // is dropped, not carried into the next round.
  struct Case {
    bool loop;
    std::vector<float> times;  // the normalised times evaluated, as the ramp reads them
  } cases[] = {{false, {0.f, 0.3f, 0.6f, 0.9f, 0.8f /* 1.2 */, 1.f, 1.f, 1.f}},
               {true, {0.f, 0.3f, 0.6f, 0.9f, 0.8f /* 1.2 */, 0.f, 0.3f, 0.6f}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.loop);
    engine::Runtime runtime;
    engine::GameObject& o = runtime.CreateGameObject("Fade");
    o.AddComponent<engine::CanvasGroup>();
    auto& probe = o.AddComponent<FXCurveProbe>();
    auto& fx = o.AddComponent<FXAlphaCurve>();
    fx.curve = Ramp();
    fx.loop = c.loop;
    // One step gives one probe sample, so the number of steps must equal the length of the
    // expected list.
    for (size_t i = 0; i < c.times.size(); ++i) runtime.Step(0.3f);
    ExpectSequence(probe.seen, c.times);
  }
}

TEST(FXCurveTest, AlphaScalesTheOriginTakenFromTheImageAndWritesBothTargets) {
  engine::Runtime runtime;
  engine::GameObject& o = runtime.CreateGameObject("Fade");
  auto& group = o.AddComponent<engine::CanvasGroup>();
  group.SetAlpha(0.9f);
  auto& image = o.AddComponent<engine::Image>();
  image.SetColor({0.2f, 0.4f, 0.6f, 0.5f});
  auto& fx = o.AddComponent<FXAlphaCurve>();
  // The curve is flat at 0.5, so the origin can be told from the result: 0.5 x 0.5 = 0.25 with the
  // image's alpha, but 0.9 x 0.5 = 0.45 had the group's been used.
  fx.curve = engine::AnimationCurve::Constant(0.f, 1.f, 0.5f);
  runtime.Step();
  EXPECT_FLOAT_EQ(group.Alpha(), 0.25f) << "the image's alpha wins as origin";
  EXPECT_EQ(image.GetColor(), engine::Color(0.2f, 0.4f, 0.6f, 0.25f));

  // Without the multiplier the curve's 0.5 is written as it is, and the origin no longer counts.
  fx.mutiplier = false;
  runtime.Step();
  EXPECT_FLOAT_EQ(group.Alpha(), 0.5f);
  EXPECT_FLOAT_EQ(image.GetColor().a, 0.5f);
}

TEST(FXCurveTest, AlphaDestroysItsObjectAtTheEndOnlyWhenAskedAndNotLooping) {
  struct Case {
    bool destroy, loop, gone;
  } cases[] = {{true, false, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.destroy << c.loop);
    engine::Runtime runtime;
    engine::GameObject& o = runtime.CreateGameObject("Fade");
    auto& fx = o.AddComponent<FXAlphaCurve>();  // no target: skipped silently
    fx.curve = Ramp();
    fx.destroyWhenComplete = c.destroy;
    fx.loop = c.loop;
    // The Ref turns false once the object is destroyed. The plain references o and fx must not be
    // used after that.
    engine::Ref<engine::GameObject> ref(o);
    // 0.9 s is just short of the end and the next 0.5 s passes it, so a removal that comes too
    // early fails here rather than going unnoticed.
    runtime.StepSeconds(0.9f);
    EXPECT_TRUE(ref);
    runtime.StepSeconds(0.5f);
    EXPECT_EQ(!ref, c.gone);
  }
}

TEST(FXCurveTest, RotationSetsOnlyTheChosenAxesToTheCurveInDegrees) {
  engine::Runtime runtime;
  engine::GameObject& o = runtime.CreateGameObject("Spin");
  o.transform().SetLocalEulerAngles({10, 20, 30});
  auto& fx = o.AddComponent<FXRotationCurve>();
  fx.curve = engine::AnimationCurve::Constant(0.f, 1.f, 75.f);
  fx.y = true;
  runtime.Step();
  const Vector3 e = o.transform().LocalEulerAngles();
  EXPECT_NEAR(e.x, 10.f, 1e-3f);
  EXPECT_NEAR(e.y, 75.f, 1e-3f) << "absolute, not 20 + 75";
  EXPECT_NEAR(e.z, 30.f, 1e-3f);
}

TEST(FXCurveTest, ScaleMultipliesTheOriginOrSetsAUniformScale) {
  // The origin (2, 6, 1) times 0.5 gives (1, 3, 0.5), keeping the proportions. With the multiplier
  // off, all three axes become 0.5 whatever the origin was.
  struct Case {
    bool mutiplier;
    Vector3 scale;
  } cases[] = {{true, {1.f, 3.f, 0.5f}}, {false, {0.5f, 0.5f, 0.5f}}};
  for (const Case& c : cases) {
    engine::Runtime runtime;
    engine::GameObject& o = runtime.CreateGameObject("Pop");
    o.transform().SetLocalScale({2, 6, 1});
    auto& fx = o.AddComponent<FXScaleCurve>();
    fx.curve = engine::AnimationCurve::Constant(0.f, 1.f, 0.5f);
    fx.mutiplier = c.mutiplier;
    runtime.Step();
    EXPECT_EQ(o.transform().LocalScale(), c.scale) << c.mutiplier;
  }
}

TEST(FXCurveTest, IntensityFollowsTheCurveTimesTheLightsOwnAndSkipsAMissingLight) {
  engine::Runtime runtime;
  engine::GameObject& o = runtime.CreateGameObject("Flash");
  auto& light = o.AddComponent<engine::Light>();
  light.SetIntensity(4.f);
  auto& fx = o.AddComponent<FXIntensityCurve>();
  fx.curve = engine::AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
  fx.duration = 2.f;
  runtime.StepSeconds(1.f);
  // Halfway through the 2 s the curve is at 0.5, so 4 x 0.5 = 2. One frame of 1/60 s moves the
  // result by 4 / 120, and the tolerance allows for that single frame.
  EXPECT_NEAR(light.Intensity(), 2.f, 4.f / 120.f + 1e-4f);
  // This brings the total to 2.5 s, beyond the duration, where the value must rest at the curve's
  // end.
  runtime.StepSeconds(1.5f);
  EXPECT_FLOAT_EQ(light.Intensity(), 0.f);

  engine::GameObject& dark = runtime.CreateGameObject("Dark");
  auto& unlit = dark.AddComponent<FXIntensityCurve>();
  unlit.curve = engine::AnimationCurve::Constant(0.f, 1.f, 3.f);
  // With no light to write to, the effect still evaluates its curve and reports the bare 3.
  runtime.Step();
  EXPECT_FLOAT_EQ(unlit.CurValue(), 3.f);
}

TEST(FXCurveTest, AZeroDurationShowsTheEndValueInsteadOfDividingByZero) {
  engine::Runtime runtime;
  engine::GameObject& o = runtime.CreateGameObject("Pop");
  auto& fx = o.AddComponent<FXScaleCurve>();
  fx.curve = engine::AnimationCurve::Linear(0.f, 0.f, 1.f, 2.f);
  fx.duration = 0.f;
  runtime.StepFrames(3);
  // The curve ends at 2 and the object starts at scale 1, hence 2 on all axes. A 0 / 0 time would
  // give NaN, which fails this comparison.
  EXPECT_EQ(o.transform().LocalScale(), Vector3(2.f));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
