/*
 * Describes clips to the reflection system and answers where a clip's root is at a given playback
 * time. RootPositionAt and RootYawAt put each root channel through Accumulated on its own, so a
 * missing curve gives 0 on its axis without affecting the others. The bone curves and events are
 * only declared here, not played.
 */
#include "platform/animation/AnimationClip.h"
#include "platform/object/Reflection.h"

#include <algorithm>
#include <cmath>

namespace engine {

GRENADIER_REFLECT_STRUCT(AnimationClipCurve) {
  type.Field("path", &AnimationClipCurve::path)
      .Field("property", &AnimationClipCurve::property)
      .Field("curve", &AnimationClipCurve::curve);
}

GRENADIER_REFLECT_STRUCT(AnimationEvent) {
  type.Field("time", &AnimationEvent::time).Field("functionName", &AnimationEvent::functionName);
}

GRENADIER_REFLECT_STRUCT(AnimationRootMotion) {
  type.Field("positionX", &AnimationRootMotion::positionX)
      .Field("positionY", &AnimationRootMotion::positionY)
      .Field("positionZ", &AnimationRootMotion::positionZ)
      .Field("rotationY", &AnimationRootMotion::rotationY);
}

GRENADIER_REFLECT(AnimationClip) {
  type.Field("length", &AnimationClip::length)
      .Field("loop", &AnimationClip::loop)
      .Field("curves", &AnimationClip::curves)
      .Field("events", &AnimationClip::events)
      .Field("rootMotion", &AnimationClip::rootMotion);
}

namespace {

// A channel's value at an unbounded playback time: whole passes of a looping clip add the travel of one
// cycle, so motion accumulates instead of jumping back.
float Accumulated(const AnimationCurve& curve, double time, float length, bool loop) {
  if (curve.Empty()) return 0.f;
  // A clip without length has no cycle to divide by, so its start value stands for all times.
  if (length <= 0.f) return curve.Evaluate(0.f);
  if (!loop) return curve.Evaluate(static_cast<float>(std::clamp(time, 0.0, static_cast<double>(length))));
  // Done in double so that the time within the pass stays precise after long playback. For length
  // 0.6 and a straight curve from 0 to 1.2, time 1.5 gives 2 passes and 0.3 within, so 2.4 + 0.6 =
  // 3. Rounding down also keeps the remainder positive for negative times.
  const double passes = std::floor(time / length);
  const float within = static_cast<float>(time - passes * length);
  const float cycle = curve.Evaluate(length) - curve.Evaluate(0.f);
  return static_cast<float>(passes) * cycle + curve.Evaluate(within);
}

}  // namespace

Vector3 AnimationClip::RootPositionAt(double time) const {
  return {Accumulated(rootMotion.positionX, time, length, loop), Accumulated(rootMotion.positionY, time, length, loop),
          Accumulated(rootMotion.positionZ, time, length, loop)};
}

float AnimationClip::RootYawAt(double time) const { return Accumulated(rootMotion.rotationY, time, length, loop); }

}  // namespace engine
