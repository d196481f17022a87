#pragma once

#include "platform/object/LayerMask.h"

namespace game {

class LayerMaskUtils {
 public:
  // The mask's bit for layer mod 32, read as a signed 32-bit value and tested for > 0: layer 31's
  // bit makes the value negative, so layer 31 is never reported as included.
  static bool Includes(const engine::LayerMask& mask, int layer);

  LayerMaskUtils() = delete;
};

}  // namespace game
