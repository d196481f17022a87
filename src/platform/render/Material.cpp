/*
 * Makes a material reflectable and copyable: Clone copies the shader, properties and texture scale
 * by value, so a later change to the copy leaves the source as it was.
 */
#include "platform/render/Material.h"
#include "platform/object/Reflection.h"

namespace engine {

GRENADIER_REFLECT(Material) {
  type.Field("shader", &Material::shader_)
      .Field("properties", &Material::properties_)
      .Field("mainTextureScale", &Material::mainTextureScale_);
}

std::unique_ptr<Material> Material::Clone() const {
  auto copy = std::make_unique<Material>();
  copy->SetName(Name() + " (Instance)");
  copy->shader_ = shader_;
  copy->properties_ = properties_;
  copy->mainTextureScale_ = mainTextureScale_;
  return copy;
}

}  // namespace engine
