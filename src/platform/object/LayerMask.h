#pragma once

#include <cstdint>

#include "platform/object/TypeInfo.h"

namespace engine {

// A set of layers; written in content as a number or as a list of layer names.
struct LayerMask {
  std::uint32_t value = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
};

template <>
struct Codec<LayerMask> {
  static void Load(const Json& j, LayerMask& mask, LoadContext& ctx);
  static Json Save(const LayerMask& mask);
  static void Copy(const LayerMask& s, LayerMask& d, const CloneMap&) { d = s; }
};

}  // namespace engine
