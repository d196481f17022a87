/*
 * Simulates a social SDK with direct calls: Initialize sets the flag that ActivateApp tests and
 * stores the callback that SetGameShown calls.
 */
#include "platform/services/SocialSdk.h"

#include "platform/services/DebugLog.h"

namespace engine {

void SocialSdk::Initialize(std::function<void()> onComplete, std::function<void(bool)> onVisibility) {
  onVisibility_ = std::move(onVisibility);
  // Set before onComplete runs, so that callback can already check the result and call
  // ActivateApp.
  initialized_ = !failInitialization_;
  if (!initialized_) log_.LogWarning("social sdk: initialisation failed");
  if (onComplete) onComplete();
}

void SocialSdk::ActivateApp() {
  if (!initialized_) {
    log_.LogWarning("social sdk: ActivateApp before a successful initialisation is ignored");
    return;
  }
  ++activations_;
}

void SocialSdk::SetGameShown(bool shown) {
  gameShown_ = shown;
  // A copy: the callback may initialise again and replace the stored one.
  if (auto callback = onVisibility_) callback(shown);
}

}  // namespace engine
