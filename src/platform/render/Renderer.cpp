/*
 * Keeps an assigned material shared until a renderer asks for its own, then clones it once and
 * hands out that clone until the next assignment.
 */
#include "platform/render/Renderer.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(Renderer) { type.Field("material", &Renderer::material_); }

Renderer::Renderer() = default;
Renderer::~Renderer() = default;

void Renderer::SetSharedMaterial(Material* material) {
  // Storing our own clone as the assigned material would leave material_ referring to an object
  // that the reset below destroys.
  if (material && material == instance_.get()) return;  // already ours
  material_ = Ref<Material>(material);
  instance_.reset();
}

Material* Renderer::material() {
  if (!instance_) {
    Material* shared = material_.Get();
    if (!shared) return nullptr;
    instance_ = shared->Clone();
  }
  return instance_.get();
}

}  // namespace engine
