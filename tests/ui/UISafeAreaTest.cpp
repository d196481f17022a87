/*
 * Checks how a panel's anchors follow the safe area of the screen. The anchors are the safe
 * rectangle's corners divided by the screen size, taken from a simulated device when authoring is
 * enabled and from the screen itself otherwise. Tests set up the screen first, then wake a panel,
 * which applies the area once; later changes need Refresh or the update option. Log lines serve to
 * count the applications.
 */
#include <string>

#include <gtest/gtest.h>

#include "platform/render/Screen.h"
#include "ui/UISafeArea.h"
#include "ui/UiTestSupport.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::GameObject;
using engine::Rect;
using engine::ScreenOrientation;
using engine::Vector2;

// A full-canvas panel with zero offsets; the simulation settings are process-wide and reset per test.
class UISafeAreaTest : public ui_test::UiTest {
 protected:
  void SetUp() override { SetUpScene(); }
  void TearDown() override {
    UISafeArea::Sim = UISafeArea::SimDevice::None;
    UISafeArea::EnableAuthoring(false);
  }
  // The panel wakes with its settings (logging, conform) already chosen.
  UISafeArea& Panel(bool logging = false, bool conformY = true) {
    GameObject& object = runtime->CreateGameObject("Panel");
    object.transform().SetParent(&canvasObject->transform(), false);
    // Inactive while it is assembled, so the component wakes only after its rectangle and settings
    // exist.
    object.SetActive(false);
    auto& rect = object.AddComponent<engine::RectTransform>();
    rect.SetAnchorMin({0.f, 0.f});
    rect.SetAnchorMax({1.f, 1.f});
    rect.SetSizeDelta({0.f, 0.f});
    auto& area = object.AddComponent<UISafeArea>();
    area.SetLogging(logging);
    area.SetConformY(conformY);
    object.SetActive(true);
    return area;
  }
  static void ExpectAnchors(const UISafeArea& area, Vector2 min, Vector2 max) {
    const auto* rect = area.GetComponent<engine::RectTransform>();
    EXPECT_NEAR(rect->AnchorMin().x, min.x, 1e-6f);
    EXPECT_NEAR(rect->AnchorMin().y, min.y, 1e-6f);
    EXPECT_NEAR(rect->AnchorMax().x, max.x, 1e-6f);
    EXPECT_NEAR(rect->AnchorMax().y, max.y, 1e-6f);
  }
  int Applications() const {
    int n = 0;
    // Searching backwards from position 0 can match only at the start of the line, so this is a
    // prefix test whose result adds 0 or 1.
    for (const auto& line : runtime->log().Lines()) n += line.text.rfind("New safe area applied to Panel", 0) == 0;
    return n;
  }
};

TEST_F(UISafeAreaTest, TheSimulatedIPhoneXFitsThePanelInBothOrientations) {
  UISafeArea::EnableAuthoring(true);
  UISafeArea::Sim = UISafeArea::SimDevice::iPhoneX;
  runtime->screen().SetSize(1125, 2436);
  UISafeArea& area = Panel();
  // In pixels the safe area runs from 102 to 2304 of the 2436 rows: 102 / 2436 = 0.04187 and 2304
  // / 2436 = 0.94581.
  ExpectAnchors(area, {0.f, 0.04187192f}, {1.f, 0.94581280f});

  runtime->screen().SetSize(2436, 1125);
  runtime->screen().SetOrientation(ScreenOrientation::LandscapeLeft);
  area.Refresh();
  // Turned sideways, it runs from x = 132 to 2304 and from y = 63 to the top edge, which gives the
  // 2172 by 1062 pixels used below.
  ExpectAnchors(area, {0.054187194f, 0.056f}, {0.94581280f, 1.f});
  const Vector2 size = area.GetComponent<engine::RectTransform>()->RectSize();
  const Vector2 canvasSize = canvasRect->RectSize();  // the screen at the canvas's scale
  EXPECT_NEAR(size.x, 2172.f / 2436.f * canvasSize.x, 1e-3f) << "a panel with zero offsets fills the safe area";
  EXPECT_NEAR(size.y, 1062.f / 1125.f * canvasSize.y, 1e-3f);
}

