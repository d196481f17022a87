#pragma once

#include <cstdint>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace engine {

class PhysicsWorld;

enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };
GRENADIER_ENUM(ForceMode, {"Force", 0}, {"Acceleration", 5}, {"Impulse", 1}, {"VelocityChange", 2})

// The continuous modes sweep fast bodies between steps so they do not pass through thin obstacles.
enum class CollisionDetectionMode { Discrete = 0, Continuous = 1, ContinuousDynamic = 2, ContinuousSpeculative = 3 };
GRENADIER_ENUM(CollisionDetectionMode, {"Discrete", 0}, {"Continuous", 1}, {"ContinuousDynamic", 2},
               {"ContinuousSpeculative", 3})

// Bit flags: which axes of motion the solver may not change.
enum class RigidbodyConstraints : std::uint32_t {
  None = 0,
  FreezePositionX = 2,
  FreezePositionY = 4,
  FreezePositionZ = 8,
  FreezeRotationX = 16,
  FreezeRotationY = 32,
  FreezeRotationZ = 64,
  FreezePosition = 14,
  FreezeRotation = 112,
  FreezeAll = 126,
};
GRENADIER_ENUM(RigidbodyConstraints, {"None", 0}, {"FreezePositionX", 2}, {"FreezePositionY", 4},
               {"FreezePositionZ", 8}, {"FreezeRotationX", 16}, {"FreezeRotationY", 32}, {"FreezeRotationZ", 64},
               {"FreezePosition", 14}, {"FreezeRotation", 112}, {"FreezeAll", 126})

// A body moved by the physics step. Dynamic bodies write their pose to the Transform after each step;
// setting the Transform from code teleports them. Kinematic bodies follow their Transform and push
// dynamic ones. Angular velocities are in radians per second.
class Rigidbody : public Component {
  GRENADIER_OBJECT(Rigidbody, Component)

 public:
  ~Rigidbody() override;

  float Mass() const { return mass_; }
  void SetMass(float mass);
  float Drag() const { return drag_; }
  void SetDrag(float drag);
  float AngularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);
  bool UseGravity() const { return useGravity_; }
  void SetUseGravity(bool use);
  bool IsKinematic() const { return isKinematic_; }
  void SetIsKinematic(bool kinematic);
  CollisionDetectionMode GetCollisionDetectionMode() const { return collisionDetectionMode_; }
  void SetCollisionDetectionMode(CollisionDetectionMode mode);
  RigidbodyConstraints Constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints constraints);

  Vector3 Velocity() const;
  void SetVelocity(const Vector3& velocity);
  Vector3 AngularVelocity() const;
  void SetAngularVelocity(const Vector3& velocity);
  // The body's pose in the world (as of the last step, or the Transform when not simulated).
  Vector3 Position() const;
  Quaternion Rotation() const;
  Vector3 WorldCenterOfMass() const;

  void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
  void AddForceAtPosition(const Vector3& force, const Vector3& position, ForceMode mode = ForceMode::Force);
  // A push away from position: none at or beyond radius (a radius of 0 reaches everywhere), falling off
  // linearly with the distance from position to the body's centre of mass. The direction is taken from
  // position lowered by upwardsModifier, which lifts what the blast throws.
  void AddExplosionForce(float explosionForce, const Vector3& explosionPosition, float explosionRadius,
                         float upwardsModifier = 0.f, ForceMode mode = ForceMode::Force);
  // Moves the body to the pose at the next step (a kinematic body pushes what is in the way).
  void MovePosition(const Vector3& position);
  void MoveRotation(const Quaternion& rotation);

  void Sleep();
  void WakeUp();
  bool IsSleeping() const;

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class PhysicsWorld;
  friend class PhysicsSystem;
  friend class ColliderRegistry;
  friend class BodyBuilder;
  friend class PoseSync;
  friend class JointSet;

  float mass_ = 1.f;
  float drag_ = 0.f;
  float angularDrag_ = 0.05f;
  bool useGravity_ = true;
  bool isKinematic_ = false;
  CollisionDetectionMode collisionDetectionMode_ = CollisionDetectionMode::Discrete;
  RigidbodyConstraints constraints_ = RigidbodyConstraints::None;

  // Held while the body is not in a world, handed to it when it joins.
  Vector3 velocity_{0.f};
  Vector3 angularVelocity_{0.f};
  Vector3 pendingForce_{0.f};
  Vector3 pendingTorque_{0.f};
  bool sleeping_ = false;

  PhysicsWorld* world_ = nullptr;
  int slot_ = -1;
};

}  // namespace engine
