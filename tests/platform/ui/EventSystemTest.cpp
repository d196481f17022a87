#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/input/Joystick.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

std::vector<std::string>* gLog = nullptr;

// Writes every UI event it hears as "<object> <event>", clicks with their count.
class PointerRecorder : public Component,
                        public IPointerEnterHandler,
                        public IPointerExitHandler,
                        public IPointerDownHandler,
                        public IPointerUpHandler,
                        public IPointerClickHandler,
                        public IMoveHandler {
  GRENADIER_OBJECT(PointerRecorder, Component)

 public:
  std::function<void()> onDown;

  void OnPointerEnter(const PointerEventData&) override { Write("enter"); }
  void OnPointerExit(const PointerEventData&) override { Write("exit"); }
  void OnPointerDown(const PointerEventData&) override {
    Write("down");
    if (onDown) onDown();
  }
  void OnPointerUp(const PointerEventData&) override { Write("up"); }
  void OnPointerClick(const PointerEventData& e) override { Write("click" + std::to_string(e.clickCount)); }
  void OnMove(const AxisEventData& e) override { Write("move" + std::to_string(static_cast<int>(e.moveDir))); }

 private:
  void Write(const std::string& what) {
    if (gLog) gLog->push_back(gameObject().Name() + " " + what);
  }
};

GRENADIER_REFLECT(PointerRecorder) {}

// A 1080 x 1920 reference canvas on a 540 x 960 screen (half scale), with an event system.
class EventSystemTest : public ::testing::Test {
 protected:
  EventSystemTest() {
    gLog = &log;
    runtime.screen().SetSize(540, 960);
    GameObject& root = runtime.CreateGameObject("Canvas");
    root.AddComponent<RectTransform>();
    canvas = &root.AddComponent<Canvas>();
    canvasObject = &root;
    events = &runtime.CreateGameObject("EventSystem").AddComponent<EventSystem>();
  }
  ~EventSystemTest() override { gLog = nullptr; }

  // An image (canvas units, centre-anchored) under parent or the canvas, recording its events.
  GameObject& Element(const std::string& name, Vector2 position, Vector2 size, GameObject* parent = nullptr) {
    GameObject& o = runtime.CreateGameObject(name);
    o.transform().SetParent(&(parent ? parent : canvasObject)->transform(), false);
    auto& rect = o.AddComponent<RectTransform>();
    rect.SetAnchoredPosition(position);
    rect.SetSizeDelta(size);
    o.AddComponent<Image>();
    o.AddComponent<PointerRecorder>();
    return o;
  }
  Vector2 At(const GameObject& o) const { return EventSystem::ScreenCenterOf(*o.GetComponent<RectTransform>()); }
  void Tap(Vector2 screen, int finger = 0) {
    runtime.input().QueuePointerDown(finger, screen);
    runtime.input().QueuePointerUp(finger, screen);
    runtime.StepFrames(2);
  }
  std::vector<std::string> Take() { return std::exchange(log, {}); }

  Runtime runtime;
  std::vector<std::string> log;
  Canvas* canvas = nullptr;
  GameObject* canvasObject = nullptr;
  EventSystem* events = nullptr;
};

using Log = std::vector<std::string>;

TEST_F(EventSystemTest, TheCanvasScalesFromItsReferenceAndLayoutFollowsTheScreenAtOnce) {
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 0.5f);
  EXPECT_EQ(canvasObject->GetComponent<RectTransform>()->RectSize(), Vector2(1080.f, 1920.f));
  GameObject& corner = Element("Corner", {0.f, 0.f}, {100.f, 50.f});
  auto& rect = *corner.GetComponent<RectTransform>();
  rect.SetAnchorMin({1.f, 1.f});
  rect.SetAnchorMax({1.f, 1.f});
  rect.SetPivot({1.f, 1.f});
  EXPECT_EQ(At(corner), Vector2(540.f - 25.f, 960.f - 12.5f));

  runtime.screen().SetSize(1080, 1920);
  EXPECT_EQ(At(corner), Vector2(1080.f - 50.f, 1920.f - 25.f));
  canvas->matchWidthOrHeight = 1.f;
  runtime.screen().SetSize(2160, 1920);  // twice as wide: matching the height keeps the scale at 1
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.f);
  EXPECT_EQ(canvasObject->GetComponent<RectTransform>()->RectSize(), Vector2(2160.f, 1920.f));

  runtime.screen().SetSize(0, 0);
  EXPECT_FLOAT_EQ(canvas->ScaleFactor(), 1.f);
  EXPECT_EQ(canvasObject->GetComponent<RectTransform>()->RectSize(), Vector2(0.f));
}

