#pragma once

// Joints: a CharacterJoint becomes a cone-twist constraint once both its bodies are in this world.
// Constraint frames are relative to the body frames, which move with the centre of mass, so
// rebuilding a body drops its constraints and they are built again after the bodies. Internal to
// src/platform/physics (it includes Bullet).

#include <btBulletDynamicsCommon.h>

#include <vector>

namespace engine {

class CharacterJoint;
class PhysicsWorld;

class JointSet {
 public:
  explicit JointSet(PhysicsWorld& world) : world_(world) {}
  JointSet(const JointSet&) = delete;

  void Add(CharacterJoint& joint);
  void Remove(CharacterJoint& joint);
  void Changed(CharacterJoint& joint);
  bool Connected(const CharacterJoint& joint) const;
  void DropJointsOf(int body);
  // A body joined: joints waiting for it are tried again at the next build.
  void BodyJoined() {
    if (!joints_.empty()) dirty_ = true;
  }
  bool Dirty() const { return dirty_; }
  void Build();
  // The world goes: every constraint is dropped and every joint let go.
  void ReleaseAll();

 private:
  struct Slot {
    CharacterJoint* component = nullptr;
    btTypedConstraint* constraint = nullptr;
    int bodyA = -1, bodyB = -1;  // body slots the constraint holds
    int nextFree = -1;
  };

  void Drop(Slot& joint);
  btTypedConstraint* MakeConstraint(const CharacterJoint& joint, btRigidBody& a, btRigidBody* b) const;

  PhysicsWorld& world_;
  std::vector<Slot> joints_;
  int freeJoint_ = -1;
  bool dirty_ = false;
};

}  // namespace engine
