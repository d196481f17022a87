#pragma once

#include <array>
#include <optional>
#include <string>

#include "platform/math/Math.h"
#include "platform/object/Component.h"
#include "platform/render/Screen.h"
#include "platform/ui/RectTransform.h"

namespace game {

// Fits its panel into the screen's safe area (the part not covered by notches and rounded corners)
// by setting the panel's anchors; a panel with zero offsets then fills exactly the safe area. It
// re-applies whenever the safe area, the screen size or the orientation changes.
//
// In authoring mode (window mode started for development with a device to simulate) it fits the
// panel to a simulated phone layout instead: `Sim` picks it, and EnableAuthoring turns the mode on.
// A normal run never simulates, whatever `Sim` says.
class UISafeArea : public engine::Component {
  GRENADIER_OBJECT(UISafeArea, engine::Component)

 public:
  enum class SimDevice { None = 0, iPhoneX = 1, iPhoneXsMax = 2, Pixel3XL_LSL = 3, Pixel3XL_LSR = 4 };
  using Table = std::array<engine::Rect, 2>;  // [0] portrait, [1] landscape; fractions, origin bottom left

  bool refreshInUpdate = false;
  static SimDevice Sim;

  // Authoring mode, for the window's development start; off by default and in every normal run.
  static void EnableAuthoring(bool enabled) { authoring = enabled; }
  static bool AuthoringEnabled() { return authoring; }
  // "iPhoneX", "iPhoneXsMax", "Pixel3XL_LSL", "Pixel3XL_LSR" or "None"; nothing for another name.
  static std::optional<SimDevice> SimDeviceFromName(const std::string& name);
  static const Table& TableOf(SimDevice device);

  void Awake() override;
  void Update() override;

  void Refresh();
  // In pixels.
  engine::Rect GetSafeArea() const;
  void ApplySafeArea(engine::Rect r);

  bool ConformX() const { return conformX; }
  void SetConformX(bool value) { conformX = value; }
  bool ConformY() const { return conformY; }
  void SetConformY(bool value) { conformY = value; }
  bool Logging() const { return logging; }
  void SetLogging(bool value) { logging = value; }

 private:
  static bool authoring;
  static const Table NSA_iPhoneX;
  static const Table NSA_iPhoneXsMax;
  static const Table NSA_Pixel3XL_LSL;
  static const Table NSA_Pixel3XL_LSR;

  engine::Ref<engine::RectTransform> Panel;
  engine::Rect LastSafeArea{0.f, 0.f, 0.f, 0.f};
  engine::Vector2Int LastScreenSize{0, 0};
  engine::ScreenOrientation LastOrientation = engine::ScreenOrientation::AutoRotation;
  bool conformX = true;
  bool conformY = true;
  bool logging = false;
};

GRENADIER_ENUM(UISafeArea::SimDevice, {"None", 0}, {"iPhoneX", 1}, {"iPhoneXsMax", 2}, {"Pixel3XL_LSL", 3},
               {"Pixel3XL_LSR", 4})

}  // namespace game