TEST_F(UISafeAreaTest, ANormalRunIgnoresTheSimulationAndUsesTheScreensSafeArea) {
  // Choosing a device has no effect here because authoring is not enabled.
  UISafeArea::Sim = UISafeArea::SimDevice::iPhoneX;
  runtime->screen().SetSize(1000, 2000);
  runtime->screen().SetSafeArea({0.f, 100.f, 1000.f, 1800.f});
  UISafeArea& area = Panel();
  // 100 / 2000 = 0.05 and (100 + 1800) / 2000 = 0.95.
  ExpectAnchors(area, {0.f, 0.05f}, {1.f, 0.95f});
  EXPECT_EQ(UISafeArea::SimDeviceFromName("Pixel3XL_LSR"), UISafeArea::SimDevice::Pixel3XL_LSR);
  EXPECT_FALSE(UISafeArea::SimDeviceFromName("iPhone 15").has_value());
}

TEST_F(UISafeAreaTest, WithoutConformYThePanelSpansTheFullHeight) {
  runtime->screen().SetSize(1000, 2000);
  runtime->screen().SetSafeArea({50.f, 100.f, 900.f, 1800.f});
  UISafeArea& area = Panel(false, /*conformY=*/false);
  // Only x follows the safe area, from 50 / 1000 to 950 / 1000; the 100 pixels left out at the
  // bottom and top are ignored.
  ExpectAnchors(area, {0.05f, 0.f}, {0.95f, 1.f});
}

TEST_F(UISafeAreaTest, AnEmptyScreenChangesNoAnchorsButIsStillLogged) {
  // Dividing by these extents would give anchors that are not numbers, so the panel must keep the
  // ones it had.
  runtime->screen().SetSize(0, 0);
  UISafeArea& area = Panel(/*logging=*/true);
  ExpectAnchors(area, {0.f, 0.f}, {1.f, 1.f});
  EXPECT_TRUE(runtime->log().Contains("New safe area applied to Panel: x=0, y=0, w=0, h=0 on full extents w=0, h=0"));
}

TEST_F(UISafeAreaTest, ARotationReappliesAnUnchangedRectangleAndUpdateRefreshesOnlyWhenAsked) {
  runtime->screen().SetSize(1000, 1000);
  runtime->screen().SetSafeArea({0.f, 0.f, 1000.f, 900.f});
  UISafeArea& area = Panel(/*logging=*/true);
  EXPECT_EQ(Applications(), 1);
  EXPECT_TRUE(runtime->log().Contains("New safe area applied to Panel: x=0, y=0, w=1000, h=900 on full extents w=1000, h=1000"));
  area.Refresh();
  EXPECT_EQ(Applications(), 1) << "nothing changed";
  // The screen is square and the rectangle stays the same, so the orientation is the only
  // difference that can cause the second application.
  runtime->screen().SetOrientation(ScreenOrientation::LandscapeRight);
  area.Refresh();
  EXPECT_EQ(Applications(), 2);

  runtime->screen().SetSafeArea({0.f, 100.f, 1000.f, 900.f});
  // With refreshInUpdate off, a frame passes without the new rectangle being noticed.
  runtime->Step();
  EXPECT_EQ(Applications(), 2);
  area.refreshInUpdate = true;
  runtime->Step();
  EXPECT_EQ(Applications(), 3);
  ExpectAnchors(area, {0.f, 0.1f}, {1.f, 1.f});
}

TEST_F(UISafeAreaTest, AnObjectWithoutARectangleIsReportedAndRemoved) {
  GameObject& object = runtime->CreateGameObject("Loose");
  object.AddComponent<UISafeArea>();
  // The reference goes empty once the object is destroyed, which has happened by the end of the
  // next step; the plain reference must not be used after that.
  const engine::Ref<GameObject> ref(object);
  EXPECT_TRUE(runtime->log().Contains("Cannot apply safe area - no RectTransform found on Loose"));
  runtime->Step();
  EXPECT_FALSE(ref);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
