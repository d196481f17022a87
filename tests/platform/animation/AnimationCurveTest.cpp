/*
 * Checks how an animation curve is evaluated, wrapped, edited and copied, and how it is read from
 * and written to JSON. The evaluation tests build curves in code and compare samples with values
 * worked out by hand. The content tests go through one parsing helper, which runs the curve's
 * codec with a minimal load context and collects errors in a list the caller owns. That list has
 * to be checked before the curve is used, since a curve comes back even when loading reported
 * errors.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Reads curve documents without a content folder.
class CurveContext : public LoadContext {
 public:
  // Errors go straight into the caller's list. A curve refers to no other objects or layers, so
  // the two lookups below simply answer "not found".
  explicit CurveContext(std::vector<ContentError>& errors) : LoadContext("curve.json", errors) {}
  Object* Resolve(const std::string&, const TypeInfo&) override { return nullptr; }
  int LayerFromName(const std::string&) const override { return -1; }
};

// New errors are added to the list, which is not cleared here, so a caller that reuses it must
// have found it empty before.
AnimationCurve Parse(const std::string& text, std::vector<ContentError>& errors) {
  CurveContext ctx(errors);
  AnimationCurve curve;
  Codec<AnimationCurve>::Load(Json::parse(text), curve, ctx);
  return curve;
}

struct EvalCase {
  const char* name;
  AnimationCurve curve;
  float time;
  float expected;
};

TEST(AnimationCurveTest, EvaluatesHermiteSegmentsAndClampsOutsideTheKeys) {
  const float inf = std::numeric_limits<float>::infinity();
  // Keys are time, value, in-tangent, out-tangent. For the scaled ease, time 2 is halfway from 1
  // to 3, giving 10 + 10 * 0.5 = 15. An infinite out-tangent turns the segment into a step that
  // keeps the left value until the next key.
  const std::vector<EvalCase> cases = {
      {"empty curve", AnimationCurve(), 0.5f, 0.f},
      {"single key everywhere", AnimationCurve({{2.f, 7.f, 1.f, 1.f}}), -3.f, 7.f},
      {"linear middle", AnimationCurve::Linear(0, 0, 2, 10), 0.5f, 2.5f},
      {"linear before first key", AnimationCurve::Linear(0, 0, 2, 10), -1.f, 0.f},
      {"linear after last key", AnimationCurve::Linear(0, 0, 2, 10), 5.f, 10.f},
      {"linear on the last key", AnimationCurve::Linear(0, 0, 2, 10), 2.f, 10.f},
      {"constant", AnimationCurve::Constant(0, 1, 3), 0.3f, 3.f},
      // Flat tangents: 3s^2 - 2s^3 at s = 0.25.
      {"ease in-out quarter", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.25f, 0.15625f},
      {"ease in-out half", AnimationCurve::EaseInOut(0, 0, 1, 1), 0.5f, 0.5f},
      {"ease in-out scaled", AnimationCurve::EaseInOut(1, 10, 3, 20), 2.f, 15.f},
      // Tangents are slopes per unit of time: m0 = 1 over a 2-second segment adds 0.125 * 2 * 1.
      {"out-tangent over a long segment", AnimationCurve({{0, 0, 0, 1}, {2, 1, 0, 0}}), 1.f, 0.75f},
      {"three keys, second segment", AnimationCurve({{0, 0, 0, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}}), 1.5f, 0.5f},
      {"stepped key holds left value", AnimationCurve({{0, 1, 0, inf}, {1, 5, 0, 0}}), 0.9f, 1.f},
  };
  for (const EvalCase& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
}

TEST(AnimationCurveTest, WrapModesRepeatOrMirrorOutsideTheKeys) {
  AnimationCurve curve = AnimationCurve::Linear(0, 0, 1, 1);
  curve.postWrapMode = CurveWrapMode::Loop;
  EXPECT_NEAR(curve.Evaluate(1.25f), 0.25f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(-0.25f), 0.f, 1e-5f);  // pre wrap still clamps
  curve.postWrapMode = CurveWrapMode::PingPong;
  // PingPong runs the second pass backwards: 0.25 past the end reads 1 - 0.25 = 0.75.
  EXPECT_NEAR(curve.Evaluate(1.25f), 0.75f, 1e-5f);
  curve.preWrapMode = CurveWrapMode::Loop;
  // Each side has its own mode. Looping before the first key puts -0.25 at 0.75, while the far
  // side stays on PingPong.
  EXPECT_NEAR(curve.Evaluate(-0.25f), 0.75f, 1e-5f);
}

TEST(AnimationCurveTest, KeysAreKeptInTimeOrder) {
  AnimationCurve curve;
  curve.AddKey(1.f, 10.f);
  curve.AddKey(0.f, 0.f);
  // The result is the index where the key landed, here between the keys at 0 and 1, not the order
  // of adding.
  EXPECT_EQ(curve.AddKey(0.5f, 3.f), 1u);
  ASSERT_EQ(curve.Length(), 3u);
  EXPECT_EQ(curve.Keys()[0].time, 0.f);
  EXPECT_EQ(curve.Keys()[2].time, 1.f);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 3.f);
}

// Copies share their keys until one is changed; a change to either leaves the other as it was.
TEST(AnimationCurveTest, ACopyChangedLaterLeavesTheOriginalAsItWas) {
  AnimationCurve original = AnimationCurve::Linear(0.f, 0.f, 1.f, 10.f);
  AnimationCurve copy = original;
  copy.AddKey(0.5f, 100.f);
  EXPECT_EQ(original.Length(), 2u);
  EXPECT_FLOAT_EQ(original.Evaluate(0.5f), 5.f);
  EXPECT_FLOAT_EQ(copy.Evaluate(0.5f), 100.f);
  // Clearing the original checks sharing in the other direction: the copy must keep its two keys
  // plus the added one.
  original.SetKeys({});
  EXPECT_TRUE(original.Empty());
  EXPECT_EQ(original.Evaluate(0.5f), 0.f);
  EXPECT_EQ(copy.Length(), 3u);
}

TEST(AnimationCurveTest, ContentKeysWithoutTangentsMakeAPolyline) {
  std::vector<ContentError> errors;
  // Listed out of time order on purpose; loading sorts them to 0, 0.5 and 1 with values 0, 1 and
  // 0.
  const AnimationCurve curve = Parse("[[1, 0], [0, 0], [0.5, 1]]", errors);
  ASSERT_TRUE(errors.empty());
  ASSERT_EQ(curve.Length(), 3u);
  EXPECT_NEAR(curve.Evaluate(0.25f), 0.5f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(0.75f), 0.5f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(0.5f), 1.f, 1e-5f);
}

TEST(AnimationCurveTest, ContentReadsTangentsObjectsAndWrapModesAndSavesThemBack) {
  std::vector<ContentError> errors;
  // Mixes both ways to write a key, array and object. The tangents are flat, so 0.25 gives the
  // eased 0.15625, and Loop maps 1.25 to the same point.
  const AnimationCurve curve = Parse(
      R"({"keys": [[0, 0, 0, 0], {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}], "postWrapMode": "Loop"})",
      errors);
  ASSERT_TRUE(errors.empty()) << errors[0].ToString();
  EXPECT_NEAR(curve.Evaluate(0.25f), 0.15625f, 1e-5f);
  EXPECT_NEAR(curve.Evaluate(1.25f), 0.15625f, 1e-5f);

  const Json saved = Codec<AnimationCurve>::Save(curve);
  const AnimationCurve again = Parse(saved.dump(), errors);
  ASSERT_TRUE(errors.empty());
  // Had the wrap mode been lost in saving, 1.25 would clamp to the last value, 1.
  EXPECT_EQ(again.postWrapMode, CurveWrapMode::Loop);
  EXPECT_NEAR(again.Evaluate(1.25f), 0.15625f, 1e-5f);
}

TEST(AnimationCurveTest, ContentErrorsNameTheKey) {
  struct Bad {
    const char* json;
    const char* pointer;
  };
  // A key takes two or four numbers, and a tangent may not come alone; such errors point at the
  // key. An unknown member or a bad wrap mode is pointed at itself, and an empty pointer means the
  // curve as a whole.
  const std::vector<Bad> cases = {
      {"[[0, 1], [2]]", "/1"},
      {"[[0, 1], [1, 2, 3]]", "/1"},
      {R"([{"time": 0, "value": 1, "inTangent": 2}])", "/0"},
      {R"([{"time": 0, "value": 1, "slope": 2}])", "/0/slope"},
      {R"({"keys": [[0, 0]], "wrap": "Loop"})", "/wrap"},
      {R"({"keys": [[0, 0]], "postWrapMode": "Bounce"})", "/postWrapMode"},
      {"5", ""},
  };
  for (const Bad& c : cases) {
    std::vector<ContentError> errors;
    Parse(c.json, errors);
    // Exactly one error per document, which also guards the access to errors[0].
    ASSERT_EQ(errors.size(), 1u) << c.json;
    EXPECT_EQ(errors[0].pointer, c.pointer) << c.json;
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
