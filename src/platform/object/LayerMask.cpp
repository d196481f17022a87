// A layer mask is read from a number or from a list of layer names; the reading lives here so the
// header that every component with a mask includes needs no JSON.
#include "platform/object/LayerMask.h"

#include <limits>
#include <string>

#include "platform/object/Reflection.h"

namespace engine {

void Codec<LayerMask>::Load(const Json& j, LayerMask& mask, LoadContext& ctx) {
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

Json Codec<LayerMask>::Save(const LayerMask& mask) { return mask.value; }

}  // namespace engine
