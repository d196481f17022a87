#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace engine {

class Transform;

// Turns a bone so that its local aim axis points at a target, blended with the animated pose by weight
// (0 leaves the animation, 1 aims fully).
struct RigAimConstraint {
  GRENADIER_STRUCT(RigAimConstraint)
  Ref<Transform> constrained;
  Ref<Transform> target;
  float weight = 1.f;
  Vector3 aimAxis{0.f, 0.f, 1.f};
};

// Procedural constraints on a skeleton, applied in LateUpdate, after the animators have posed it,
// every frame while the component is enabled on an active object; switching it off hands the bones
// back to the animation (or to physics). Constraints apply in list order, so a later one sees the
// earlier ones' result. A constraint missing its bone or target, or with a zero aim axis, is skipped.
class RigBuilder : public Component {
  GRENADIER_OBJECT(RigBuilder, Component)

 public:
  void LateUpdate() override;
  // Applies every constraint once, now.
  void Evaluate();

  std::vector<RigAimConstraint> constraints;
};

}  // namespace engine
