#include "platform/render/CameraFollow.h"

#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(CameraFollow) {
  type.Field("target", &CameraFollow::target_)
      .Field("offset", &CameraFollow::offset_)
      .Field("smoothTime", &CameraFollow::smoothTime_);
}

namespace {

bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

void CameraFollow::Snap() {
  const Transform* target = target_.Get();
  if (!target) return;
  const Vector3 goal = target->Position() + offset_;
  if (!Finite(goal)) return;
  transform().SetPosition(goal);
  lastGoal_ = goal;
  velocity_ = Vector3(0.f);
  snapped_ = true;
}

void CameraFollow::LateUpdate() {
  const Transform* target = target_.Get();
  if (!target) {
    velocity_ = Vector3(0.f);  // resting where it is, so a later target does not inherit a drift
    return;
  }
  if (!snapped_ || !(smoothTime_ > 0.f)) {
    Snap();
    return;
  }
  const float dt = runtime().time().DeltaTime();
  const Vector3 goal = target->Position() + offset_;
  if (!(dt > 0.f) || !Finite(goal)) return;

  // x'' = -w²(x - g) - 2w x' with g moving at gv through the frame. The error about its steady lag
  // (-2 gv / w) decays as (f0 + (f0' + w f0) t) e^(-wt).
  const float omega = 2.f / smoothTime_;
  const Vector3 goalVelocity = (goal - lastGoal_) / dt;
  const Vector3 lag = -2.f * goalVelocity / omega;
  const Vector3 f0 = transform().Position() - lastGoal_ - lag;
  const Vector3 df0 = velocity_ - goalVelocity;
  const Vector3 b = df0 + omega * f0;
  const float decay = std::exp(-omega * dt);
  const Vector3 f = (f0 + b * dt) * decay;
  const Vector3 df = (b - omega * (f0 + b * dt)) * decay;

  transform().SetPosition(goal + lag + f);
  velocity_ = goalVelocity + df;
  lastGoal_ = goal;
}

}  // namespace engine
