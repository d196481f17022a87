#pragma once

#include <memory>
#include <utility>

#include "platform/object/Component.h"
#include "platform/render/Material.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace engine {

// Base of the components that draw their object with a material. Not added on its own: see
// MeshRenderer and SpriteRenderer.
class Renderer : public Component {
  GRENADIER_OBJECT(Renderer, Component)

 public:
  ~Renderer() override;

  // The material as assigned, shared with every renderer that uses it; this renderer's own copy once
  // material() has made one.
  Material* sharedMaterial() const { return instance_ ? instance_.get() : material_.Get(); }
  void SetSharedMaterial(Material* material);
  // This renderer's own copy of its material, made from the shared one on first access and kept, so
  // changing it touches no other renderer. Null while no material is assigned.
  Material* material();
  // Assigns a material as is (no copy), dropping any copy made before.
  void SetMaterial(Material* material) { SetSharedMaterial(material); }

  // Per-renderer overrides of the material's values, copied in and out.
  void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
  void SetPropertyBlock(MaterialPropertyBlock&& block) { block_ = std::move(block); }
  // Replaces `block`'s contents with this renderer's overrides (empty when none are set).
  void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
  bool HasPropertyBlock() const { return !block_.IsEmpty(); }

 protected:
  Renderer();

 private:
  Ref<Material> material_;  // the assigned asset; clones copy this one
  std::unique_ptr<Material> instance_;
  MaterialPropertyBlock block_;
};

}  // namespace engine
