#pragma once

#include <memory>
#include <vector>

#include "platform/object/TypeInfo.h"

namespace engine {

// One key of a curve: its time and value and the slopes (value per unit of time) on either side.
struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;
  float outTangent = 0.f;
};

// What a curve does before its first key and after its last one.
enum class CurveWrapMode { Clamp = 0, Loop = 1, PingPong = 2 };
GRENADIER_ENUM(CurveWrapMode, {"Clamp", 0}, {"Loop", 1}, {"PingPong", 2})

// A keyframed float function of one variable. Between two keys it is the cubic Hermite spline through
// their values with the left key's out-tangent and the right key's in-tangent; an infinite tangent on
// either side holds the left value (a stepped key). Outside the keys it follows the wrap modes, which
// clamp by default. No key evaluates to 0, one key to its value everywhere.
//
// In content a curve is a list of keys, each [time, value] or [time, value, inTangent, outTangent] or
// {"time", "value", "inTangent", "outTangent"} with the tangents optional:
//     [[0, 0], [0.5, 1, 0, 0], {"time": 1, "value": 0}]
// A key written without tangents gets the slopes of the straight lines to its neighbours, so a list of
// [time, value] pairs is a polyline. To set the wrap modes, write an object:
//     {"keys": [[0, 0], [1, 1]], "preWrapMode": "Clamp", "postWrapMode": "Loop"}
class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // Two keys at the ends holding value.
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  // A straight line between two keys.
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat tangents at both ends: slow start, slow stop.
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const;
  size_t Length() const { return Keys().size(); }
  bool Empty() const { return Keys().empty(); }
  // Inserts a key in time order and returns its index.
  size_t AddKey(const Keyframe& key);
  size_t AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.f, 0.f}); }
  void SetKeys(std::vector<Keyframe> keys);
  // First and last key time (0 for an empty curve).
  float StartTime() const { return Empty() ? 0.f : Keys().front().time; }
  float EndTime() const { return Empty() ? 0.f : Keys().back().time; }

  CurveWrapMode preWrapMode = CurveWrapMode::Clamp;
  CurveWrapMode postWrapMode = CurveWrapMode::Clamp;

 private:
  // Shared by copies and replaced whole when changed: a curve is copied with every clone of an effect
  // and almost never edited. Null for no keys.
  std::shared_ptr<const std::vector<Keyframe>> keys_;
};

template <>
struct Codec<AnimationCurve> {
  static void Load(const Json& j, AnimationCurve& curve, LoadContext& ctx);
  static Json Save(const AnimationCurve& curve);
  static void Copy(const AnimationCurve& s, AnimationCurve& d, const CloneMap&) { d = s; }
};

}  // namespace engine
