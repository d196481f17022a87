#pragma once

namespace engine {

class Runtime;

// Navigation meshes built from the scenes' static colliders (placeholder until navigation lands).
class NavigationSystem {
 public:
  explicit NavigationSystem(Runtime& runtime) : runtime_(runtime) {}
  NavigationSystem(const NavigationSystem&) = delete;

 private:
  [[maybe_unused]] Runtime& runtime_;
};

}  // namespace engine
