#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace engine {

class Transform;

// Keeps its object at a world-space offset from a target, easing after it with a critically damped
// spring. Runs in LateUpdate so it sees where the target ended up this frame. Only the position is
// driven: the object's own rotation (a fixed tilt) stays as authored.
//
// Each frame is integrated in closed form with the target taken to move in a straight line across the
// frame, so the path does not depend on the frame rate, and the spring never overshoots a target that
// stops. The first frame with a target snaps onto it; a missing or destroyed target leaves the object
// where it is, at rest.
class CameraFollow : public Component {
  GRENADIER_OBJECT(CameraFollow, Component)

 public:
  Transform* Target() const { return target_.Get(); }
  void SetTarget(Transform* target) { target_ = Ref<Transform>(target); }
  Vector3 Offset() const { return offset_; }
  void SetOffset(const Vector3& offset) { offset_ = offset; }
  // Roughly the time to close most of a gap; 0 or less (or not a number) follows rigidly.
  float SmoothTime() const { return smoothTime_; }
  void SetSmoothTime(float seconds) { smoothTime_ = seconds; }
  Vector3 Velocity() const { return velocity_; }

  // Jumps onto the target's goal now and forgets the motion so far (a level start, a teleport).
  void Snap();

  void LateUpdate() override;

 private:
  Ref<Transform> target_;
  Vector3 offset_{0.f, 10.f, -10.f};
  float smoothTime_ = 0.25f;

  bool snapped_ = false;
  Vector3 velocity_{0.f};
  Vector3 lastGoal_{0.f};
};

}  // namespace engine
