#pragma once

#include <vector>

#include "platform/object/Ref.h"

namespace engine {

class Animator;

// Advances the enabled animators once per frame. An animator joins while it is enabled on an active
// object; one enabled during the animators' pass is first advanced in the next frame.
class AnimationSystem {
 public:
  AnimationSystem() = default;
  AnimationSystem(const AnimationSystem&) = delete;

  // Advances every enabled animator: states, transitions, events, root motion.
  void Update(float dt);

  void Register(Animator& animator);
  void Unregister(Animator& animator);
  size_t Count() const { return animators_.size(); }

 private:
  std::vector<Ref<Animator>> animators_;
  std::vector<Ref<Animator>> passScratch_;  // Update's copy, kept for its storage
};

}  // namespace engine
