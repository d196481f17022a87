#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

// A UI sprite, optionally drawn only in part (fillAmount 0..1).
class Image : public Graphic {
  GRENADIER_OBJECT(Image, Graphic)

 public:
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
  float FillAmount() const { return fillAmount_; }
  void SetFillAmount(float amount) { fillAmount_ = amount < 0.f ? 0.f : amount > 1.f ? 1.f : amount; }

 private:
  std::string sprite_;
  float fillAmount_ = 1.f;
};

}  // namespace engine
