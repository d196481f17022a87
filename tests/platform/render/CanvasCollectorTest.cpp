/*
 * Builds small UI trees, has the collector lay them out and turn them into quads, and compares
 * rectangles and vertices with hand-computed values. The screen has the canvas's reference size,
 * so canvas units are pixels, with the origin at the bottom left and y going up. Layout tests look
 * elements up by name, while drawing tests read the vertices of a batch they collect themselves.
 * Nothing is cached in the fixture: each collection reflects the tree and screen as they are at
 * that moment.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/InstallLayout.h"
#include "platform/object/GameObject.h"
#include "platform/render/CanvasCollector.h"
#include "platform/render/CanvasTestSupport.h"
#include "platform/render/Font.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class CanvasCollectorTest : public ::testing::Test {
 protected:
  CanvasCollectorTest() {
    runtime.screen().SetSize(1080, 1920);  // the reference: one canvas unit per pixel
    canvas = &runtime.CreateGameObject("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
  }
  // Parented without keeping its world placement, so the new element takes its place from its
  // parent. The runtime owns the object; the reference is for setting it up.
  RectTransform& Element(const std::string& name, GameObject& parent) {
    GameObject& o = runtime.CreateGameObject(name);
    o.transform().SetParent(&parent.transform(), false);
    return o.AddComponent<RectTransform>();
  }
  // Runs a whole new collection on each call, so it must be called again after any change. The
  // first element of that name wins, so names within a test have to differ.
  Rect RectOf(const std::string& name) { return render_test::LaidOutRect(name); }

  Runtime runtime;
  GameObject* canvas = nullptr;
};

TEST_F(CanvasCollectorTest, RectanglesFollowAnchorsPivotPositionAndScale) {
  struct Case {
    const char* name;
    Vector2 anchorMin, anchorMax, pivot, position, size;
    float scale;
    Rect expected;
  };
  // The size is the anchor span times the canvas plus the size delta, and the pivot is the fixed
  // point. Centred: 540 - 200 / 2 = 440 and 960 - 100 / 2 = 910. Stretched: 1080 - 40 = 1040 wide
  // and 960 - 20 = 940 high around (540, 480), so it starts at (20, 10). Scaled by 2 about (540,
  // 100): 400 wide, from 340.
  const Case cases[] = {
      {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, 1.f, {440, 910, 200, 100}},
      {"bottom left, offset", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {100, 50}, 1.f, {10, 20, 100, 50}},
      {"top right pivot", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 50}, 1.f, {970, 1860, 100, 50}},
      {"stretched with insets", {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-40, -20}, 1.f, {20, 10, 1040, 940}},
      {"scaled about its pivot", {0.5f, 0}, {0.5f, 0}, {0.5f, 0}, {0, 100}, {200, 100}, 2.f, {340, 100, 400, 200}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RectTransform& rt = Element(c.name, *canvas);
    rt.SetAnchorMin(c.anchorMin);
    rt.SetAnchorMax(c.anchorMax);
    rt.SetPivot(c.pivot);
    rt.SetAnchoredPosition(c.position);
    rt.SetSizeDelta(c.size);
    rt.SetLocalScale(Vector3(c.scale, c.scale, 1.f));
    const Rect r = RectOf(c.name);
    EXPECT_NEAR(r.x, c.expected.x, 0.01f);
    EXPECT_NEAR(r.y, c.expected.y, 0.01f);
    EXPECT_NEAR(r.width, c.expected.width, 0.01f);
    EXPECT_NEAR(r.height, c.expected.height, 0.01f);
  }
}

TEST_F(CanvasCollectorTest, ScaledParentsScaleTheirChildrenAndTheCanvasFollowsTheScreen) {
  // Halfway between following the width and following the height, which matters once the window's
  // shape differs from the reference.
  canvas->GetComponent<Canvas>()->matchWidthOrHeight = 0.5f;
  RectTransform& parent = Element("Parent", *canvas);
  parent.SetSizeDelta({400, 400});
  parent.SetLocalScale(Vector3(0.5f, 0.5f, 1.f));
  RectTransform& child = Element("Child", parent.gameObject());
  // Anchored to all four corners with no size delta, the child fills its parent: 400 units, halved
  // by the parent's scale to 200, from 540 - 100 = 440.
  child.SetAnchorMin({0, 0});
  child.SetAnchorMax({1, 1});
  child.SetSizeDelta({0, 0});
  Rect r = RectOf("Child");
  EXPECT_NEAR(r.width, 200.f, 0.01f);
  EXPECT_NEAR(r.x, 440.f, 0.01f);

  // Half the reference resolution: everything at half size, in the same place relative to the screen.
  runtime.screen().SetSize(540, 960);
  r = RectOf("Child");
  EXPECT_NEAR(r.width, 100.f, 0.01f);
  EXPECT_NEAR(r.x + r.width * 0.5f, 270.f, 0.01f);
  // A landscape window: the canvas spans it, the element stays in its middle, square and on screen.
  runtime.screen().SetSize(1920, 1080);
  // Only the shape and the centre are checked here; the size in a landscape window is left open.
  r = RectOf("Child");
  EXPECT_NEAR(r.width, r.height, 0.01f);
  EXPECT_NEAR(r.x + r.width * 0.5f, 960.f, 0.01f);
  EXPECT_NEAR(r.y + r.height * 0.5f, 540.f, 0.01f);
}

TEST_F(CanvasCollectorTest, GroupsFillsAndInactiveElementsShapeWhatIsDrawn) {
  RectTransform& bar = Element("Bar", *canvas);
  bar.SetSizeDelta({400, 40});
  Image& fill = bar.gameObject().AddComponent<Image>();
  fill.SetSprite("Health Bar Fill");
  fill.SetImageType(ImageType::Filled);
  fill.SetFillAmount(0.25f);
  RectTransform& hidden = Element("Hidden", *canvas);
  // Would be drawn if its group's alpha of 0 did not remove it.
  hidden.gameObject().AddComponent<Image>();
  hidden.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.f);
  RectTransform& off = Element("Off", *canvas);
  off.gameObject().AddComponent<Image>();
  off.gameObject().SetActive(false);
  RectTransform& faded = Element("Faded", *canvas);
  faded.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
  // The group sits on the parent, so this checks that its alpha reaches a child's image.
  Image& inner = Element("Inner", faded.gameObject()).gameObject().AddComponent<Image>();
  inner.SetColor({1, 1, 1, 0.8f});

  QuadBatch quads;
  CanvasCollector::Collect(nullptr, quads);
  // Stops the test on a mismatch, because the lines below index into both quads.
  ASSERT_EQ(quads.QuadCount(), 2u) << "the bar and the faded image; nothing of the hidden or inactive ones";
  // Four vertices make a quad, so the bar has 0 to 3 and the faded image starts at 4.
  const QuadVertex* barQuad = &quads.vertices[0];
  EXPECT_NEAR(barQuad[1].position.x - barQuad[0].position.x, 100.f, 0.01f) << "a quarter of the bar";
  // The texture coordinate is cut along with the geometry. If it still reached 1, the sprite would
  // be squeezed into the filled part.
  EXPECT_NEAR(barQuad[1].uv.x, 0.25f, 1e-5f);
  EXPECT_NEAR(barQuad[0].shape.z, 400.f, 0.01f) << "the shape is the whole bar's, so its rounded end stays";
  EXPECT_EQ(static_cast<int>(barQuad[0].shape.x), static_cast<int>(SpriteShape::RoundedRect));
  // 0.5 * 0.8 = 0.4.
  EXPECT_NEAR(quads.vertices[4].color.a, 0.4f, 1e-5f) << "group alpha times image alpha";
}

TEST_F(CanvasCollectorTest, RadialFillsArePiesFromTwelveOClock) {
  RectTransform& dial = Element("Dial", *canvas);
  dial.SetSizeDelta({200, 200});
  Image& image = dial.gameObject().AddComponent<Image>();
  image.SetSprite("Circle");
  image.SetImageType(ImageType::Filled);
  image.SetFillMethod(FillMethod::Radial360);
  struct Case {
    int origin;
    float amount;
    size_t triangles;
    bool rightHalf;  // else the left one
  };
  // Half a turn takes four slices and a tenth of a turn, 36 degrees, takes one. Origins 0 and 1
  // start on opposite sides, so the same amount fills opposite halves.
  for (const Case c : {Case{0, 0.5f, 4, true}, Case{1, 0.5f, 4, false}, Case{0, 0.1f, 1, true}}) {
    // Gives each case its own number in a failure message: 0.5, 10.5 and 0.1.
    SCOPED_TRACE(c.origin * 10 + c.amount);
    image.SetFillOrigin(c.origin);
    image.SetFillAmount(c.amount);
    QuadBatch quads;
    CanvasCollector::Collect(nullptr, quads);
    // Each slice is stored as one quad, so the quad count is the number of triangles.
    ASSERT_EQ(quads.QuadCount(), c.triangles);
    for (const QuadVertex& v : quads.vertices) {
      // 540 is the dial's centre line; the slack is for vertices lying on it.
      if (c.rightHalf) EXPECT_GE(v.position.x, 540.f - 0.01f);
      else EXPECT_LE(v.position.x, 540.f + 0.01f);
      EXPECT_NEAR(v.shape.z, 200.f, 0.01f) << "each slice keeps the circle's shape";
    }
  }
}

TEST_F(CanvasCollectorTest, TextIsSetInsideItsRectangleAtItsAlignment) {
  Font font;
  ASSERT_TRUE(font.Load(app::DefaultFontFile())) << "DejaVu Sans (fonts-dejavu-core) is needed";
  RectTransform& box = Element("Label", *canvas);
  box.SetSizeDelta({600, 300});
  Text& text = box.gameObject().AddComponent<Text>();
  text.SetFontSize(60);
  text.SetText("PLAY");
  for (TextAnchor anchor : {TextAnchor::UpperLeft, TextAnchor::MiddleCenter, TextAnchor::LowerRight}) {
    SCOPED_TRACE(static_cast<int>(anchor));
    text.SetAlignment(anchor);
    QuadBatch quads;
    CanvasCollector::Collect(&font, quads);
    ASSERT_EQ(quads.QuadCount(), 4u) << "one glyph a letter";
    // Starts inside out, so the first vertex replaces both corners and the loop ends with the
    // bounds of all glyphs.
    Vector2 lo(1e9f), hi(-1e9f);
    for (const QuadVertex& v : quads.vertices) {
      lo = glm::min(lo, Vector2(v.position));
      hi = glm::max(hi, Vector2(v.position));
    }
    // The label's box, centred on the canvas: 540 - 300 = 240 and 960 - 150 = 810, so it ends at
    // (840, 1110).
    const Rect r{240, 810, 600, 300};
    EXPECT_GE(lo.x, r.x - 1.f);
    EXPECT_LE(hi.x, r.XMax() + 1.f);
    EXPECT_GE(lo.y, r.y - 1.f);
    EXPECT_LE(hi.y, r.YMax() + 1.f);
    const float middle = (lo.x + hi.x) * 0.5f;
    const float top = hi.y;
    switch (anchor) {
      case TextAnchor::UpperLeft:
        // The word's middle must be left of 440 and its top above 1090, so centred text would
        // fail.
        EXPECT_LT(middle, r.Center().x - 100.f);
        EXPECT_GT(top, r.YMax() - 20.f);
        break;
      case TextAnchor::MiddleCenter:
        EXPECT_NEAR(middle, r.Center().x, 8.f);
        // Looser than across, because capitals do not fill the full height of a line.
        EXPECT_NEAR((lo.y + hi.y) * 0.5f, r.Center().y, 15.f);
        break;
      // Only LowerRight gets here: the middle must be right of 640 and the lowest vertex below
      // 840.
      default:
        EXPECT_GT(middle, r.Center().x + 100.f);
        EXPECT_LT(lo.y, r.y + 30.f);
        break;
    }
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
