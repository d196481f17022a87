/*
 * Fits a panel to the usable part of the screen by turning a pixel rectangle into anchor
 * fractions. Refresh gets the rectangle and calls ApplySafeArea when it, the screen size or the
 * orientation has changed; Awake runs it once, and Update repeats it while refreshInUpdate is set.
 * The rectangle is the screen's own, or comes from a device table when authoring is on and Sim
 * names a device.
 */
#include "ui/UISafeArea.h"

#include <fmt/format.h>

#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(UISafeArea) {
  type.Field("refreshInUpdate", &UISafeArea::refreshInUpdate)
      .Field("ConformX", &UISafeArea::conformX)
      .Field("ConformY", &UISafeArea::conformY)
      .Field("Logging", &UISafeArea::logging);
}

UISafeArea::SimDevice UISafeArea::Sim = UISafeArea::SimDevice::None;
bool UISafeArea::authoring = false;

// Each table holds the portrait rectangle, then the landscape one, as x, y, width and height in
// fractions of the screen. Here portrait starts at 102 of 2436 and ends at 102 + 2202 = 2304,
// which leaves 132 at the far end.
const UISafeArea::Table UISafeArea::NSA_iPhoneX = {
    engine::Rect{0.f, 102.f / 2436.f, 1.f, 2202.f / 2436.f},
    engine::Rect{132.f / 2436.f, 63.f / 1125.f, 2172.f / 2436.f, 1062.f / 1125.f}};
const UISafeArea::Table UISafeArea::NSA_iPhoneXsMax = {
    engine::Rect{0.f, 102.f / 2688.f, 1.f, 2454.f / 2688.f},
    engine::Rect{132.f / 2688.f, 63.f / 1242.f, 2424.f / 2688.f, 1179.f / 1242.f}};
// The two Pixel tables differ only in landscape: the usable 2789 of 2960 start at 0 in this one
// and at 171 in the next, where 171 + 2789 = 2960.
const UISafeArea::Table UISafeArea::NSA_Pixel3XL_LSL = {engine::Rect{0.f, 0.f, 1.f, 2789.f / 2960.f},
                                                        engine::Rect{0.f, 0.f, 2789.f / 2960.f, 1.f}};
const UISafeArea::Table UISafeArea::NSA_Pixel3XL_LSR = {engine::Rect{0.f, 0.f, 1.f, 2789.f / 2960.f},
                                                        engine::Rect{171.f / 2960.f, 0.f, 2789.f / 2960.f, 1.f}};

// Names must match exactly, including case; an unknown one gives nullopt.
std::optional<UISafeArea::SimDevice> UISafeArea::SimDeviceFromName(const std::string& name) {
  for (const auto& [text, value] : EnumNames(static_cast<SimDevice*>(nullptr)))
    if (text == name) return static_cast<SimDevice>(value);
  return std::nullopt;
}

const UISafeArea::Table& UISafeArea::TableOf(SimDevice device) {
  switch (device) {
    case SimDevice::iPhoneXsMax: return NSA_iPhoneXsMax;
    case SimDevice::Pixel3XL_LSL: return NSA_Pixel3XL_LSL;
    case SimDevice::Pixel3XL_LSR: return NSA_Pixel3XL_LSR;
    // None would land here too, but GetSafeArea returns before asking for its table.
    default: return NSA_iPhoneX;
  }
}

void UISafeArea::Awake() {
  Panel = GetComponent<engine::RectTransform>();
  if (!Panel) {
    runtime().log().LogError("Cannot apply safe area - no RectTransform found on " + gameObject().Name());
    // The whole object is destroyed, not just this component, and Refresh is skipped.
    runtime().Destroy(gameObject());
    return;
  }
  Refresh();
}

void UISafeArea::Update() {
  if (refreshInUpdate) Refresh();
}

engine::Rect UISafeArea::GetSafeArea() const {
  const engine::Screen& screen = runtime().screen();
  if (!authoring || Sim == SimDevice::None) return screen.SafeArea();
  const auto w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
  // A square screen counts as landscape.
  const engine::Rect& n = TableOf(Sim)[screen.Width() < screen.Height() ? 0 : 1];
  // Scales the fractions to the current screen: at 1125 by 2436, the portrait iPhoneX entry gives
  // y 102 and height 2202 again.
  return {n.x * w, n.y * h, n.width * w, n.height * h};
}

void UISafeArea::Refresh() {
  const engine::Rect r = GetSafeArea();
  const engine::Screen& screen = runtime().screen();
  const engine::Vector2Int size(screen.Width(), screen.Height());
  // The size is compared as well, because the same rectangle on a resized screen gives different
  // anchors.
  if (r == LastSafeArea && size == LastScreenSize && screen.Orientation() == LastOrientation) return;
  LastScreenSize = size;
  LastOrientation = screen.Orientation();
  ApplySafeArea(r);
}

void UISafeArea::ApplySafeArea(engine::Rect r) {
  // Stored before the conform flags alter it; otherwise Refresh would compare a changed rectangle
  // with the raw one and apply it again on every call.
  LastSafeArea = r;
  const engine::Screen& screen = runtime().screen();
  const auto w = static_cast<float>(screen.Width()), h = static_cast<float>(screen.Height());
  // An axis that does not conform takes the full extent, so its anchors become 0 and 1.
  if (!conformX) {
    r.x = 0.f;
    r.width = w;
  }
  if (!conformY) {
    r.y = 0.f;
    r.height = h;
  }
  // Guards the divisions against a screen without size. At a height of 2436, y 102 and height 2202
  // give anchors of about 0.042 and 0.946.
  if (screen.Width() > 0 && screen.Height() > 0) {
    const engine::Vector2 min(r.x / w, r.y / h);
    const engine::Vector2 max((r.x + r.width) / w, (r.y + r.height) / h);
    // Written as "at least 0" so that a NaN fails it.
    if (min.x >= 0.f && min.y >= 0.f && max.x >= 0.f && max.y >= 0.f)
      if (engine::RectTransform* panel = Panel.Get()) {
        panel->SetAnchorMin(min);
        panel->SetAnchorMax(max);
      }
  }
  if (logging)
    runtime().log().Log(fmt::format("New safe area applied to {}: x={}, y={}, w={}, h={} on full extents w={}, h={}",
                                    gameObject().Name(), r.x, r.y, r.width, r.height, screen.Width(),
                                    screen.Height()));
}

}  // namespace game
