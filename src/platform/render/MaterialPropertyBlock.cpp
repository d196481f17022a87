/*
 * Looks up named shader values, with zero defaults, and converts them from and to JSON. The JSON
 * type alone decides which of the two maps an entry lands in, so Load and Save must agree on it.
 */
#include "platform/render/MaterialPropertyBlock.h"

namespace engine {

float MaterialPropertyBlock::GetFloat(const std::string& name) const {
  auto it = floats_.find(name);
  return it == floats_.end() ? 0.f : it->second;
}

Color MaterialPropertyBlock::GetColor(const std::string& name) const {
  auto it = colors_.find(name);
  return it == colors_.end() ? Color(0.f) : it->second;
}

void Codec<MaterialPropertyBlock>::Load(const Json& j, MaterialPropertyBlock& block, LoadContext& ctx) {
  if (!j.is_object()) return codec::Expected(ctx, "an object of property names to numbers or colours", j);
  // Entries gather in a fresh block that replaces the old one whole, so names absent from the JSON
  // disappear. An entry of the wrong kind, such as an array of three numbers, is left out while
  // the others still load.
  MaterialPropertyBlock loaded;
  for (const auto& [name, value] : j.items()) {
    LoadContext::Scope scope(ctx, name);
    if (value.is_number()) {
      float f = 0.f;
      Codec<float>::Load(value, f, ctx);
      loaded.SetFloat(name, f);
    } else if (value.is_array() && value.size() == 4) {
      Color c(0.f);
      Codec<Color>::Load(value, c, ctx);
      loaded.SetColor(name, c);
    } else {
      codec::Expected(ctx, "a number (float property) or four numbers (colour property)", value);
    }
  }
  block = std::move(loaded);
}

Json Codec<MaterialPropertyBlock>::Save(const MaterialPropertyBlock& block) {
  Json out = Json::object();
  for (const auto& [name, value] : block.Floats()) out[name] = value;
  // Colours are written second, so a name held in both maps comes out as its colour.
  for (const auto& [name, value] : block.Colors()) out[name] = Codec<Color>::Save(value);
  return out;
}

}  // namespace engine
