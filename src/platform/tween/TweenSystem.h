#pragma once

namespace engine {

class Runtime;

// The tweening library's tweens (placeholder until tweening lands).
class TweenSystem {
 public:
  explicit TweenSystem(Runtime& runtime) : runtime_(runtime) {}
  TweenSystem(const TweenSystem&) = delete;
  // Advances every running tween once.
  void Update() {}

 private:
  [[maybe_unused]] Runtime& runtime_;
};

}  // namespace engine
