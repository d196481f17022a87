#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/object/Ref.h"

namespace engine {

class Rigidbody;
class PhysicsWorld;

// A ball-and-socket joint with twist and swing limits between the Rigidbody on its own object and
// connectedBody (or a fixed point in the world when that is empty), as ragdoll bones use. The anchor,
// twist axis and swing axis are in the object's local space; limits are in degrees. The joint takes the
// bodies' relative pose at the moment it is made as its rest pose.
class CharacterJoint : public Component {
  GRENADIER_OBJECT(CharacterJoint, Component)

 public:
  ~CharacterJoint() override;

  Rigidbody* ConnectedBody() const { return connectedBody_.Get(); }
  void SetConnectedBody(Rigidbody* body);
  Vector3 Anchor() const { return anchor_; }
  void SetAnchor(const Vector3& anchor);
  Vector3 Axis() const { return axis_; }
  void SetAxis(const Vector3& axis);
  Vector3 SwingAxis() const { return swingAxis_; }
  void SetSwingAxis(const Vector3& axis);
  float LowTwistLimit() const { return lowTwistLimit_; }
  float HighTwistLimit() const { return highTwistLimit_; }
  float Swing1Limit() const { return swing1Limit_; }
  float Swing2Limit() const { return swing2Limit_; }
  void SetLimits(float lowTwist, float highTwist, float swing1, float swing2);
  bool EnableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool enable);
  // Whether the joint holds its bodies now.
  bool IsConnected() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class PhysicsSystem;
  friend class JointSet;
  void Changed();

  Ref<Rigidbody> connectedBody_;
  Vector3 anchor_{0.f};
  Vector3 axis_{1.f, 0.f, 0.f};
  Vector3 swingAxis_{0.f, 1.f, 0.f};
  float lowTwistLimit_ = -20.f;
  float highTwistLimit_ = 70.f;
  float swing1Limit_ = 40.f;
  float swing2Limit_ = 0.f;
  bool enableCollision_ = false;

  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;
};

}  // namespace engine
