#pragma once

#include <memory>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace engine {

// Moves its object over its scene's navigation mesh: along a path to a destination, steering at
// speed with acceleration and turning at angularSpeed (degrees per second), or with a velocity that
// code sets each frame. The object stays on the mesh: wherever it moves, it is put back onto it.
class NavMeshAgent : public Component {
  GRENADIER_OBJECT(NavMeshAgent, Component)

 public:
  NavMeshAgent();
  ~NavMeshAgent() override;

  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  float AngularSpeed() const { return angularSpeed_; }
  void SetAngularSpeed(float degreesPerSecond) { angularSpeed_ = degreesPerSecond; }
  float Acceleration() const { return acceleration_; }
  void SetAcceleration(float acceleration) { acceleration_ = acceleration; }
  float StoppingDistance() const { return stoppingDistance_; }
  void SetStoppingDistance(float distance) { stoppingDistance_ = distance; }
  bool AutoBraking() const { return autoBraking_; }
  void SetAutoBraking(bool braking) { autoBraking_ = braking; }
  float BaseOffset() const { return baseOffset_; }
  void SetBaseOffset(float offset) { baseOffset_ = offset; }
  bool UpdatePosition() const { return updatePosition_; }
  void SetUpdatePosition(bool update) { updatePosition_ = update; }
  bool UpdateRotation() const { return updateRotation_; }
  void SetUpdateRotation(bool update) { updateRotation_ = update; }

  // Plans a path from where the agent stands to the nearest mesh point to target. False when the agent
  // is not on a mesh or the target is nowhere near one.
  bool SetDestination(const Vector3& target);
  Vector3 Destination() const;
  bool HasPath() const;
  void ResetPath();
  // Distance left along the path; 0 without one.
  float RemainingDistance() const;
  bool IsStopped() const { return isStopped_; }
  void SetIsStopped(bool stopped) { isStopped_ = stopped; }
  // Setting a velocity moves the agent by it at its next update instead of steering.
  Vector3 Velocity() const { return velocity_; }
  void SetVelocity(const Vector3& velocity);
  // Puts the agent on the mesh at the nearest point to position; false when there is none near.
  bool Warp(const Vector3& position);
  bool IsOnNavMesh() const;
  // Where the agent stands on the mesh.
  Vector3 NextPosition() const;

  void OnEnable() override;
  void Update() override;

 private:
  struct State;
  bool Place(const Vector3& position);
  void Replan();
  // The velocity that follows the path from start for one frame of dt seconds.
  Vector3 PathVelocity(const Vector3& start, const Vector3& velocity, float dt);

  float speed_ = 3.5f;
  float angularSpeed_ = 120.f;
  float acceleration_ = 8.f;
  float stoppingDistance_ = 0.f;
  bool autoBraking_ = true;
  float baseOffset_ = 0.f;
  bool updatePosition_ = true;
  bool updateRotation_ = true;
  bool isStopped_ = false;
  Vector3 velocity_{0.f};
  std::unique_ptr<State> state_;
};

}  // namespace engine
