#pragma once

namespace engine {

class Runtime;

// Pointers and keys (placeholder until input lands).
class Input {
 public:
  explicit Input(Runtime& runtime) : runtime_(runtime) {}
  Input(const Input&) = delete;
  // Latches this frame's pointer and key events.
  void BeginFrame() {}

 private:
  [[maybe_unused]] Runtime& runtime_;
};

}  // namespace engine
