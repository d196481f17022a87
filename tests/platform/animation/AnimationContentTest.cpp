/*
 * Plays the shipped animator controllers on a small bone hierarchy and checks the states they
 * reach, the events they send and the poses they leave. The fixture opens a runtime on the content
 * folder, loads a controller by asset name and builds the bones, which the tests then find by
 * path. A test attaches an animator to the root, sets parameters or triggers, steps the runtime
 * and reads back state and transforms. Parameters must be set before the step that should react to
 * them, and both playing tests end by requiring a log without animator messages.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/Animator.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

// Stands in for the game's receivers of the shipped clips' events.
class ShippedClipListener : public Component {
  GRENADIER_OBJECT(ShippedClipListener, Component)

 public:
  // Event name with the runtime clock on arrival, in seconds, so a test can check both the order
  // of the events and the delay since a trigger was set.
  std::vector<std::pair<std::string, double>> heard;
  void OnThrow() { Note("OnThrow"); }
  void OnThrowEnd() { Note("OnThrowEnd"); }
  void OnFootstepL() { Note("OnFootstepL"); }
  void OnFootstepR() { Note("OnFootstepR"); }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& [name, time] : heard) names.push_back(name);
    return names;
  }

 private:
  void Note(const char* name) { heard.emplace_back(name, runtime().time().time); }
};

// Clip events name their receiver by string, so these operation names have to match the names in
// the clips exactly.
GRENADIER_REFLECT(ShippedClipListener) {
  type.Operation("OnThrow", &ShippedClipListener::OnThrow)
      .Operation("OnThrowEnd", &ShippedClipListener::OnThrowEnd)
      .Operation("OnFootstepL", &ShippedClipListener::OnFootstepL)
      .Operation("OnFootstepR", &ShippedClipListener::OnFootstepR);
}

class AnimationContentTest : public ::testing::Test {
 protected:
  static RuntimeOptions Options() {
    RuntimeOptions options;
    options.contentDir = GRENADIER_CONTENT_DIR;
    return options;
  }
  // Each content error becomes a test failure, yet loading goes on. A missing asset or one of
  // another type throws, because a reference return has no null to hand back.
  AnimatorController& Load(const std::string& name) {
    std::vector<ContentError> errors;
    auto* controller = dynamic_cast<AnimatorController*>(runtime.content().LoadAsset(name, errors));
    for (const ContentError& e : errors) ADD_FAILURE() << e.ToString();
    if (!controller) throw std::runtime_error("no controller " + name);
    return *controller;
  }
  // The rig the README describes.
  GameObject& Rig() {
    // Offsets are local to the parent, so heights add up: the head sits at 1 + 0.1 + 0.7 = 1.8 and
    // a foot at 1 - 0.95 = 0.05. The names form the paths, such as "Hips/Leg.L", that the tests
    // look up.
    GameObject& root = runtime.CreateGameObject("Model");
    auto bone = [&](GameObject& parent, const char* name, Vector3 position) -> GameObject& {
      GameObject& b = runtime.CreateGameObject(name);
      b.transform().SetParent(&parent.transform(), false);
      b.transform().SetLocalPosition(position);
      return b;
    };
    GameObject& hips = bone(root, "Hips", {0.f, 1.f, 0.f});
    GameObject& spine = bone(hips, "Spine", {0.f, 0.1f, 0.f});
    bone(spine, "Head", {0.f, 0.7f, 0.f});
    bone(bone(spine, "Arm.L", {-0.3f, 0.55f, 0.f}), "Hand.L", {0.f, -0.6f, 0.f});
    bone(bone(spine, "Arm.R", {0.3f, 0.55f, 0.f}), "Hand.R", {0.f, -0.6f, 0.f});
    bone(bone(hips, "Leg.L", {-0.15f, 0.f, 0.f}), "Foot.L", {0.f, -0.95f, 0.f});
    bone(bone(hips, "Leg.R", {0.15f, 0.f, 0.f}), "Foot.R", {0.f, -0.95f, 0.f});
    return root;
  }
  // Selects on the text alone, so a line of whatever level that mentions "Animator" is returned.
  std::vector<std::string> AnimatorWarnings() {
    std::vector<std::string> out;
    for (const LogLine& line : runtime.log().Lines())
      if (line.text.find("Animator") != std::string::npos) out.push_back(line.text);
    return out;
  }

  Runtime runtime{Options()};
};

TEST_F(AnimationContentTest, ShippedControllersAreSound) {
  for (const char* name : {"animation/Soldier", "animation/Enemy"}) {
    AnimatorController& controller = Load(name);
    EXPECT_TRUE(controller.Validate().empty()) << name;
    // A state may legally have no clip, so this is checked separately from Validate.
    for (const AnimatorState& state : controller.states) EXPECT_TRUE(state.clip) << name << " " << state.name;
  }
  EXPECT_NE(Load("animation/Soldier").FindParameter("IsMoving"), -1);
  EXPECT_NE(Load("animation/Enemy").FindParameter("Cycle Offset"), -1);
}

TEST_F(AnimationContentTest, TheSoldierRunsWithAlternatingStepsThrowsOnceAndFalls) {
  GameObject& model = Rig();
  auto& listener = model.AddComponent<ShippedClipListener>();
  Animator& animator = model.AddComponent<Animator>();
  animator.SetController(&Load("animation/Soldier"));
  Transform& legL = *model.transform().Find("Hips/Leg.L");

  animator.SetBool("IsMoving", true);
  runtime.StepSeconds(1.3f);
  const std::vector<std::string> steps = listener.Names();
  // Stops here if there are too few steps; with fewer than two names the loop below would compare
  // nothing and pass.
  ASSERT_GE(steps.size(), 3u);
  for (size_t i = 1; i < steps.size(); ++i) EXPECT_NE(steps[i], steps[i - 1]) << "left and right alternate";
  EXPECT_GT(math::Angle(legL.LocalRotation(), math::Identity), 5.f) << "the legs swing";

  // Drops the footsteps heard so far. More can still arrive during the throw, which is why the
  // names are filtered by the prefix "OnThrow" below.
  listener.heard.clear();
  animator.SetTrigger("Throw");
  // Read before stepping, so the delay below counts from the moment the trigger was set.
  const double triggeredAt = runtime.time().time;
  runtime.StepSeconds(1.f);
  std::vector<std::string> names;
  for (const auto& [name, time] : listener.heard)
    if (name.rfind("OnThrow", 0) == 0) names.push_back(name);
  EXPECT_EQ(names, (std::vector<std::string>{"OnThrow", "OnThrowEnd"}));
  ASSERT_FALSE(listener.heard.empty());
  for (const auto& [name, time] : listener.heard)
    if (name == "OnThrow") {
      // The tolerance leaves room for events arriving on whole frames rather than at their exact
      // time.
      EXPECT_NEAR(time - triggeredAt, 0.3, 0.05);
    }
  // IsMoving is still true, so the finished throw has to lead back to Run.
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Run"));

  animator.SetTrigger("Die");
  animator.SetTrigger("Throw");  // after death nothing leaves Die
  runtime.StepSeconds(2.f);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Die"));
  const Transform& hips = *model.transform().Find("Hips");
  // A pitch of -90 degrees reads as 270 here.
  EXPECT_NEAR(hips.LocalEulerAngles().x, 270.f, 1.f) << "lying on its back";
  EXPECT_LT(hips.LocalPosition().y, 0.5f);
  // The message is evaluated only when the check fails, so front() is not called on an empty list.
  EXPECT_TRUE(AnimatorWarnings().empty()) << AnimatorWarnings().front();
}

TEST_F(AnimationContentTest, TheEnemyAimsFiresAndIdlesWithoutAWeapon) {
  GameObject& model = Rig();
  Animator& animator = model.AddComponent<Animator>();
  animator.SetController(&Load("animation/Enemy"));
  animator.SetFloat("Cycle Offset", 0.5f);
  runtime.StepSeconds(0.5f);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Idle"));

  animator.SetBool("IsAiming", true);
  runtime.StepSeconds(0.5f);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Aim"));
  const Transform& arm = *model.transform().Find("Hips/Spine/Arm.R");
  // The hand hangs at local (0, -0.6, 0), so the arm's own down axis, turned by its world
  // rotation, is the direction it points in.
  EXPECT_NEAR(math::Angle(arm.Rotation() * Vector3(0.f, -1.f, 0.f), math::Forward), 0.f, 10.f) << "the rifle arm points ahead";

  animator.SetTrigger("Fire");
  // A single frame must be enough to enter Fire. IsAiming stays true, so the shot then falls back
  // to Aim within the next 0.3 s.
  runtime.Step();
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Fire"));
  runtime.StepSeconds(0.3f);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Aim"));

  animator.SetBool("IsAiming", false);
  animator.SetBool("HasWeapon", false);
  runtime.StepSeconds(1.f);
  EXPECT_TRUE(animator.GetCurrentAnimatorStateInfo(0).IsName("Unarmed"));
  EXPECT_TRUE(AnimatorWarnings().empty()) << AnimatorWarnings().front();
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
