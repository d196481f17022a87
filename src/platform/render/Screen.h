#pragma once

#include "platform/math/Math.h"
#include "platform/object/Codecs.h"

namespace engine {

class Runtime;

// A rectangle in pixels or in fractions, origin at the bottom left.
struct Rect {
  float x = 0.f;
  float y = 0.f;
  float width = 0.f;
  float height = 0.f;

  float XMax() const { return x + width; }
  float YMax() const { return y + height; }
  Vector2 Center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  // Edges count as inside.
  bool Contains(const Vector2& p) const { return p.x >= x && p.x <= x + width && p.y >= y && p.y <= y + height; }
  friend bool operator==(const Rect& a, const Rect& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
  }
};

// Written as [x, y, width, height].
template <>
struct Codec<Rect> {
  static void Load(const Json& j, Rect& r, LoadContext& ctx) {
    float f[4];
    if (codec::ReadFloats(j, f, 4, ctx)) r = {f[0], f[1], f[2], f[3]};
  }
  static Json Save(const Rect& r) { return Json::array({r.x, r.y, r.width, r.height}); }
  static void Copy(const Rect& s, Rect& d, const CloneMap&) { d = s; }
};

enum class ScreenOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };
GRENADIER_ENUM(ScreenOrientation, {"Unknown", 0}, {"Portrait", 1}, {"PortraitUpsideDown", 2}, {"LandscapeLeft", 3},
               {"LandscapeRight", 4}, {"AutoRotation", 5})

// The display the game draws on: size in pixels, orientation, the safe area (the part not covered by
// notches and rounded corners) and pixel density. Headless runs start as a 1080 x 1920 portrait phone
// at 440 dpi and may set any of it; window mode sets it from the window.
class Screen {
 public:
  static constexpr int kDefaultWidth = 1080;
  static constexpr int kDefaultHeight = 1920;
  static constexpr float kDefaultDpi = 440.f;

  explicit Screen(Runtime& runtime) : runtime_(runtime) {}
  Screen(const Screen&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Width over height, 1 for an empty screen.
  float Aspect() const { return width_ > 0 && height_ > 0 ? static_cast<float>(width_) / height_ : 1.f; }
  // A new size; a safe area that was never set follows it and stays the whole screen.
  void SetSize(int width, int height);
  ScreenOrientation Orientation() const { return orientation_; }
  void SetOrientation(ScreenOrientation orientation) { orientation_ = orientation; }
  Rect SafeArea() const;
  void SetSafeArea(const Rect& area);
  // Back to the whole screen, following later size changes.
  void ResetSafeArea() { safeAreaSet_ = false; }
  float Dpi() const { return dpi_; }
  void SetDpi(float dpi) { dpi_ = dpi; }

 private:
  [[maybe_unused]] Runtime& runtime_;
  int width_ = kDefaultWidth;
  int height_ = kDefaultHeight;
  ScreenOrientation orientation_ = ScreenOrientation::Portrait;
  Rect safeArea_;
  bool safeAreaSet_ = false;
  float dpi_ = kDefaultDpi;
};

}  // namespace engine