// Hits come top-most first: the canvas drawn last first (by sorting order, then the later enabled of
// equal order), and within a canvas the element drawn last first. Asked again, the same list, not a
// longer one: the hit test reuses its buffers from one call to the next.
TEST_F(EventSystemTest, HitsComeTopMostFirstAcrossCanvasesOfEqualAndDifferentOrder) {
  auto addCanvas = [&](const std::string& name, int order) -> GameObject& {
    GameObject& root = runtime.CreateGameObject(name);
    root.AddComponent<RectTransform>();
    root.AddComponent<Canvas>().sortingOrder = order;
    return root;
  };
  GameObject& a = addCanvas("A", 1);
  GameObject& b = addCanvas("B", 0);
  GameObject& c = addCanvas("C", 1);
  Element("A1", {0.f, 0.f}, {200.f, 200.f}, &a);
  Element("B1", {0.f, 0.f}, {200.f, 200.f}, &b);
  Element("C1", {0.f, 0.f}, {200.f, 200.f}, &c);
  GameObject& top = Element("C2", {0.f, 0.f}, {100.f, 100.f}, &c);
  Element("Elsewhere", {400.f, 400.f}, {50.f, 50.f}, &c);
  runtime.StepFrames(1);
  auto names = [&] {
    std::vector<std::string> out;
    for (const GameObject* o : events->RaycastAll(At(top))) out.push_back(o->Name());
    return out;
  };
  const std::vector<std::string> expected = {"C2", "C1", "A1", "B1"};
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(events->Raycast(At(top)), &top);
  EXPECT_EQ(events->Raycast({-1000.f, -1000.f}), nullptr);
}

// Shrink keeps the whole reference on any screen, Expand fills the screen with it.
TEST_F(EventSystemTest, ShrinkAndExpandFitTheReferenceInsideOrAroundTheScreen) {
  struct Case {
    Canvas::ScreenMatchMode mode;
    int width, height;
    float scale;
  };
  using Mode = Canvas::ScreenMatchMode;
  for (const Case& c : {Case{Mode::Shrink, 540, 960, 0.5f}, Case{Mode::Shrink, 960, 540, 540.f / 1920.f},
                        Case{Mode::Shrink, 540, 1170, 0.5f}, Case{Mode::Expand, 960, 540, 960.f / 1080.f},
                        Case{Mode::Expand, 540, 1170, 1170.f / 1920.f}, Case{Mode::Shrink, 0, 0, 1.f}}) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.mode) << " " << c.width << "x" << c.height);
    canvas->screenMatchMode = c.mode;
    runtime.screen().SetSize(c.width, c.height);
    EXPECT_FLOAT_EQ(canvas->ScaleFactor(), c.scale);
    const Vector2 size = canvasObject->GetComponent<RectTransform>()->RectSize();
    if (c.width == 0) continue;
    if (c.mode == Mode::Shrink) EXPECT_TRUE(size.x >= 1079.9f && size.y >= 1919.9f) << size.x << " " << size.y;
    else EXPECT_TRUE(size.x <= 1080.1f && size.y <= 1920.1f) << size.x << " " << size.y;
  }
}

TEST_F(EventSystemTest, TheTopMostRaycastTargetTakesThePressAndClickInOrder) {
  GameObject& under = Element("Under", {0.f, 0.f}, {400.f, 400.f});
  GameObject& over = Element("Over", {0.f, 0.f}, {200.f, 200.f});
  runtime.Step();

  Tap(At(over));
  EXPECT_EQ(Take(), (Log{"Over enter", "Over down", "Over up", "Over click1", "Over exit"}));

  over.GetComponent<Image>()->SetRaycastTarget(false);
  Tap(At(over));
  EXPECT_EQ(Take(), (Log{"Under enter", "Under down", "Under up", "Under click1", "Under exit"}));

  over.GetComponent<Image>()->SetRaycastTarget(true);
  over.AddComponent<CanvasGroup>().SetBlocksRaycasts(false);
  EXPECT_EQ(events->Raycast(At(over)), &under);
  over.SetActive(false);
  EXPECT_EQ(events->Raycast(At(under)), &under);
  EXPECT_EQ(events->Raycast({5.f, 5.f}), nullptr);
}

TEST_F(EventSystemTest, EventsBubbleToTheNearestHandlingParent) {
  GameObject& button = Element("Button", {0.f, 0.f}, {300.f, 100.f});
  GameObject& label = runtime.CreateGameObject("Label");
  label.transform().SetParent(&button.transform(), false);
  label.AddComponent<RectTransform>().SetSizeDelta({200.f, 50.f});
  label.AddComponent<Image>();
  runtime.Step();
  EXPECT_EQ(events->Raycast(At(label)), &label);
  Tap(At(label));
  EXPECT_EQ(Take(), (Log{"Button enter", "Button down", "Button up", "Button click1", "Button exit"}));
}

TEST_F(EventSystemTest, ReleasingElsewhereIsNoClickAndDraggingAcrossSendsExitAndEnter) {
  GameObject& a = Element("A", {-300.f, 0.f}, {200.f, 200.f});
  GameObject& b = Element("B", {300.f, 0.f}, {200.f, 200.f});
  runtime.Step();
  runtime.input().QueuePointerDown(4, At(a));
  runtime.Step();
  runtime.input().QueuePointerMove(4, At(b));
  runtime.Step();
  runtime.input().QueuePointerUp(4, At(b));
  runtime.Step();
  EXPECT_EQ(Take(), (Log{"A enter", "A down", "A exit", "B enter", "A up", "B exit"}));
  EXPECT_EQ(events->CurrentSelectedGameObject(), &a);
}

