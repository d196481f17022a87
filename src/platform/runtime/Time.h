#pragma once

namespace engine {

// The frame clock. In headless runs it is simulated: every frame advances by the same delta.
struct Time {
  float deltaTime = 0.f;          // scaled; during fixed steps, the fixed step
  float unscaledDeltaTime = 0.f;  // real time of the frame
  float timeScale = 1.f;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.f / 3.f;
  double time = 0.0;          // scaled seconds since start
  double unscaledTime = 0.0;  // real seconds since start
  double fixedTime = 0.0;
  long long frameCount = 0;
  bool inFixedStep = false;

  float DeltaTime() const { return deltaTime; }
  float UnscaledDeltaTime() const { return unscaledDeltaTime; }
  float TimeScale() const { return timeScale; }
  void SetTimeScale(float scale) { timeScale = scale < 0.f ? 0.f : scale; }
};

}  // namespace engine
