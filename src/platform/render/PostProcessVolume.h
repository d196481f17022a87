#pragma once

#include <string>

#include "platform/object/Component.h"

namespace engine {

// Post-processing settings (a named profile) blended onto the camera image by weight.
class PostProcessVolume : public Component {
  GRENADIER_OBJECT(PostProcessVolume, Component)

 public:
  const std::string& Profile() const { return profile_; }
  void SetProfile(std::string profile) { profile_ = std::move(profile); }
  bool IsGlobal() const { return isGlobal_; }
  void SetIsGlobal(bool global) { isGlobal_ = global; }
  // 0 (no effect) to 1 (full effect).
  float Weight() const { return weight_; }
  void SetWeight(float weight) { weight_ = weight; }
  float Priority() const { return priority_; }
  void SetPriority(float priority) { priority_ = priority; }

 private:
  std::string profile_;
  bool isGlobal_ = true;
  float weight_ = 1.f;
  float priority_ = 0.f;
};

}  // namespace engine
