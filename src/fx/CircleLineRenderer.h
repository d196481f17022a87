#pragma once

#include "platform/object/Component.h"

namespace engine {
class LineRenderer;
class Material;
}  // namespace engine

namespace game {

// The ring on the ground that shows the soldier's detection area: a plain or dotted circle in the
// object's local x-y plane, with as many segments as keep every chord within 0.01 units of the circle.
// Writing `radius` directly is picked up in the next frame (the range skill changes it at run time).
class CircleLineRenderer : public engine::Component {
  GRENADIER_OBJECT(CircleLineRenderer, engine::Component)

 public:
  static constexpr float DOTTED_LINE_TICKNESS_RATIO = 2.5f;
  static constexpr int NUM_CAP_VERTICES = 6;
  // More would not show; it also bounds a huge or infinite radius.
  static constexpr int MAX_SEGMENTS = 4096;

  // Segments for a ring of radius r: ceiling(2π / acos(2 (1 − 0.01 / r)² − 1)), at most MAX_SEGMENTS.
  static int SegmentCount(float r);

  void Start() override;
  void Update() override;

  // A radius of 0.1 or less (or not a number) hides the ring and leaves width and material as they were.
  void SetRadius(float pRadius);
  void SetWidth(float pWidth);
  // Regenerates only on a change.
  void SetIsDotted(bool pIsDotted);

  float radius = 2.f;
  float lineWidth = 0.05f;
  bool isDotted = false;
  engine::Ref<engine::Material> plainMaterial;
  engine::Ref<engine::Material> dottedMaterial;
  float s = 0.f;

 private:
  engine::LineRenderer* Line();

  engine::Ref<engine::LineRenderer> lineRenderer;
  float drawnRadius = 0.f;
  bool drawn = false;
};

}  // namespace game
