#include <gtest/gtest.h>

#include "platform/object/GameObject.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class UiComponentsTest : public ::testing::Test {
 protected:
  RectTransform& Rect(const char* name, GameObject* parent, Vector2 size) {
    GameObject& o = runtime.CreateGameObject(name);
    if (parent) o.transform().SetParent(&parent->transform(), false);
    auto& rect = o.AddComponent<RectTransform>();
    rect.SetSizeDelta(size);
    return rect;
  }
  Runtime runtime;
};

TEST_F(UiComponentsTest, ARectTransformReplacesTheTransformKeepingPoseAndHierarchy) {
  GameObject& parent = runtime.CreateGameObject("Panel");
  GameObject& child = runtime.CreateGameObject("Label");
  child.transform().SetParent(&parent.transform(), false);
  child.transform().SetLocalPosition({1.f, 2.f, 3.f});
  child.transform().SetLocalScale({2.f, 2.f, 2.f});
  Ref<Transform> old(child.transform());

  auto& rect = child.AddComponent<RectTransform>();
  EXPECT_EQ(&child.transform(), &rect);
  EXPECT_EQ(child.GetComponent<Transform>(), &rect);
  EXPECT_FALSE(old);
  EXPECT_EQ(rect.LocalPosition(), Vector3(1.f, 2.f, 3.f));
  EXPECT_EQ(rect.LocalScale(), Vector3(2.f));
  EXPECT_EQ(rect.Parent(), &parent.transform());
  EXPECT_EQ(parent.transform().GetChild(0).gameObject().Name(), "Label");
}

TEST_F(UiComponentsTest, RectSizeSpansTheParentBetweenSpreadAnchors) {
  RectTransform& panel = Rect("Panel", nullptr, {400.f, 200.f});
  RectTransform& bar = Rect("Bar", &panel.gameObject(), {-20.f, 10.f});
  bar.SetAnchorMin({0.f, 0.5f});
  bar.SetAnchorMax({1.f, 0.5f});
  EXPECT_EQ(bar.RectSize(), Vector2(380.f, 10.f));
  EXPECT_EQ(panel.RectSize(), Vector2(400.f, 200.f));
  EXPECT_EQ(bar.ParentRect(), &panel);
}

TEST_F(UiComponentsTest, HorizontalLayoutPlacesActiveChildrenAndMakesRoomForScaledOnes) {
  RectTransform& row = Rect("Row", nullptr, {300.f, 50.f});
  auto& layout = row.gameObject().AddComponent<HorizontalLayoutGroup>();
  layout.spacing = 10.f;
  layout.padding.left = 5;
  layout.childScaleWidth = true;
  RectTransform& a = Rect("A", &row.gameObject(), {40.f, 20.f});
  RectTransform& hidden = Rect("Hidden", &row.gameObject(), {999.f, 20.f});
  hidden.gameObject().SetActive(false);
  RectTransform& b = Rect("B", &row.gameObject(), {60.f, 20.f});

  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  EXPECT_EQ(layout.RebuildCount(), 1);
  EXPECT_EQ(a.AnchorMin(), Vector2(0.f, 1.f));
  EXPECT_FLOAT_EQ(a.AnchoredPosition().x, 5.f + 20.f);        // pivot in the middle
  EXPECT_FLOAT_EQ(a.AnchoredPosition().y, -10.f);             // top edge at the top
  EXPECT_FLOAT_EQ(b.AnchoredPosition().x, 5.f + 40.f + 10.f + 30.f);

  a.SetLocalScale({2.f, 1.f, 1.f});
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  EXPECT_EQ(layout.RebuildCount(), 2);
  EXPECT_FLOAT_EQ(a.AnchoredPosition().x, 5.f + 40.f);
  EXPECT_FLOAT_EQ(b.AnchoredPosition().x, 5.f + 80.f + 10.f + 30.f);

  layout.childAlignment = TextAnchor::MiddleCenter;
  LayoutRebuilder::ForceRebuildLayoutImmediate(row);
  const float total = 80.f + 10.f + 60.f;
  EXPECT_FLOAT_EQ(a.AnchoredPosition().x, 5.f + (295.f - total) / 2.f + 40.f);
  EXPECT_FLOAT_EQ(a.AnchoredPosition().y, -(15.f + 10.f));
}

TEST_F(UiComponentsTest, GraphicsAndCanvasGroupsHoldTheirState) {
  GameObject& o = runtime.CreateGameObject("Widget");
  auto& group = o.AddComponent<CanvasGroup>();
  auto& image = o.AddComponent<Image>();
  auto& text = o.AddComponent<Text>();
  EXPECT_EQ(group.Alpha(), 1.f);
  EXPECT_TRUE(group.Interactable());
  EXPECT_TRUE(group.BlocksRaycasts());
  EXPECT_EQ(image.GetColor(), Color(1.f));
  EXPECT_TRUE(image.RaycastTarget());
  image.SetFillAmount(1.5f);
  EXPECT_EQ(image.FillAmount(), 1.f);
  image.SetFillAmount(-1.f);
  EXPECT_EQ(image.FillAmount(), 0.f);
  text.SetText("12");
  EXPECT_EQ(text.GetText(), "12");
  // Image and Text are both graphics; lookups by the base find the first.
  EXPECT_EQ(o.GetComponent<Graphic>(), &image);
  EXPECT_EQ(o.GetComponents<Graphic>().size(), 2u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
