#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace engine {

enum class ImageType { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
GRENADIER_ENUM(ImageType, {"Simple", 0}, {"Sliced", 1}, {"Tiled", 2}, {"Filled", 3})
enum class FillMethod { Horizontal = 0, Vertical = 1, Radial360 = 4 };
GRENADIER_ENUM(FillMethod, {"Horizontal", 0}, {"Vertical", 1}, {"Radial360", 4})

// A UI sprite. In Filled mode only part of it is drawn: `fillAmount` (0..1) of it along
// `fillMethod`, starting from `fillOrigin` (0 left or bottom, 1 right or top).
class Image : public Graphic {
  GRENADIER_OBJECT(Image, Graphic)

 public:
  const std::string& Sprite() const { return sprite_; }
  void SetSprite(std::string sprite) { sprite_ = std::move(sprite); }
  ImageType GetImageType() const { return type_; }
  void SetImageType(ImageType type) { type_ = type; }
  FillMethod GetFillMethod() const { return fillMethod_; }
  void SetFillMethod(FillMethod method) { fillMethod_ = method; }
  int FillOrigin() const { return fillOrigin_; }
  void SetFillOrigin(int origin) { fillOrigin_ = origin; }
  float FillAmount() const { return fillAmount_; }
  // Clamped to 0..1; a NaN reads as 0.
  void SetFillAmount(float amount) { fillAmount_ = amount > 0.f ? (amount < 1.f ? amount : 1.f) : 0.f; }

 private:
  std::string sprite_;
  ImageType type_ = ImageType::Simple;
  FillMethod fillMethod_ = FillMethod::Horizontal;
  int fillOrigin_ = 0;
  float fillAmount_ = 1.f;
};

}  // namespace engine
