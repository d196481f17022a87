#pragma once

namespace engine {

class Runtime;

// Screen size, orientation and safe area (placeholder until the camera and screen land).
class Screen {
 public:
  explicit Screen(Runtime& runtime) : runtime_(runtime) {}
  Screen(const Screen&) = delete;

 private:
  [[maybe_unused]] Runtime& runtime_;
};

}  // namespace engine
