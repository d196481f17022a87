#pragma once

#include <cstdint>

#include "platform/object/Codecs.h"

namespace engine {

// A set of layers; written in content as a number or as a list of layer names.
struct LayerMask {
  std::uint32_t value = 0;
  bool Contains(int layer) const { return layer >= 0 && layer < 32 && ((value >> layer) & 1u); }
};

template <>
struct Codec<LayerMask> {
  static void Load(const Json& j, LayerMask& mask, LoadContext& ctx) {
    if (j.is_number_integer()) {
      // 32 bits, written unsigned or as a signed 32-bit pattern (-1 for every layer).
      long long number = 0;
      if (codec::IntegerIn(j, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::uint32_t>::max(), number))
        mask.value = static_cast<std::uint32_t>(number);
      else
        codec::Expected(ctx, "a 32-bit layer mask", j);
      return;
    }
    if (!j.is_array()) {
      codec::Expected(ctx, "a layer mask (a number or a list of layer names)", j);
      return;
    }
    std::uint32_t value = 0;
    for (size_t i = 0; i < j.size(); ++i) {
      LoadContext::Scope scope(ctx, i);
      const int layer = j[i].is_string() ? ctx.LayerFromName(j[i].get<std::string>()) : -1;
      if (layer < 0) codec::Expected(ctx, "a layer name from physics.json", j[i]);
      else value |= 1u << layer;
    }
    mask.value = value;
  }
  static Json Save(const LayerMask& mask) { return mask.value; }
  static void Copy(const LayerMask& s, LayerMask& d, const CloneMap&) { d = s; }
};

}  // namespace engine
