#pragma once

#include <functional>

namespace engine {

class DebugLog;

// The social platform's SDK, simulated: initialisation completes at once (onComplete is called
// whether or not it succeeded, as the real SDK does; the caller checks IsInitialized), and
// SetGameShown plays the SDK covering and uncovering the game.
class SocialSdk {
 public:
  explicit SocialSdk(DebugLog& log) : log_(log) {}

  void Initialize(std::function<void()> onComplete = {},
                  std::function<void(bool isGameShown)> onVisibility = {});
  bool IsInitialized() const { return initialized_; }
  // Counted only once initialised; before that it is refused with a warning.
  void ActivateApp();
  int ActivationCount() const { return activations_; }

  // For tests and the simulation.
  void SetFailInitialization(bool fail) { failInitialization_ = fail; }
  // Calls the visibility callback given to Initialize, if any.
  void SetGameShown(bool shown);
  bool IsGameShown() const { return gameShown_; }

 private:
  DebugLog& log_;
  bool initialized_ = false;
  bool failInitialization_ = false;
  bool gameShown_ = true;
  int activations_ = 0;
  std::function<void(bool)> onVisibility_;
};

}  // namespace engine
