#pragma once

#include <memory>
#include <string>

#include "platform/content/DataAsset.h"
#include "platform/render/MaterialPropertyBlock.h"

namespace engine {

// A shader and the values of its named properties. A document under content/:
// {"type": "Material", "shader": "Standard", "properties": {"_Color": [1, 1, 1, 1], "_Glow": 0}}.
class Material : public DataAsset {
  GRENADIER_OBJECT(Material, DataAsset)

 public:
  const std::string& Shader() const { return shader_; }
  void SetShader(std::string shader) { shader_ = std::move(shader); }

  void SetFloat(const std::string& name, float value) { properties_.SetFloat(name, value); }
  float GetFloat(const std::string& name) const { return properties_.GetFloat(name); }
  void SetColor(const std::string& name, const Color& value) { properties_.SetColor(name, value); }
  Color GetColor(const std::string& name) const { return properties_.GetColor(name); }
  bool HasProperty(const std::string& name) const {
    return properties_.HasFloat(name) || properties_.HasColor(name);
  }
  const MaterialPropertyBlock& Properties() const { return properties_; }
  // How often the main texture repeats across the surface, per axis (line renderers tile along x).
  Vector2 MainTextureScale() const { return mainTextureScale_; }
  void SetMainTextureScale(const Vector2& scale) { mainTextureScale_ = scale; }

  // A copy with the same shader and values, named "<name> (Instance)"; it belongs to no document.
  std::unique_ptr<Material> Clone() const;

 private:
  std::string shader_;
  MaterialPropertyBlock properties_;
  Vector2 mainTextureScale_{1.f, 1.f};
};

}  // namespace engine
