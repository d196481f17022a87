/*
 * Loads scene 0, gives its window three sizes in turn and compares the rectangles reported by the
 * canvas collector with the safe area set for each size. One runtime serves all the sizes, so the
 * later cases resize a live menu instead of starting afresh. The order matters: sizes and safe
 * area first, then a few frames, and only then is the layout read.
 */
#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "app/WindowInput.h"
#include "platform/object/GameObject.h"
#include "platform/render/CanvasCollector.h"
#include "platform/render/Screen.h"
#include "platform/runtime/Runtime.h"
#include "platform/runtime/SceneManager.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

// The walk starts at the object itself, so an object also counts as lying under its own name.
bool Under(const engine::GameObject& object, const std::string& ancestor) {
  for (const engine::GameObject* o = &object; o; o = o->Parent())
    if (o->Name() == ancestor) return true;
  return false;
}

// The shipped menu in a portrait window that is resized, with a notch: the safe-area panel follows,
// and everything it holds that draws stays inside the safe area.
TEST(WindowResizeTest, TheMenuStaysInsideTheSafeAreaThroughResizes) {
  test_support::TempDir data;
  engine::Runtime runtime(engine::RuntimeOptions{.contentDir = GRENADIER_CONTENT_DIR, .dataDir = data.str()});
  WindowInput input(runtime);
  runtime.scenes().LoadScene(0);
  struct Case {
    const char* name;
    int width, height;
    engine::Rect safe;
  };
  // Rect holds x, y, width and height: the first safe area spans y from 34 to 914 in a window 960
  // high, leaving 34 at one end and 46 at the other.
  for (const Case& c : {Case{"portrait with a notch", 540, 960, {0, 34, 540, 880}},
                        Case{"narrower, notch and home bar", 480, 960, {0, 40, 480, 860}},
                        Case{"tall phone", 720, 1560, {0, 60, 720, 1420}}}) {
    SCOPED_TRACE(c.name);
    input.SetSizes(c.width, c.height, c.width, c.height);
    runtime.screen().SetSafeArea(c.safe);
    // A layout change has up to three frames to reach the elements before they are checked.
    for (int frame = 0; frame < 3; ++frame) {
      input.BeforeFrame();
      runtime.Step();
    }
    engine::QuadBatch quads;
    std::vector<engine::CanvasCollector::Element> elements;
    engine::CanvasCollector::Collect(nullptr, quads, &elements);
    // Counts the images and texts tested; if none were found, the bounds checks would pass without
    // having run.
    int checked = 0;
    for (const auto& e : elements) {
      if (e.object->Name() == "Area Adapter") {
        EXPECT_NEAR(e.rect.x, c.safe.x, 1.f);
        EXPECT_NEAR(e.rect.y, c.safe.y, 1.f);
        EXPECT_NEAR(e.rect.width, c.safe.width, 1.f);
        EXPECT_NEAR(e.rect.height, c.safe.height, 1.f);
      }
      if (!Under(*e.object, "Page Menu")) continue;
      const auto* image = e.object->GetComponent<engine::Image>();
      const auto* text = e.object->GetComponent<engine::Text>();
      if (!image && !text) continue;
      ++checked;
      EXPECT_GE(e.rect.x, c.safe.x - 1.f) << e.object->Name();
      EXPECT_GE(e.rect.y, c.safe.y - 1.f) << e.object->Name();
      EXPECT_LE(e.rect.XMax(), c.safe.XMax() + 1.f) << e.object->Name();
      EXPECT_LE(e.rect.YMax(), c.safe.YMax() + 1.f) << e.object->Name();
    }
    EXPECT_GT(checked, 0) << "the menu page shows something";
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
