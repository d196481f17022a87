#pragma once

#include <string>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/content/DataAsset.h"

namespace engine {

// The local-transform channel of a bone that a clip curve drives.
enum class AnimatedProperty {
  LocalPositionX, LocalPositionY, LocalPositionZ,
  LocalEulerAnglesX, LocalEulerAnglesY, LocalEulerAnglesZ,
  LocalScaleX, LocalScaleY, LocalScaleZ,
};
GRENADIER_ENUM(AnimatedProperty, {"localPosition.x", 0}, {"localPosition.y", 1}, {"localPosition.z", 2},
               {"localEulerAngles.x", 3}, {"localEulerAngles.y", 4}, {"localEulerAngles.z", 5},
               {"localScale.x", 6}, {"localScale.y", 7}, {"localScale.z", 8})

// One animated channel: the bone at `path` (names separated by "/", from the animator's object; empty for
// the object itself) and a curve over the clip's time in seconds.
struct AnimationClipCurve {
  GRENADIER_STRUCT(AnimationClipCurve)
  std::string path;
  AnimatedProperty property = AnimatedProperty::LocalPositionX;
  AnimationCurve curve;
};

// A named operation called on the animator's object when playback passes `time` (seconds).
struct AnimationEvent {
  GRENADIER_STRUCT(AnimationEvent)
  float time = 0.f;
  std::string functionName;
};

// The root's travel since the clip's start, in the animator object's own frame (x right, z forward),
// and its turn about the vertical axis in degrees. Curves without keys contribute nothing.
struct AnimationRootMotion {
  GRENADIER_STRUCT(AnimationRootMotion)
  AnimationCurve positionX;
  AnimationCurve positionY;
  AnimationCurve positionZ;
  AnimationCurve rotationY;
  bool Empty() const { return positionX.Empty() && positionY.Empty() && positionZ.Empty() && rotationY.Empty(); }
};

// A keyframed motion of named bones. A document under content/:
//   {"type": "AnimationClip", "length": 0.6, "loop": true,
//    "curves": [{"path": "Hips/Leg.L", "property": "localEulerAngles.x", "curve": [[0, 30], [0.3, -30], [0.6, 30]]}],
//    "events": [{"time": 0.15, "functionName": "OnFootstepL"}],
//    "rootMotion": {"positionZ": [[0, 0], [0.6, 1.2]]}}
class AnimationClip : public DataAsset {
  GRENADIER_OBJECT(AnimationClip, DataAsset)

 public:
  float length = 1.f;  // seconds
  bool loop = false;
  std::vector<AnimationClipCurve> curves;
  std::vector<AnimationEvent> events;
  AnimationRootMotion rootMotion;

  // Root travel (local frame) and yaw at a playback time that runs on past the clip's end: a looping
  // clip adds one full cycle's travel per pass, a clip that does not loop holds its end.
  Vector3 RootPositionAt(double time) const;
  float RootYawAt(double time) const;
};

}  // namespace engine
