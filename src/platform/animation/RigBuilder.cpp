/*
 * Each frame, swings every constrained bone towards its target from the rotation it has at that
 * moment, writing the result straight back to the transform.
 */
#include "platform/animation/RigBuilder.h"

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"

namespace engine {

GRENADIER_REFLECT_STRUCT(RigAimConstraint) {
  type.Field("constrained", &RigAimConstraint::constrained)
      .Field("target", &RigAimConstraint::target)
      .Field("weight", &RigAimConstraint::weight)
      .Field("aimAxis", &RigAimConstraint::aimAxis);
}

GRENADIER_REFLECT(RigBuilder) { type.Field("constraints", &RigBuilder::constraints); }

void RigBuilder::LateUpdate() { Evaluate(); }

void RigBuilder::Evaluate() {
  for (const RigAimConstraint& c : constraints) {
    Transform* bone = c.constrained.Get();
    const Transform* target = c.target.Get();
    if (!bone || !target) continue;
    const Vector3 axis = math::Normalized(c.aimAxis);
    const Vector3 toTarget = math::Normalized(target->Position() - bone->Position());
    if (axis == Vector3(0.f) || toTarget == Vector3(0.f)) continue;
    const Quaternion current = bone->Rotation();
    // The extra turn goes on the left because both directions are compared outside the bone's
    // local space. It is the shortest arc between them, so the bone gains no added twist about the
    // aim axis.
    const Quaternion aimed = math::FromToRotation(current * axis, toTarget) * current;
    bone->SetRotation(math::Slerp(current, aimed, math::Clamp01(c.weight)));
  }
}

}  // namespace engine
