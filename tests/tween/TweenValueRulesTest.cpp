// How each member writes its value to its target, and the member-specific edge cases.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "TestSupport.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Content.h"
#include "platform/object/GameObject.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/render/Light.h"
#include "platform/render/Material.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/Outline.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/TextMesh.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "tween/TweenAlpha.h"
#include "tween/TweenAudioPitch.h"
#include "tween/TweenAudioVolume.h"
#include "tween/TweenColor.h"
#include "tween/TweenIntensity.h"
#include "tween/TweenMPB.h"
#include "tween/TweenMaterial.h"
#include "tween/TweenOutlineWidth.h"
#include "tween/TweenPPVWeight.h"
#include "tween/TweenParticleEmission.h"
#include "tween/TweenPosition.h"
#include "tween/TweenRotation.h"
#include "tween/TweenScale.h"
#include "tween/TweenSize.h"

namespace game {
namespace {
namespace GRENADIER_UNITY_ID {

using namespace engine;

// Compares by component with a tolerance, for directions and angles that pass through trigonometry
// and do not come back exact.
void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

class TweenValueRulesTest : public ::testing::Test {
 protected:
  GameObject& Make(const char* name) { return runtime.CreateGameObject(name); }
  Runtime runtime;
};

// On a UI rectangle the value goes to the anchored position and leaves the local position alone.
// The y mask keeps the target's 20, yet CurValue() still reports the whole value passed in,
// including the masked 7 and the 9 that a 2D position cannot hold.
TEST_F(TweenValueRulesTest, PositionWritesTheAnchoredPositionOfAUiRectangleByItsAxisMask) {
  GameObject& o = Make("Tip");
  auto& rect = o.AddComponent<RectTransform>();
  rect.SetAnchoredPosition({10.f, 20.f});
  rect.SetLocalPosition({1.f, 2.f, 3.f});
  auto& tween = o.AddComponent<TweenPosition>();
  tween.y = false;
  tween.SetValue({5.f, 7.f, 9.f});
  EXPECT_EQ(rect.AnchoredPosition(), Vector2(5.f, 20.f));
  EXPECT_EQ(rect.LocalPosition(), Vector3(1.f, 2.f, 3.f));
  EXPECT_EQ(tween.CurValue(), Vector3(5.f, 7.f, 9.f));
}

TEST_F(TweenValueRulesTest, RelativePositionKeepsTheOriginOfTheFirstValue) {
  GameObject& o = Make("Item");
  o.transform().SetLocalPosition({1.f, 1.f, 1.f});
  auto& tween = o.AddComponent<TweenPosition>();
  tween.relative = true;
  tween.valueIn = {0.f, 2.f, 0.f};
  tween.timeIn = 0.5f;
  runtime.Step();  // start state out: origin (1, 1, 1) plus (0, 0, 0)
  EXPECT_EQ(tween.OriginPos(), Vector3(1.f));
  // The origin must not be read again: y ends at 1 + 2 = 3, where a fresh reading would give 50 +
  // 2 = 52.
  o.transform().SetLocalPosition({50.f, 50.f, 50.f});  // moved by someone else
  tween.In();
  runtime.StepSeconds(0.5f);
  EXPECT_EQ(o.transform().LocalPosition(), Vector3(1.f, 3.f, 1.f));
}

TEST_F(TweenValueRulesTest, PositionStateWriteWhileInRestartsTheTransitionFromTheCurrentValue) {
  GameObject& o = Make("Counter");
  auto& tween = o.AddComponent<TweenPosition>();
  tween.valueIn = {10.f, 0.f, 0.f};
  tween.timeIn = 0.5f;
  tween.easeIn = Ease::Linear;
  int ins = 0;
  tween.onInComplete.AddListener([&] { ++ins; });
  runtime.Step();
  // Sets curValue to 10 and raises no completion. Moving the object by hand on the next line does
  // not change curValue.
  tween.ForceSetState(true);
  o.transform().SetLocalPosition({4.f, 0.f, 0.f});
  // TweenPosition has no equality guard, so writing the same state starts a new 30-frame
  // transition.
  tween.SetState(true);
  runtime.StepFrames(15);
  // curValue was still the in value: the restarted transition runs from it, not from the moved object.
  EXPECT_FLOAT_EQ(o.transform().LocalPosition().x, 10.f);
  runtime.StepFrames(15);
  EXPECT_EQ(ins, 1);
}

// 0 and 360 degrees are the same orientation, so interpolating between orientations would not move
// at all. Going through the angles gives 90 degrees at frame 15 and 270 at frame 45 of 60.
TEST_F(TweenValueRulesTest, RotationInterpolatesEulerAnglesSoAFullTurnIsPossible) {
  GameObject& o = Make("Spinner");
  auto& tween = o.AddComponent<TweenRotation>();
  tween.valueOut = {0.f, 0.f, 0.f};
  tween.valueIn = {0.f, 360.f, 0.f};
  tween.timeIn = 1.f;
  tween.easeIn = Ease::Linear;
  tween.startState = false;
  runtime.Step();
  tween.In();
  runtime.StepFrames(15);
  ExpectNear(o.transform().Forward(), math::Right);  // a quarter turn
  runtime.StepFrames(30);
  ExpectNear(o.transform().Forward(), -math::Right);  // three quarters: past the half turn
  runtime.StepFrames(15);
  ExpectNear(o.transform().Forward(), math::Forward);
}

TEST_F(TweenValueRulesTest, RotationMaskKeepsTheOtherAnglesAndRelativeAddsTheOrigin) {
  GameObject& o = Make("Dial");
  o.transform().SetLocalEulerAngles({30.f, 0.f, 10.f});
  auto& tween = o.AddComponent<TweenRotation>();
  tween.x = false;
  tween.relative = true;
  // x is masked and stays 30, y becomes 0 + 45 and z becomes 10 + 5.
  tween.SetValue({80.f, 45.f, 5.f});
  ExpectNear(tween.OriginRot(), {30.f, 0.f, 10.f});
  ExpectNear(o.transform().LocalEulerAngles(), {30.f, 45.f, 15.f});
}

TEST_F(TweenValueRulesTest, RotationExternalTimeForInOnly) {
  GameObject& o = Make("Door");
  auto& tween = o.AddComponent<TweenRotation>();
  tween.timeIn = tween.timeOut = 0.25f;
  tween.externalTimeIn = [] { return 0.5f; };
  int ins = 0, outs = 0;
  tween.onInComplete.AddListener([&] { ++ins; });
  tween.onOutComplete.AddListener([&] { ++outs; });
  runtime.Step();
  tween.Out();
  // 15 frames is 0.25 s: the out transition keeps to timeOut although an external time is set.
  runtime.StepFrames(15);
  EXPECT_EQ(outs, 1);
  tween.In();
  runtime.StepFrames(15);
  // timeIn would have ended by now; the external 0.5 s needs 15 frames more.
  EXPECT_EQ(ins, 0);
  runtime.StepFrames(15);
  EXPECT_EQ(ins, 1);
}

TEST_F(TweenValueRulesTest, ScaleShowsItsStartScaleWhenCreatedAndGrowsToTheDefaultInValue) {
  GameObject& o = Make("DogTag");
  auto& tween = o.AddComponent<TweenScale>();
  // Checked before any step: adding the component is enough to write the out scale.
  EXPECT_EQ(o.transform().LocalScale(), Vector3(0.f));
  tween.timeIn = 0.1f;
  // Called before the first step and still effective, because the start state was applied at
  // creation and does not come back to override it.
  tween.In();
  runtime.StepSeconds(0.1f);
  // The default in value has z at 0, not 1.
  EXPECT_EQ(o.transform().LocalScale(), Vector3(1.f, 1.f, 0.f));
}

TEST_F(TweenValueRulesTest, ScaleInsideAHorizontalLayoutRelaysTheParentEveryStep) {
  GameObject& row = Make("Row");
  row.AddComponent<RectTransform>();
  auto& layout = row.AddComponent<HorizontalLayoutGroup>();
  // Makes the layout multiply a child's width by its scale; without it the growing icon would not
  // push its neighbour.
  layout.childScaleWidth = true;
  GameObject& icon = Make("Icon");
  icon.transform().SetParent(&row.transform(), false);
  icon.AddComponent<RectTransform>().SetSizeDelta({10.f, 10.f});
  GameObject& next = Make("Next");
  next.transform().SetParent(&row.transform(), false);
  auto& nextRect = next.AddComponent<RectTransform>();
  nextRect.SetSizeDelta({10.f, 10.f});

  auto& tween = icon.AddComponent<TweenScale>();  // created at scale 0: one layout already
  EXPECT_EQ(layout.RebuildCount(), 1);
  // The icon at scale 0 takes no width, so the neighbour's middle lies at half its own width of
  // 10.
  EXPECT_FLOAT_EQ(nextRect.AnchoredPosition().x, 5.f);
  tween.valueIn = {2.f, 2.f, 1.f};
  tween.timeIn = 0.1f;
  tween.In();
  runtime.StepSeconds(0.1f);
  // The 2 stands for the layout at creation and the jump; 0.1 s at 60 steps a second gives the 6.
  EXPECT_EQ(layout.RebuildCount(), 2 + 6);  // the jump to out, then six steps
  // The icon now takes 10 * 2 = 20, followed by half of the neighbour's 10.
  EXPECT_FLOAT_EQ(nextRect.AnchoredPosition().x, 20.f + 5.f);

  GameObject& loose = Make("Loose");  // no UI rectangle: no layout work
  loose.transform().SetParent(&row.transform(), false);
  // Both the creation and SetValue change the scale here, and neither may add to the count,
  // although the parent does have a layout.
  loose.AddComponent<TweenScale>().SetValue({3.f, 3.f, 3.f});
  EXPECT_EQ(layout.RebuildCount(), 8);
}

TEST_F(TweenValueRulesTest, SizeWritesTheUiRectangleAndOnlyKeepsTheValueWithoutOne) {
  GameObject& bar = Make("Bar");
  auto& rect = bar.AddComponent<RectTransform>();
  rect.SetSizeDelta({20.f, 8.f});
  auto& size = bar.AddComponent<TweenSize>();
  size.relative = true;
  size.y = false;
  size.SetValue(Vector3(5.f, 100.f, 7.f));
  // Width is the origin 20 plus 5. Height is masked and stays 8, so the 100 has no effect.
  EXPECT_EQ(rect.SizeDelta(), Vector2(25.f, 8.f));
  EXPECT_EQ(size.OriginValue(), Vector3(20.f, 8.f, 0.f));

  GameObject& plain = Make("Plain");
  auto& none = plain.AddComponent<TweenSize>();
  none.SetValue(Vector3(1.f, 2.f, 3.f));
  // With no rectangle to write to, the value is still remembered, cut to two components, and the
  // transform's scale is not used in its place.
  EXPECT_EQ(none.CurValue(), Vector2(1.f, 2.f));
  EXPECT_EQ(plain.transform().LocalScale(), Vector3(1.f));
}

// The three components share one object, and a single write must reach all of them instead of
// stopping at the first found. The expected grey is the member's default out value.
TEST_F(TweenValueRulesTest, ColorWritesEveryTargetPresent) {
  GameObject& o = Make("Marker");
  auto& text = o.AddComponent<Text>();
  auto& image = o.AddComponent<Image>();
  auto& world = o.AddComponent<TextMesh>();
  auto& tween = o.AddComponent<TweenColor>();
  tween.SetValueOut();
  EXPECT_EQ(text.GetColor(), Color(0.5f, 0.5f, 0.5f, 1.f));
  EXPECT_EQ(image.GetColor(), Color(0.5f, 0.5f, 0.5f, 1.f));
  EXPECT_EQ(world.GetColor(), Color(0.5f, 0.5f, 0.5f, 1.f));
  EXPECT_FALSE(tween.State());
}

TEST_F(TweenValueRulesTest, PropertyBlockTweenWritesFloatsAndColoursAndKeepsOtherProperties) {
  GameObject& o = Make("Enemy");
  auto& renderer = o.AddComponent<MeshRenderer>();
  MaterialPropertyBlock block;
  // Put there beforehand to show that the tween changes the renderer's existing block and does not
  // replace it with a new one.
  block.SetFloat("heigth", 3.f);
  renderer.SetPropertyBlock(block);
  auto& glow = o.AddComponent<TweenMPB>();
  glow.valueName = "_Glow";
  // For a float property only the first component counts, hence 0.7 below.
  glow.SetValue({0.7f, 1.f, 1.f, 1.f});
  // A second tween on the same renderer: both write into one block under different names, so
  // neither may drop the other's property.
  auto& tint = o.AddComponent<TweenMPB>();
  tint.valueName = "_Tint";
  tint.valueType = TweenMPB::ValueType::Vector;
  tint.SetValue({0.1f, 0.2f, 0.3f, 0.4f});

  MaterialPropertyBlock read;
  renderer.GetPropertyBlock(read);
  EXPECT_EQ(read.GetFloat("heigth"), 3.f);
  EXPECT_EQ(read.GetFloat("_Glow"), 0.7f);
  EXPECT_EQ(read.GetColor("_Tint"), Color(0.1f, 0.2f, 0.3f, 0.4f));
  EXPECT_FALSE(read.HasFloat("_Tint"));
}

TEST_F(TweenValueRulesTest, CombinationRuleOfWeightVolumeAndPitch) {
  GameObject& o = Make("Speaker");
  auto& source = o.AddComponent<AudioSource>();
  auto& pitch = o.AddComponent<TweenAudioPitch>();
  pitch.relative = true;
  pitch.multiplier = true;
  pitch.SetValue(0.5f);
  // Added to the origin, 1 + 0.5 = 1.5; multiplied it would be 0.5. With both flags set the sum is
  // used.
  EXPECT_EQ(source.Pitch(), 1.5f);  // relative wins
  // Set before the volume tween exists, so that 0.8 is the origin it picks up.
  source.SetVolume(0.8f);
  auto& volume = o.AddComponent<TweenAudioVolume>();
  volume.multiplier = true;
  volume.SetValue(0.5f);
  EXPECT_FLOAT_EQ(source.Volume(), 0.4f);
  // 0.8 * 1 = 0.8. Had the origin been read again after the previous write, the result would be
  // 0.4 * 1 = 0.4.
  volume.SetValue(1.f);  // the origin was read once
  EXPECT_FLOAT_EQ(source.Volume(), 0.8f);
  EXPECT_EQ(volume.valueIn, 2.f);
  EXPECT_EQ(volume.timeIn, 0.f);

  GameObject& v = Make("Volume");
  auto& ppv = v.AddComponent<PostProcessVolume>();
  auto& weight = v.AddComponent<TweenPPVWeight>();
  weight.SetValue(0.25f);
  EXPECT_EQ(ppv.Weight(), 0.25f);
  EXPECT_EQ(weight.valueIn, 1.f);
  EXPECT_EQ(weight.timeIn, 1.f);
}

TEST_F(TweenValueRulesTest, IntensityMultiplierWaitsForALightForItsOrigin) {
  GameObject& o = Make("Lamp");
  auto& tween = o.AddComponent<TweenIntensity>();
  tween.multiplier = true;
  // With no light there is nothing to read an origin from, so only the current value is kept and
  // the origin stays open for a later call.
  tween.SetValue(0.5f);
  EXPECT_EQ(tween.CurValue(), 0.5f);
  auto& light = o.AddComponent<Light>();
  light.SetIntensity(4.f);
  tween.SetValue(0.5f);
  EXPECT_EQ(light.Intensity(), 2.f);
  // Multiplies the stored origin: 4 * 2 = 8, not the 2 * 2 = 4 that the light's present intensity
  // would give.
  tween.SetValue(2.f);
  EXPECT_EQ(light.Intensity(), 8.f);
  EXPECT_EQ(tween.OriginValue(), 4.f);
}

TEST_F(TweenValueRulesTest, ParticleEmissionWritesTheRateMultiplier) {
  GameObject& o = Make("Smoke");
  auto& ps = o.AddComponent<ParticleSystem>();
  auto& tween = o.AddComponent<TweenParticleEmission>();
  // With no out time a single step is enough to reach the out value after Switch().
  tween.timeOut = 0.f;
  runtime.Step();
  EXPECT_EQ(ps.RateOverTimeMultiplier(), 1.f);
  tween.Switch();
  runtime.Step();
  EXPECT_EQ(ps.RateOverTimeMultiplier(), 0.f);
}

TEST_F(TweenValueRulesTest, OutlineDefaultsEnableOnInAndDisableWhenOutCompletes) {
  GameObject& o = Make("Target");
  auto& outline = o.AddComponent<Outline>();
  outline.SetEnabled(false);
  auto& tween = o.AddComponent<TweenOutlineWidth>();
  tween.SetState(true);  // before the first activation: the start state (out) must not override it
  // The component is enabled by the write itself, before any step, so the width has something to
  // show on.
  EXPECT_TRUE(outline.Enabled());
  runtime.Step();
  EXPECT_TRUE(tween.State());
  EXPECT_EQ(outline.OutlineWidth(), 1.f);
  tween.Out();
  // Starting the out transition must not disable the outline yet; that waits for its completion in
  // the next step.
  EXPECT_TRUE(outline.Enabled());
  runtime.Step();
  EXPECT_EQ(outline.OutlineWidth(), 0.f);
  EXPECT_FALSE(outline.Enabled());
}

// There is nothing to interpolate between two materials, so each call is checked directly, with no
// step in between.
TEST_F(TweenValueRulesTest, MaterialSwapsAtOnceAndForceInEndsWithTheInMaterial) {
  Material on, off;
  GameObject& o = Make("Bulb");
  auto& renderer = o.AddComponent<MeshRenderer>();
  auto& tween = o.AddComponent<TweenMaterial>();
  tween.valueIn = &on;
  tween.valueOut = &off;
  runtime.Step();
  EXPECT_TRUE(tween.State());
  EXPECT_EQ(renderer.sharedMaterial(), &on);
  // Clears the renderer behind the tween's back, so that the next calls show whether they write or
  // not: In() skips a state already held, ForceIn() writes anyway.
  renderer.SetMaterial(nullptr);
  tween.In();  // already in: nothing
  EXPECT_EQ(renderer.sharedMaterial(), nullptr);
  tween.ForceIn();
  EXPECT_EQ(renderer.sharedMaterial(), &on);
  tween.Switch();
  EXPECT_FALSE(tween.State());
  EXPECT_EQ(renderer.sharedMaterial(), &off);
  tween.ForceOut();
  EXPECT_EQ(renderer.sharedMaterial(), &off);
}

// Uses a runtime of its own instead of the fixture's, as the content directory has to be given
// when the runtime is created.
TEST(TweenContentTest, ContentWritesEasingsAndOperationsByName) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": []})");
  // timeIn 0 makes the fade complete on the next step, which raises onInComplete. Its entries name
  // their target by the child's id, "#glow", and the operation as component and method.
  dir.Write("templates/Popup.json", R"({
    "name": "Popup",
    "components": [
      {"type": "CanvasGroup"},
      {"type": "TweenAlpha", "easeIn": "OutBack", "easeOut": "InOutBounce", "timeIn": 0,
       "onInComplete": [{"target": "#glow", "call": "TweenMPB.ForceIn"}, {"target": "#glow", "call": "TweenColor.Switch"}]}
    ],
    "children": [{"id": "glow", "name": "Glow", "components": [
      {"type": "MeshRenderer"}, {"type": "Image"},
      {"type": "TweenMPB", "valueType": "Color", "valueName": "_Tint", "valueIn": [1, 0, 0, 1]},
      {"type": "TweenColor"}]}]
  })");
  // An easing name that does not exist, to check that loading reports it and does not fall back to
  // a default.
  dir.Write("templates/Broken.json", R"({
    "name": "Broken", "components": [{"type": "TweenScale", "easeIn": "OutWobble"}]})");
  {
    RuntimeOptions options;
    options.contentDir = dir.str();
    Runtime rt(options);
    GameObject* popupTemplate = rt.content().LoadResource("Popup");
    ASSERT_NE(popupTemplate, nullptr);
    GameObject& popup = rt.Instantiate(*popupTemplate);
    auto* fade = popup.GetComponent<TweenAlpha>();
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->easeIn, Ease::OutBack);
    EXPECT_EQ(fade->easeOut, Ease::InOutBounce);
    // Looked up by the child's name, "Glow", while the listeners in the content use its id,
    // "glow".
    auto* glow = popup.transform().Find("Glow")->gameObject().GetComponent<TweenMPB>();
    EXPECT_EQ(glow->valueType, TweenMPB::ValueType::Color);
    // Gets the first activation over with, so that start states do not overwrite what ForceIn and
    // the listeners do.
    rt.Step();
    fade->ForceIn();
    rt.Step();  // in completes and raises the list: the clone's own child is the target
    EXPECT_TRUE(glow->State());
    // Switch took the colour tween from in to out, which shows that the second entry of the list
    // ran as well.
    EXPECT_FALSE(glow->gameObject().GetComponent<TweenColor>()->State());

    std::vector<ContentError> errors;
    EXPECT_EQ(rt.content().LoadTemplate("templates/Broken", errors), nullptr);
    // An assertion, since the lines below read the first element.
    ASSERT_FALSE(errors.empty());
    EXPECT_NE(errors[0].message.find("OutWobble"), std::string::npos);
    // The error carries a path into the JSON: the first entry of components, field easeIn.
    EXPECT_EQ(errors[0].pointer, "/components/0/easeIn");
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace game
