/*
 * Holds a joint's settings and passes its lifecycle and edits on to the physics world. Enabling
 * registers the joint with the runtime's physics system; disabling, destroying and the destructor
 * each ask the world to remove it. Setters store their value first and then call Changed, so the
 * world reads the new settings from the joint itself.
 */
#include "platform/physics/CharacterJoint.h"

#include "platform/object/Reflection.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(CharacterJoint) {
  type.Field("connectedBody", &CharacterJoint::connectedBody_)
      .Field("anchor", &CharacterJoint::anchor_)
      .Field("axis", &CharacterJoint::axis_)
      .Field("swingAxis", &CharacterJoint::swingAxis_)
      .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit_)
      .Field("highTwistLimit", &CharacterJoint::highTwistLimit_)
      .Field("swing1Limit", &CharacterJoint::swing1Limit_)
      .Field("swing2Limit", &CharacterJoint::swing2Limit_)
      .Field("enableCollision", &CharacterJoint::enableCollision_);
}

CharacterJoint::~CharacterJoint() {
  // Removal is asked for here as well as in OnDisable and OnDestroy, so the world is told even if
  // neither ran before deletion.
  if (world_) world_->RemoveJoint(*this);
}

void CharacterJoint::OnEnable() { runtime().physics().Register(*this); }

void CharacterJoint::OnDisable() {
  if (world_) world_->RemoveJoint(*this);
}

void CharacterJoint::OnDestroy() {
  if (world_) world_->RemoveJoint(*this);
}

// Without a world the edit is only stored in the fields. Setters don't compare with the old value,
// so setting an equal one still reports a change.
void CharacterJoint::Changed() {
  if (world_) world_->JointChanged(*this);
}

void CharacterJoint::SetConnectedBody(Rigidbody* body) {
  connectedBody_ = Ref<Rigidbody>(body);
  Changed();
}

void CharacterJoint::SetAnchor(const Vector3& anchor) {
  anchor_ = anchor;
  Changed();
}

void CharacterJoint::SetAxis(const Vector3& axis) {
  axis_ = axis;
  Changed();
}

void CharacterJoint::SetSwingAxis(const Vector3& axis) {
  swingAxis_ = axis;
  Changed();
}

// All four limits are written before the single Changed call, so the world never sees a
// half-updated set.
void CharacterJoint::SetLimits(float lowTwist, float highTwist, float swing1, float swing2) {
  lowTwistLimit_ = lowTwist;
  highTwistLimit_ = highTwist;
  swing1Limit_ = swing1;
  swing2Limit_ = swing2;
  Changed();
}

void CharacterJoint::SetEnableCollision(bool enable) {
  enableCollision_ = enable;
  Changed();
}

bool CharacterJoint::IsConnected() const { return world_ && world_->JointConnected(*this); }

}  // namespace engine
