// Joints: a CharacterJoint becomes a cone-twist constraint once both its bodies are in this world;
// rebuilding a body drops its constraints, and they are built again after the bodies.
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

// Takes a slot from the free list, or grows the vector when the list is empty, and only flags the
// work. BuildJoints makes the constraint later, when both bodies may have arrived.
void PhysicsWorld::AddJoint(CharacterJoint& joint) {
  int slot = freeJoint_;
  if (slot >= 0) {
    freeJoint_ = joints_[slot].nextFree;
    // The reset wipes nextFree, so the list head has to move on before it.
    joints_[slot] = JointSlot{};
  } else {
    joints_.emplace_back();
    slot = static_cast<int>(joints_.size()) - 1;
  }
  joints_[slot].component = &joint;
  joint.world_ = this;
  joint.slot_ = slot;
  jointsDirty_ = true;
}

void PhysicsWorld::RemoveJoint(CharacterJoint& joint) {
  if (joint.world_ != this || joint.slot_ < 0) return;
  JointSlot& j = joints_[joint.slot_];
  DropJoint(j);
  j.component = nullptr;
  j.nextFree = freeJoint_;
  freeJoint_ = joint.slot_;
  joint.world_ = nullptr;
  joint.slot_ = -1;
}

// BuildJoints skips slots that still hold a constraint, so the old one is dropped here. Setting
// the flag alone would leave the previous limits and frames in force.
void PhysicsWorld::JointChanged(CharacterJoint& joint) {
  if (joint.world_ != this || joint.slot_ < 0) return;
  DropJoint(joints_[joint.slot_]);
  jointsDirty_ = true;
}

bool PhysicsWorld::JointConnected(const CharacterJoint& joint) const {
  return joint.world_ == this && joint.slot_ >= 0 && joints_[joint.slot_].constraint != nullptr;
}

// The constraint leaves the Bullet world before it is deleted, because the world keeps a raw
// pointer to it. The component stays, so a caller that wants a rebuild sets jointsDirty_ itself.
void PhysicsWorld::DropJoint(JointSlot& j) {
  if (!j.constraint) return;
  world_->removeConstraint(j.constraint);
  delete j.constraint;
  j.constraint = nullptr;
  j.bodyA = j.bodyB = -1;
}

// RemoveBody relies on this before it destroys the Bullet body, which the constraints still
// reference.
void PhysicsWorld::DropJointsOf(int body) {
  for (JointSlot& j : joints_)
    if (j.component && j.constraint && (j.bodyA == body || j.bodyB == body)) {
      DropJoint(j);
      jointsDirty_ = true;
    }
}

void PhysicsWorld::BuildJoints() {
  jointsDirty_ = false;
  for (JointSlot& j : joints_) {
    if (!j.component || j.constraint) continue;
    CharacterJoint& joint = *j.component;
    const Rigidbody* own = joint.GetComponent<Rigidbody>();
    const Rigidbody* other = joint.connectedBody_.Get();
    // Waits until its bodies are in this world; a body joining marks the joints to be tried again.
    if (!own || own->world_ != this || own->slot_ < 0) continue;
    // No connected body is valid and ties the joint to the world; one that is not registered here
    // yet makes the joint wait.
    if (other && (other->world_ != this || other->slot_ < 0 || other == own)) continue;
    btRigidBody* a = bodies_[own->slot_].body;
    btRigidBody* b = other ? bodies_[other->slot_].body : nullptr;

    const Pose pose = WorldPose(joint.transform());
    const Vector3 anchor = pose.position + pose.rotation * (pose.scale * joint.anchor_);
    const Vector3 twist = math::Normalized(pose.rotation * joint.axis_);
    Vector3 swing = math::ProjectOnPlane(pose.rotation * joint.swingAxis_, twist);
    // A swing axis parallel to the twist projects to almost nothing and could not be normalized.
    // Up replaces it, or right when the twist is itself near vertical: twist (0, 1, 0) takes
    // right.
    if (glm::length(swing) < 1e-4f) swing = math::ProjectOnPlane(std::abs(twist.y) < 0.9f ? math::Up : math::Right, twist);
    swing = glm::normalize(swing);
    const Vector3 third = glm::cross(twist, swing);
    // The constructor takes rows, so the three axes become columns and the twist lands on X, the
    // axis a cone-twist constraint twists about.
    btMatrix3x3 basis(twist.x, swing.x, third.x, twist.y, swing.y, third.y, twist.z, swing.z, third.z);
    const btTransform frame(basis, ToBt(anchor));
    // One world frame expressed in each body's space: the pose at build time becomes the rest
    // pose.
    const btTransform frameA = a->getWorldTransform().inverse() * frame;
    btConeTwistConstraint* c = b ? new btConeTwistConstraint(*a, *b, frameA, b->getWorldTransform().inverse() * frame)
                                 : new btConeTwistConstraint(*a, frameA);
    // Limits become positive half-angles of at least 3 degrees, so 0 still leaves some play. The
    // twist range is symmetric: -20 and 70 give 70 both ways.
    auto span = [](float degrees) { return std::max(std::abs(degrees), 3.f) * math::Deg2Rad; };
    c->setLimit(span(joint.swing1Limit_), span(joint.swing2Limit_),
                span(std::max(std::abs(joint.lowTwistLimit_), std::abs(joint.highTwistLimit_))));
    world_->addConstraint(c, !joint.enableCollision_);
    j.constraint = c;
    j.bodyA = own->slot_;
    j.bodyB = other ? other->slot_ : -1;
  }
}

}  // namespace engine
