/*
 * Keeps the display size at zero or more and answers the safe area, worked out from the current
 * size until one is set.
 */
#include "platform/render/Screen.h"

#include <algorithm>

namespace engine {

void Screen::SetSize(int width, int height) {
  width_ = std::max(0, width);
  height_ = std::max(0, height);
}

Rect Screen::SafeArea() const {
  if (!safeAreaSet_) return {0.f, 0.f, static_cast<float>(width_), static_cast<float>(height_)};
  return safeArea_;
}

void Screen::SetSafeArea(const Rect& area) {
  safeArea_ = area;
  safeAreaSet_ = true;
}

}  // namespace engine
