#pragma once

#include <map>
#include <string>

#include "platform/math/Math.h"
#include "platform/memory/SmallBlocks.h"
#include "platform/object/Codecs.h"

namespace engine {

// Named shader values (floats and colours) that override a material's for one renderer. Also the
// property table of a Material.
class MaterialPropertyBlock {
 public:
  // Effects set and clear properties many times a second (a hit's flash, a fade): the entries come
  // from the recycled small blocks.
  template <class V>
  using Map = std::map<std::string, V, std::less<std::string>, small_blocks::Allocator<std::pair<const std::string, V>>>;

  void SetFloat(const std::string& name, float value) { floats_[name] = value; }
  // 0 when the block has no such float.
  float GetFloat(const std::string& name) const;
  bool HasFloat(const std::string& name) const { return floats_.count(name) != 0; }
  void SetColor(const std::string& name, const Color& value) { colors_[name] = value; }
  // Transparent black when the block has no such colour.
  Color GetColor(const std::string& name) const;
  bool HasColor(const std::string& name) const { return colors_.count(name) != 0; }

  bool IsEmpty() const { return floats_.empty() && colors_.empty(); }
  void Clear() {
    floats_.clear();
    colors_.clear();
  }
  const Map<float>& Floats() const { return floats_; }
  const Map<Color>& Colors() const { return colors_; }

  friend bool operator==(const MaterialPropertyBlock& a, const MaterialPropertyBlock& b) {
    return a.floats_ == b.floats_ && a.colors_ == b.colors_;
  }

 private:
  Map<float> floats_;
  Map<Color> colors_;
};

// Written as an object of property names: a number is a float, four numbers a colour,
// {"_Glow": 0.5, "_Color": [1, 0, 0, 1]}.
template <>
struct Codec<MaterialPropertyBlock> {
  static void Load(const Json& j, MaterialPropertyBlock& block, LoadContext& ctx);
  static Json Save(const MaterialPropertyBlock& block);
  static void Copy(const MaterialPropertyBlock& s, MaterialPropertyBlock& d, const CloneMap&) { d = s; }
};

}  // namespace engine
