/*
 * Queues pointer and key events, steps the runtime and reads the state that the step produced.
 * Events wait in a queue until a frame starts, then become one snapshot that holds for the whole
 * frame, so the order of queue, step and read matters in each test. A touch is followed by its
 * finger id, since its index can change when another touch ends. The probe component looks at the
 * snapshot from inside Update, where game code would read it.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/input/Input.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Notes, in Update, what the frame's snapshot says, and queues a key press mid-frame.
class InputSnapshotProbe : public Component {
  GRENADIER_OBJECT(InputSnapshotProbe, Component)

 public:
  std::vector<int> touchCounts;
  std::vector<bool> spaceDown;
  bool pressDuringUpdate = false;
  void Update() override {
    // Both readings are taken before the press is queued, and the press must still be absent from
    // this frame's entry.
    Input& input = runtime().input();
    touchCounts.push_back(input.TouchCount());
    spaceDown.push_back(input.GetKeyDown(KeyCode::Space));
    if (pressDuringUpdate) {
      input.QueueKeyDown(KeyCode::Space);
      // Cleared at once, so a single press is queued however many frames follow.
      pressDuringUpdate = false;
    }
  }
};

GRENADIER_REFLECT(InputSnapshotProbe) {}

class InputTest : public ::testing::Test {
 protected:
  // Declared before the reference below, which is bound from it: members are initialised in
  // declaration order.
  Runtime runtime;
  Input& input = runtime.input();
};

TEST_F(InputTest, QueuedEventsAppearTogetherAtTheNextFrame) {
  auto& probe = runtime.CreateGameObject("Probe").AddComponent<InputSnapshotProbe>();
  runtime.Step();
  input.QueuePointerDown(3, {10.f, 20.f});
  EXPECT_EQ(input.TouchCount(), 0) << "not before the frame starts";
  probe.pressDuringUpdate = true;
  runtime.Step();
  EXPECT_EQ(input.TouchCount(), 1);
  runtime.Step();
  // The first entry is from the step before the pointer went down; finger 3 then stays down with
  // no further events and is counted in both later frames.
  EXPECT_EQ(probe.touchCounts, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(probe.spaceDown, (std::vector<bool>{false, false, true})) << "queued mid-frame: seen the frame after";
}

TEST_F(InputTest, TouchPhasesRunBeganMovedStationaryEnded) {
  input.QueuePointerDown(1, {100.f, 100.f});
  input.QueuePointerDown(2, {500.f, 100.f});
  input.QueuePointerMove(1, {110.f, 100.f});  // moving in its first frame: still Began
  runtime.Step();
  ASSERT_EQ(input.TouchCount(), 2);
  EXPECT_EQ(input.GetTouch(0).fingerId, 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(110.f, 100.f));
  EXPECT_EQ(input.GetTouch(1).fingerId, 2);

  input.QueuePointerMove(1, {130.f, 90.f});
  input.QueuePointerMove(1, {140.f, 80.f});
  runtime.Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Moved);
  // The delta covers the whole frame, not the last event: from (110, 100) to (140, 80), through
  // (130, 90), is (30, -20).
  EXPECT_EQ(input.GetTouch(0).deltaPosition, Vector2(30.f, -20.f));
  EXPECT_EQ(input.GetTouch(1).phase, TouchPhase::Stationary);

  // The release carries a position of its own, 10 to the right of the last move; the phase is
  // still Ended, not Moved.
  input.QueuePointerUp(1, {150.f, 80.f});
  runtime.Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_EQ(input.GetTouch(0).position, Vector2(150.f, 80.f));
  // An ended touch is reported for one frame only. When it goes, finger 2 moves from index 1 to
  // index 0.
  runtime.Step();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).fingerId, 2);
  EXPECT_EQ(input.GetTouch(5).fingerId, 0) << "out of range reads empty";
}

// Press and release both arrive before one step. The release is held over to the next frame, so
// code that polls once a frame can't miss the tap.
TEST_F(InputTest, ATapWithinOneFrameIsSeenDownThenUp) {
  input.QueuePointerDown(0, {10.f, 10.f});
  input.QueuePointerUp(0, {12.f, 10.f});
  input.QueueKeyDown(KeyCode::Space);
  input.QueueKeyUp(KeyCode::Space);
  runtime.Step();
  ASSERT_EQ(input.TouchCount(), 1);
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Began);
  // Pointer 0 is also seen as mouse button 0, with the same two frames of down and up.
  EXPECT_TRUE(input.GetMouseButtonDown(0));
  EXPECT_TRUE(input.GetMouseButton(0));
  EXPECT_TRUE(input.GetKeyDown(KeyCode::Space));
  EXPECT_FALSE(input.GetKeyUp(KeyCode::Space));
  // Nothing new is queued: this frame shows the release kept from the first batch.
  runtime.Step();
  EXPECT_EQ(input.GetTouch(0).phase, TouchPhase::Ended);
  EXPECT_TRUE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetMouseButton(0));
  EXPECT_EQ(input.MousePosition(), Vector3(12.f, 10.f, 0.f));
  EXPECT_TRUE(input.GetKeyUp(KeyCode::Space));
  EXPECT_FALSE(input.GetKey(KeyCode::Space));
  runtime.Step();
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_FALSE(input.GetMouseButtonUp(0));
  EXPECT_FALSE(input.GetKeyUp(KeyCode::Space));
}

TEST_F(InputTest, KeysAreHeldUntilReleasedAndDownOnlyInTheirFirstFrame) {
  input.QueueKeyDown(KeyCode::W);
  runtime.Step();
  EXPECT_TRUE(input.GetKeyDown(KeyCode::W));
  input.QueueKeyDown(KeyCode::W);  // a key repeat
  runtime.Step();
  EXPECT_FALSE(input.GetKeyDown(KeyCode::W));
  EXPECT_TRUE(input.GetKey(KeyCode::W));
  EXPECT_TRUE(input.AnyKey());
  input.QueueKeyUp(KeyCode::W);
  runtime.Step();
  EXPECT_TRUE(input.GetKeyUp(KeyCode::W));
  EXPECT_FALSE(input.GetKey(KeyCode::W));
}

TEST_F(InputTest, AxesFollowWasdAndArrowsRawAndSmoothed) {
  input.QueueKeyDown(KeyCode::D);
  input.QueueKeyDown(KeyCode::UpArrow);
  runtime.Step(0.1f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 1.f);
  EXPECT_EQ(input.GetAxisRaw("Vertical"), 1.f);
  // One step of 0.1 s brings 0.3, a rise of 3 per second. Five more would make 1.8, so the exact 1
  // below shows the clamp.
  EXPECT_NEAR(input.GetAxis("Horizontal"), 0.3f, 1e-5f);
  for (int i = 0; i < 5; ++i) runtime.Step(0.1f);
  EXPECT_EQ(input.GetAxis("Horizontal"), 1.f);

  // D is still held, so right and left are both down until its release is queued below.
  input.QueueKeyDown(KeyCode::LeftArrow);
  runtime.Step(0.1f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), 0.f) << "both ways cancel";
  input.QueueKeyUp(KeyCode::D);
  runtime.Step(0.1f);
  EXPECT_EQ(input.GetAxisRaw("Horizontal"), -1.f);
  // One step's worth of 3 per second counted from 0, not from what was left of the positive value.
  EXPECT_NEAR(input.GetAxis("Horizontal"), -0.3f, 1e-5f) << "reversing snaps through 0";

  // An unknown axis reads as 0 and leaves a message in the log instead of failing.
  EXPECT_EQ(input.GetAxis("Jump"), 0.f);
  EXPECT_TRUE(runtime.log().Contains("Input axis \"Jump\" is not set up"));
}

TEST_F(InputTest, AHoveringMouseMovesOnlyTheMousePosition) {
  input.QueuePointerMove(0, {40.f, 50.f});
  runtime.Step();
  EXPECT_EQ(input.TouchCount(), 0);
  EXPECT_EQ(input.MousePosition(), Vector3(40.f, 50.f, 0.f));
  EXPECT_FALSE(input.GetMouseButton(0));
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
