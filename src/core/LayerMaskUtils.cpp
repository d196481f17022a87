/*
 * Tests whether a mask holds a layer's bit.
 */
#include "core/LayerMaskUtils.h"

#include <cstdint>

namespace game {

bool LayerMaskUtils::Includes(const engine::LayerMask& mask, int layer) {
  // Masking keeps the shift defined; layer 33 tests bit 1.
  const std::uint32_t bit = 1u << (static_cast<unsigned>(layer) & 31u);
  return static_cast<std::int32_t>(mask.value & bit) > 0;
}

}  // namespace game
