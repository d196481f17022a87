#pragma once

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace engine {
class LineRenderer;
class Material;
}  // namespace engine

namespace game {

// Free-hand drawing with the primary pointer: each press starts a new line from drawingPrefab in a
// random colour (and randomises the shader's "width" and "heigth" of `material`); while held, each
// frame adds the point the main camera sees under the pointer at a depth of DRAW_DEPTH.
class LineDraw : public engine::Component {
  GRENADIER_OBJECT(LineDraw, engine::Component)

 public:
  static constexpr float LINE_WIDTH = 0.15f;
  static constexpr float DRAW_DEPTH = 10.f;

  void Update() override;

  engine::Ref<engine::GameObject> drawingPrefab;
  engine::Ref<engine::Material> material;

  engine::LineRenderer* CurrentLine() const { return lineRenderer.Get(); }
  engine::Color RandomColor() const { return randomColor; }

 private:
  void Randomise();

  engine::Ref<engine::LineRenderer> lineRenderer;
  engine::Color randomColor{1.f};
};

}  // namespace game
