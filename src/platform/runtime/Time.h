#pragma once

#include <algorithm>
#include <cmath>

namespace engine {

// The frame clock. In headless runs it is simulated: every frame advances by the same delta.
struct Time {
  static constexpr float kMaxTimeScale = 100.f;

  float deltaTime = 0.f;          // scaled; during fixed steps, the fixed step
  float unscaledDeltaTime = 0.f;  // real time of the frame
  float timeScale = 1.f;          // 0..kMaxTimeScale; the frame puts a bad written value right
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.f / 3.f;  // the most scaled time one frame may cover, fixed steps included
  double time = 0.0;          // scaled seconds since start
  double unscaledTime = 0.0;  // real seconds since start
  double fixedTime = 0.0;
  long long frameCount = 0;
  bool inFixedStep = false;

  float DeltaTime() const { return deltaTime; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime; }
  float TimeScale() const { return timeScale; }
  // NaN is ignored; anything else is held to 0..kMaxTimeScale.
  void SetTimeScale(float scale) {
    if (!std::isnan(scale)) timeScale = std::clamp(scale, 0.f, kMaxTimeScale);
  }
};

}  // namespace engine
