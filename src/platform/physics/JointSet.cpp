// A joint whose bodies are not both in this world waits, unbuilt; every body that joins marks the
// set to be tried again, so the order in which a ragdoll's parts register does not matter.
#include "platform/physics/JointSet.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/BulletMath.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Pose.h"
#include "platform/physics/Rigidbody.h"

namespace engine {

// Only books the joint: the constraint is made later by Build, which dirty_ asks for. A reused
// slot is reset first, so no body indices or free-list link carry over.
void JointSet::Add(CharacterJoint& joint) {
  int slot = freeJoint_;
  if (slot >= 0) {
    freeJoint_ = joints_[static_cast<size_t>(slot)].nextFree;
    joints_[static_cast<size_t>(slot)] = Slot{};
  } else {
    joints_.emplace_back();
    slot = static_cast<int>(joints_.size()) - 1;
  }
  joints_[static_cast<size_t>(slot)].component = &joint;
  joint.world_ = &world_;
  joint.slot_ = slot;
  dirty_ = true;
}

// The constraint goes before the slot joins the free list. Clearing the joint's world_ and slot_
// makes a second call return at the guard.
void JointSet::Remove(CharacterJoint& joint) {
  if (joint.world_ != &world_ || joint.slot_ < 0) return;
  Slot& j = joints_[static_cast<size_t>(joint.slot_)];
  Drop(j);
  j.component = nullptr;
  j.nextFree = freeJoint_;
  freeJoint_ = joint.slot_;
  joint.world_ = nullptr;
  joint.slot_ = -1;
}

void JointSet::Changed(CharacterJoint& joint) {
  if (joint.world_ != &world_ || joint.slot_ < 0) return;
  Drop(joints_[static_cast<size_t>(joint.slot_)]);
  dirty_ = true;
}

bool JointSet::Connected(const CharacterJoint& joint) const {
  return joint.world_ == &world_ && joint.slot_ >= 0 && joints_[static_cast<size_t>(joint.slot_)].constraint != nullptr;
}

// Bullet's world keeps a raw pointer to the constraint, so it is taken out there before being
// deleted. dirty_ is left to the callers, as a removed joint needs no rebuild.
void JointSet::Drop(Slot& j) {
  if (!j.constraint) return;
  world_.Bullet().removeConstraint(j.constraint);
  delete j.constraint;
  j.constraint = nullptr;
  j.bodyA = j.bodyB = -1;
}

// A constraint refers to its Bullet bodies directly, so it must go before either body does. The
// joint keeps its slot and is tried again by Build.
void JointSet::DropJointsOf(int body) {
  for (Slot& j : joints_)
    if (j.component && j.constraint && (j.bodyA == body || j.bodyB == body)) {
      Drop(j);
      dirty_ = true;
    }
}

void JointSet::ReleaseAll() {
  for (Slot& j : joints_) {
    if (!j.component) continue;
    Drop(j);
    j.component->world_ = nullptr;
    j.component->slot_ = -1;
  }
}

// Builds one world-space frame at the anchor, with the twist axis as its x column, and expresses
// it in each body's space. The bodies' poses at this moment therefore become the joint's rest
// pose.
btTypedConstraint* JointSet::MakeConstraint(const CharacterJoint& joint, btRigidBody& a, btRigidBody* b) const {
  const Pose pose = WorldPose(joint.transform());
  const Vector3 anchor = pose.position + pose.rotation * (pose.scale * joint.anchor_);
  const Vector3 twist = math::Normalized(pose.rotation * joint.axis_);
  Vector3 swing = math::ProjectOnPlane(pose.rotation * joint.swingAxis_, twist);
  // A swing axis parallel to the twist projects to almost nothing and could not be normalized. Up
  // replaces it, or Right when the twist itself is near vertical.
  if (glm::length(swing) < 1e-4f) swing = math::ProjectOnPlane(std::abs(twist.y) < 0.9f ? math::Up : math::Right, twist);
  swing = glm::normalize(swing);
  const Vector3 third = glm::cross(twist, swing);
  btMatrix3x3 basis(twist.x, swing.x, third.x, twist.y, swing.y, third.y, twist.z, swing.z, third.z);
  const btTransform frame(basis, ToBt(anchor));
  const btTransform frameA = a.getWorldTransform().inverse() * frame;
  btConeTwistConstraint* c = b ? new btConeTwistConstraint(a, *b, frameA, b->getWorldTransform().inverse() * frame)
                               : new btConeTwistConstraint(a, frameA);
  // Signs are dropped and spans under 3 degrees widened to 3. The twist limit is symmetric, so
  // limits of -20 and 70 allow 70 both ways.
  auto span = [](float degrees) { return std::max(std::abs(degrees), 3.f) * math::Deg2Rad; };
  c->setLimit(span(joint.swing1Limit_), span(joint.swing2Limit_),
              span(std::max(std::abs(joint.lowTwistLimit_), std::abs(joint.highTwistLimit_))));
  return c;
}

void JointSet::Build() {
  dirty_ = false;
  for (Slot& j : joints_) {
    if (!j.component || j.constraint) continue;
    CharacterJoint& joint = *j.component;
    const Rigidbody* own = joint.GetComponent<Rigidbody>();
    const Rigidbody* other = joint.connectedBody_.Get();
    // Waits until its bodies are in this world; a body joining marks the joints to be tried again.
    if (!own || own->world_ != &world_ || own->slot_ < 0) continue;
    // No connected body means the joint ties its own body to a fixed point in the world; a joint
    // to itself is never built.
    if (other && (other->world_ != &world_ || other->slot_ < 0 || other == own)) continue;
    btRigidBody* a = world_.Registry().BodyAt(own->slot_).body;
    btRigidBody* b = other ? world_.Registry().BodyAt(other->slot_).body : nullptr;
    j.constraint = MakeConstraint(joint, *a, b);
    // Bullet's flag disables collisions between the linked bodies, hence the negation.
    world_.Bullet().addConstraint(j.constraint, !joint.enableCollision_);
    // The slots are noted so that DropJointsOf can find this constraint by either body.
    j.bodyA = own->slot_;
    j.bodyB = other ? other->slot_ : -1;
  }
}

}  // namespace engine