TEST_F(EventSystemTest, QuickTapsOnOneElementCountUpAndAPauseOrAnotherElementStartsAgain) {
  GameObject& a = Element("A", {-300.f, 0.f}, {200.f, 200.f});
  GameObject& b = Element("B", {300.f, 0.f}, {200.f, 200.f});
  runtime.Step();
  auto clicks = [&] {
    Log only;
    for (const std::string& line : Take())
      if (line.find("click") != std::string::npos) only.push_back(line);
    return only;
  };
  Tap(At(a));
  Tap(At(a));
  Tap(At(a));
  EXPECT_EQ(clicks(), (Log{"A click1", "A click2", "A click3"}));
  runtime.StepSeconds(0.5f);
  Tap(At(a));
  Tap(At(b));
  Tap(At(a));
  EXPECT_EQ(clicks(), (Log{"A click1", "B click1", "A click1"}));
}

TEST_F(EventSystemTest, AHandlerThatDestroysItsObjectEndsThatPointersEvents) {
  GameObject& a = Element("A", {0.f, 0.f}, {200.f, 200.f});
  a.GetComponent<PointerRecorder>()->onDown = [&] { runtime.Destroy(a); };
  runtime.Step();
  Tap(At(a));
  EXPECT_EQ(Take(), (Log{"A enter", "A down"}));
  EXPECT_EQ(events->Raycast({270.f, 480.f}), nullptr);
}

TEST_F(EventSystemTest, ArrowKeysAndMoveGoToTheSelectedElement) {
  GameObject& a = Element("A", {0.f, 0.f}, {200.f, 200.f});
  runtime.Step();
  runtime.input().QueueKeyDown(KeyCode::LeftArrow);
  runtime.Step();
  EXPECT_EQ(Take(), Log{}) << "nothing selected";
  Tap(At(a));
  Take();
  runtime.input().QueueKeyUp(KeyCode::LeftArrow);
  runtime.input().QueueKeyDown(KeyCode::UpArrow);
  runtime.Step();
  events->Move(MoveDirection::Down);
  EXPECT_EQ(Take(), (Log{"A move1", "A move3"}));
}

TEST_F(EventSystemTest, ACanvasJoystickTakesOnePointerAndGivesADirectionOfAtMostOne) {
  GameObject& area = runtime.CreateGameObject("Joystick");
  area.transform().SetParent(&canvasObject->transform(), false);
  auto& rect = area.AddComponent<RectTransform>();
  rect.SetAnchorMin({0.f, 0.f});
  rect.SetAnchorMax({1.f, 0.5f});  // the lower half
  rect.SetSizeDelta({0.f, 0.f});
  area.AddComponent<Image>();
  Joystick& stick = area.AddComponent<Joystick>();
  stick.radius = 100.f;  // canvas units: 50 pixels on this screen
  GameObject& button = Element("Button", {0.f, -700.f}, {200.f, 200.f});  // drawn over the stick
  runtime.Step();

  Tap(At(button));
  EXPECT_FALSE(stick.IsPressed());
  EXPECT_EQ(Take().size(), 5u);

  runtime.input().QueuePointerDown(1, {100.f, 100.f});
  runtime.Step();
  EXPECT_TRUE(stick.IsPressed());
  runtime.input().QueuePointerMove(1, {125.f, 100.f});
  runtime.input().QueuePointerDown(2, {400.f, 300.f});  // a second finger on the stick is ignored
  runtime.Step();
  EXPECT_NEAR(stick.Horizontal(), 0.5f, 1e-5f);
  EXPECT_EQ(stick.Origin(), Vector2(100.f, 100.f));
  runtime.input().QueuePointerMove(1, {100.f + 300.f, 100.f + 400.f});
  runtime.Step();
  EXPECT_NEAR(stick.Horizontal(), 0.6f, 1e-5f);
  EXPECT_NEAR(stick.Vertical(), 0.8f, 1e-5f);
  EXPECT_LE(glm::length(stick.Direction()), 1.f + 1e-6f);
  runtime.input().QueuePointerUp(1, {400.f, 500.f});
  runtime.Step();
  EXPECT_FALSE(stick.IsPressed());
  EXPECT_EQ(stick.Direction(), Vector2(0.f));

  stick.SetDirection({3.f, 4.f});
  EXPECT_NEAR(stick.Horizontal(), 0.6f, 1e-6f);
  EXPECT_NEAR(stick.Vertical(), 0.8f, 1e-6f);
  stick.SetDirection({NAN, 0.25f});
  EXPECT_EQ(stick.Direction(), Vector2(0.f, 0.25f));
  stick.ClearDirection();
  EXPECT_EQ(stick.Direction(), Vector2(0.f));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
