#pragma once

#include "platform/object/Component.h"

namespace engine {
class LineRenderer;
}

namespace game {

// A closed ring of a fixed number of vertices in the object's local x-z plane. Each property write
// regenerates it at once, as does every enabling.
class FXLineRendererCircle : public engine::Component {
  GRENADIER_OBJECT(FXLineRendererCircle, engine::Component)

 public:
  void OnEnable() override;

  int VertexCount() const { return vertexCount; }
  void SetVertexCount(int value);
  float LineWitdh() const { return lineWidth; }
  void SetLineWitdh(float value);
  float Radius() const { return radius; }
  void SetRadius(float value);
  // The line renderer of this object, looked up on first use and kept.
  engine::LineRenderer* LineRenderer();

 private:
  void Regenerate();

  int vertexCount = 40;
  float lineWidth = 0.2f;
  float radius = 2.f;
  engine::Ref<engine::LineRenderer> lineRenderer;
};

}  // namespace game
