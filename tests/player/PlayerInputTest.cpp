// The soldier's input from the UI root's joystick: smoothing, the moving flag and footsteps, and the
// freeze at death, which must also stop the character mover.

#include "audio/AudioManager.h"
#include "combat/CombatTestSupport.h"
#include "platform/animation/Animator.h"
#include "platform/input/Joystick.h"
#include "player/PlayerInput.h"
#include "ui/UIGame.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using engine::Vector2;

// The tests drive the stick directly and read back the smoothed axes, so each expected value
// follows from the number of frames stepped.
class PlayerInputTest : public combat_test::CombatTest {
 protected:
  void SetUp() override {
    Start(19);
    EnterYard();
    engine::GameObject& ui = runtime->CreateGameObject("UI");
    // The root is put together while inactive, so its joystick is already assigned when activation
    // runs.
    ui.SetActive(false);
    UIGame& root = ui.AddComponent<UIGame>();
    stick = &ui.AddComponent<engine::Joystick>();
    root.joystick = stick;
    ui.SetActive(true);
    input = soldier->GetComponent<PlayerInput>();
    runtime->Step();
  }
  // Sound units playing now.
  size_t Playing() const {
    // Without a manager or a playing area the count is 0. The tests compare counts before and
    // after a footstep, not absolute values.
    AudioManager* audio = AudioManager::Instance();
    return audio && audio->playingArea ? audio->playingArea->ChildCount() : 0;
  }
  engine::Joystick* stick = nullptr;
  PlayerInput* input = nullptr;
};

TEST_F(PlayerInputTest, TheAxesCloseAFixedShareOfTheDistanceToTheStickEachFrame) {
  stick->SetDirection({1, 0});
  runtime->Step();
  EXPECT_NEAR(input->Input().x, 0.05f, 1e-5f);  // 3 × 1/60
  runtime->Step();
  // The second frame covers 5% of the remaining 0.95, which gives 0.0975.
  EXPECT_NEAR(input->Input().x, 0.05f + 0.95f * 0.05f, 1e-5f);
  EXPECT_FLOAT_EQ(input->HorizontalAxis(), input->Input().x);
  EXPECT_FALSE(input->JumpPressed());
}

TEST_F(PlayerInputTest, AFaintInputCountsAsMovingButMakesNoFootstep) {
  // One frame at 0.6 brings the axis to 0.6 × 0.05 = 0.03. Setting the stick to that same value
  // then holds it there, whereas starting from 0.03 would need many frames to get near it.
  stick->SetDirection({0.6f, 0});
  runtime->Step();
  stick->SetDirection({0.03f, 0});
  runtime->StepFrames(2);
  ASSERT_NEAR(glm::length(input->Input()), 0.03f, 1e-4f);
  EXPECT_TRUE(soldier->animator->GetBool("IsMoving"));
  const size_t before = Playing();
  soldier->OnFootstep();
  EXPECT_EQ(Playing(), before);

  stick->SetDirection({1, 0});
  // After 20 frames the axis is at about 0.65. The count is taken afresh here because sounds may
  // have started or ended on the way.
  runtime->StepFrames(20);
  const size_t running = Playing();
  soldier->OnFootstep();
  EXPECT_EQ(Playing(), running + 1);
}

TEST_F(PlayerInputTest, DeathFreezesTheAxesAndTheSoldierStaysWhereItFell) {
  stick->SetDirection({0, 1});
  runtime->StepSeconds(0.5f);
  // Thirty frames bring the axis to about 1 - 0.95^30 = 0.79, still short of the stick's 1. Since
  // the stick stays pushed, an unchanged value afterwards means that smoothing has stopped.
  const Vector2 frozen = input->Input();
  ASSERT_GT(frozen.y, 0.5f);
  soldier->SetHP(0.f);
  const engine::Vector3 where = soldier->transform().Position();
  runtime->StepSeconds(1.f);
  EXPECT_EQ(input->Input(), frozen);
  EXPECT_EQ(soldier->transform().Position(), where);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
