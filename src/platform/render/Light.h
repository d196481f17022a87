/*
 * Holds a light's settings as plain data: the setters store what they are given without a range
 * check, and the getters return it unchanged.
 */
#pragma once

#include "platform/object/Component.h"

namespace engine {

// The numbers are repeated in the table below, so a change here has to be made there too.
enum class LightType { Spot = 0, Directional = 1, Point = 2 };
GRENADIER_ENUM(LightType, {"Spot", 0}, {"Directional", 1}, {"Point", 2})

// A light source of the scene.
class Light : public Component {
  GRENADIER_OBJECT(Light, Component)

 public:
  LightType GetType() const { return type_; }
  void SetType(LightType type) { type_ = type; }
  engine::Color GetColor() const { return color_; }
  void SetColor(const engine::Color& color) { color_ = color; }
  float Intensity() const { return intensity_; }
  void SetIntensity(float intensity) { intensity_ = intensity; }
  float Range() const { return range_; }
  void SetRange(float range) { range_ = range; }
  float SpotAngle() const { return spotAngle_; }
  void SetSpotAngle(float degrees) { spotAngle_ = degrees; }

 private:
  LightType type_ = LightType::Point;
  engine::Color color_{1.f};
  float intensity_ = 1.f;
  float range_ = 10.f;
  // In degrees, as SetSpotAngle takes it.
  float spotAngle_ = 30.f;
};

}  // namespace engine
