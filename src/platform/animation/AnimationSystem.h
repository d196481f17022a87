#pragma once

namespace engine {

class Runtime;

// Animators (placeholder until animation lands).
class AnimationSystem {
 public:
  explicit AnimationSystem(Runtime& runtime) : runtime_(runtime) {}
  AnimationSystem(const AnimationSystem&) = delete;
  // Advances every enabled animator: states, transitions, events, root motion.
  void Update(float dt) { (void)dt; }

 private:
  [[maybe_unused]] Runtime& runtime_;
};

}  // namespace engine
