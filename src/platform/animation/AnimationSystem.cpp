#include "platform/animation/AnimationSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Runtime.h"

namespace engine {

void AnimationSystem::Register(Animator& animator) {
  const Ref<Animator> ref(animator);
  if (std::find(animators_.begin(), animators_.end(), ref) == animators_.end()) animators_.push_back(ref);
}

void AnimationSystem::Unregister(Animator& animator) {
  const Ref<Animator> ref(animator);
  animators_.erase(std::remove(animators_.begin(), animators_.end(), ref), animators_.end());
}

void AnimationSystem::Update(float dt) {
  animators_.erase(std::remove(animators_.begin(), animators_.end(), nullptr), animators_.end());
  // A copy: events may enable, disable or create animators. Its storage is kept from frame to frame
  // (taken while in use, so an update run from an event would make its own).
  std::vector<Ref<Animator>> pass = std::move(passScratch_);
  pass.assign(animators_.begin(), animators_.end());
  for (const Ref<Animator>& ref : pass) {
    Animator* animator = ref.Get();
    if (!animator || !animator->IsActiveAndEnabled()) continue;
    GuardedCall(*animator, "Advance", [&] { animator->Advance(dt); });
  }
  pass.clear();
  passScratch_ = std::move(pass);
}

}  // namespace engine
