#pragma once

#include "platform/render/Renderer.h"

namespace engine {

// Draws its object's mesh with its material.
class MeshRenderer : public Renderer {
  GRENADIER_OBJECT(MeshRenderer, Renderer)
};

}  // namespace engine
