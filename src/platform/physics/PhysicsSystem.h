#pragma once

namespace engine {

class Runtime;

// Physics worlds, bodies, colliders and queries (placeholder until the physics engine lands).
class PhysicsSystem {
 public:
  explicit PhysicsSystem(Runtime& runtime) : runtime_(runtime) {}
  PhysicsSystem(const PhysicsSystem&) = delete;
  // The fixed step of every world but the hand-stepped ones, then the trigger and collision callbacks.
  void FixedStep(float dt) { (void)dt; }

 private:
  [[maybe_unused]] Runtime& runtime_;
};

}  // namespace engine
