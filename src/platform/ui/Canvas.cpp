/*
 * Keeps a process-wide list of enabled canvases and converts between screen pixels and canvas
 * units. OnEnable and OnDisable maintain the list in enabling order; AllCanvases prunes freed
 * entries and sorts the active ones for drawing. Size and both conversions go through ScaleFactor,
 * computed afresh on each call, so they follow screen and field changes at once.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(Canvas) {
  type.Field("referenceResolution", &Canvas::referenceResolution)
      .Field("screenMatchMode", &Canvas::screenMatchMode)
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
      .Field("sortingOrder", &Canvas::sortingOrder);
}

namespace {

// Weak: a canvas freed with its runtime reads as missing.
std::vector<Ref<Canvas>>& EnabledCanvases() {
  static std::vector<Ref<Canvas>> canvases;
  return canvases;
}

}  // namespace

void Canvas::OnEnable() {
  auto& canvases = EnabledCanvases();
  const Ref<Canvas> self(this);
  // A canvas already listed keeps its place, and with it its rank among equal sorting orders.
  if (std::find(canvases.begin(), canvases.end(), self) == canvases.end()) canvases.push_back(self);
}

void Canvas::OnDisable() {
  auto& canvases = EnabledCanvases();
  canvases.erase(std::remove(canvases.begin(), canvases.end(), Ref<Canvas>(this)), canvases.end());
}

std::vector<Canvas*> Canvas::allCanvases() {
  std::vector<Canvas*> out;
  AllCanvases(out);
  return out;
}

void Canvas::AllCanvases(std::vector<Canvas*>& out) {
  auto& canvases = EnabledCanvases();
  // Freed canvases must go first, since the loop below dereferences each entry unchecked. Orders
  // 1, 0, 1 for A, B, C come out as B, A, C.
  canvases.erase(std::remove(canvases.begin(), canvases.end(), nullptr), canvases.end());
  out.clear();
  // Each goes after those of its order already in: stable, and without stable_sort's buffer.
  auto before = [](const Canvas* a, const Canvas* b) { return a->sortingOrder < b->sortingOrder; };
  for (const Ref<Canvas>& ref : canvases)
    if (ref->IsActiveAndEnabled()) out.insert(std::upper_bound(out.begin(), out.end(), ref.Get(), before), ref.Get());
}

float Canvas::ScaleFactor() const {
  const Screen& screen = runtime().screen();
  const float w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
  // This guard also keeps the logarithms below finite and the factor above zero, so Size and
  // ScreenToCanvas can divide by it.
  if (w <= 0.f || h <= 0.f || referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
  const float byWidth = w / referenceResolution.x, byHeight = h / referenceResolution.y;
  switch (screenMatchMode) {
    case ScreenMatchMode::Shrink: return std::min(byWidth, byHeight);
    case ScreenMatchMode::Expand: return std::max(byWidth, byHeight);
    case ScreenMatchMode::MatchWidthOrHeight: break;
  }
  const float match = std::clamp(matchWidthOrHeight, 0.f, 1.f);
  // A 2160x1920 screen on a 1080x1920 reference has ratios 2 and 1: a match of 0.5 gives about
  // 1.41, while Shrink gives 1 and Expand 2.
  return std::exp2(std::log2(byWidth) * (1.f - match) + std::log2(byHeight) * match);
}

Vector2 Canvas::Size() const {
  const Screen& screen = runtime().screen();
  return Vector2(static_cast<float>(screen.Width()), static_cast<float>(screen.Height())) / ScaleFactor();
}

Vector2 Canvas::ScreenToCanvas(const Vector2& screen) const { return screen / ScaleFactor(); }
Vector2 Canvas::CanvasToScreen(const Vector2& canvas) const { return canvas * ScaleFactor(); }

}  // namespace engine
