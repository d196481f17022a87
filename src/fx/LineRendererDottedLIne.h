#pragma once

#include <vector>

#include "platform/math/Math.h"
#include "platform/object/Component.h"

namespace engine {
class LineRenderer;
class Renderer;
}  // namespace engine

namespace game {

// Copies 2D points into its line every frame and tiles the dot texture once per whole unit of the
// first segment's length. The line keeps its own vertex count: points past it are not drawn.
class LineRendererDottedLIne : public engine::Component {
  GRENADIER_OBJECT(LineRendererDottedLIne, engine::Component)

 public:
  void Start() override;
  void Update() override;

  std::vector<engine::Vector2> positions;

 private:
  engine::Ref<engine::LineRenderer> lR;
  engine::Ref<engine::Renderer> rend;
};

}  // namespace game
