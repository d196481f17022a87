#include <cmath>

#include <gtest/gtest.h>

#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// A 1080 x 1920 canvas on the default screen.
class RectGeometryTest : public ::testing::Test {
 protected:
  RectGeometryTest() : root(runtime.CreateGameObject("Canvas")) {
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>();
  }
  RectTransform& Rect(const char* name, GameObject& parent, Vector2 size) {
    GameObject& o = runtime.CreateGameObject(name);
    o.transform().SetParent(&parent.transform(), false);
    auto& rect = o.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    return rect;
  }
  static void ExpectNear(Vector2 actual, Vector2 expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
  }

  Runtime runtime;
  GameObject& root;
};

TEST_F(RectGeometryTest, AnchorsPivotAndPositionPlaceTheRectangleOnTheCanvas) {
  RectTransform& panel = Rect("Panel", root, {-80.f, 200.f});  // stretched across, 40 in from each side
  panel.SetAnchorMin({0.f, 0.f});
  panel.SetAnchorMax({1.f, 0.f});
  panel.SetPivot({0.5f, 0.f});
  panel.SetAnchoredPosition({0.f, 100.f});
  Vector2 c[4];
  panel.GetCanvasCorners(c);
  ExpectNear(c[0], {40.f, 100.f});
  ExpectNear(c[2], {1040.f, 300.f});

  RectTransform& icon = Rect("Icon", panel.gameObject(), {50.f, 50.f});
  icon.SetAnchorMin({1.f, 1.f});
  icon.SetAnchorMax({1.f, 1.f});
  icon.SetPivot({1.f, 1.f});
  icon.GetCanvasCorners(c);
  ExpectNear(c[0], {990.f, 250.f});
  ExpectNear(c[2], {1040.f, 300.f});
  const auto r = icon.GetRect();
  EXPECT_FLOAT_EQ(r.x, -50.f);
  EXPECT_FLOAT_EQ(r.width, 50.f);

  icon.SetLocalPivotPosition({0.f, 0.f});  // the pivot onto the parent's pivot
  ExpectNear(icon.LocalPivotPosition(), {0.f, 0.f});
  icon.GetCanvasCorners(c);
  ExpectNear(c[2], {540.f, 100.f});

  panel.SetSizeWithCurrentAnchors(RectTransform::Axis::Horizontal, 500.f);
  EXPECT_FLOAT_EQ(panel.RectSize().x, 500.f);
  EXPECT_FLOAT_EQ(panel.RectSize().y, 200.f);
}

TEST_F(RectGeometryTest, ScaleAndTurnAboutThePivotCarryIntoHitTesting) {
  RectTransform& card = Rect("Card", root, {200.f, 100.f});  // centred: 440..640 x 910..1010
  EXPECT_TRUE(card.ContainsCanvasPoint({445.f, 915.f}));
  card.SetLocalScale({0.5f, 0.5f, 1.f});
  EXPECT_FALSE(card.ContainsCanvasPoint({445.f, 915.f}));
  EXPECT_TRUE(card.ContainsCanvasPoint({495.f, 940.f}));
  card.SetLocalScale({1.f, 1.f, 1.f});
  card.SetLocalEulerAngles({0.f, 0.f, 90.f});  // now 100 wide and 200 tall
  EXPECT_TRUE(card.ContainsCanvasPoint({540.f, 1030.f}));
  EXPECT_FALSE(card.ContainsCanvasPoint({630.f, 960.f}));

  RectTransform& child = Rect("Child", card.gameObject(), {20.f, 20.f});
  child.SetAnchoredPosition({50.f, 0.f});  // along the card's turned x axis: straight up
  Vector2 c[4];
  child.GetCanvasCorners(c);
  ExpectNear((c[0] + c[2]) * 0.5f, {540.f, 1010.f});

  card.SetLocalScale({0.f, 1.f, 1.f});
  EXPECT_FALSE(card.ContainsCanvasPoint({540.f, 960.f})) << "scaled to nothing, nothing hits it";
}

TEST_F(RectGeometryTest, ASliderKeepsItsValueInRangeAndSpansItsFill) {
  GameObject& bar = Rect("Bar", root, {300.f, 20.f}).gameObject();
  RectTransform& fill = Rect("Fill", bar, {0.f, 0.f});
  auto& slider = bar.AddComponent<Slider>();
  slider.fillRect = &fill;
  slider.minValue = 10.f;
  slider.maxValue = 20.f;
  slider.SetValue(12.5f);
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.25f);
  EXPECT_EQ(fill.AnchorMax(), Vector2(0.25f, 1.f));
  EXPECT_FLOAT_EQ(fill.RectSize().x, 75.f);
  slider.SetValue(99.f);
  EXPECT_FLOAT_EQ(slider.Value(), 20.f);
  slider.SetValue(NAN);
  EXPECT_FLOAT_EQ(slider.Value(), 10.f);
  slider.wholeNumbers = true;
  slider.SetValue(14.6f);
  EXPECT_FLOAT_EQ(slider.Value(), 15.f);
  slider.direction = Slider::Direction::RightToLeft;
  slider.SetNormalizedValue(0.2f);
  EXPECT_EQ(fill.AnchorMin(), Vector2(0.8f, 0.f));
  slider.maxValue = slider.minValue;
  EXPECT_FLOAT_EQ(slider.NormalizedValue(), 0.f);

  auto& image = bar.AddComponent<Image>();
  image.SetImageType(ImageType::Filled);
  image.SetFillAmount(1.5f);
  EXPECT_FLOAT_EQ(image.FillAmount(), 1.f);
  image.SetFillAmount(NAN);
  EXPECT_FLOAT_EQ(image.FillAmount(), 0.f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
