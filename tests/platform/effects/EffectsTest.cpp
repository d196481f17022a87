/*
 * Runs the highlight and the camera impulse components on a live Runtime. The highlight works from
 * a stored list of renderers that gains entries on a refresh, while impulses queue up on their
 * source and are felt through a static call that takes just a camera position. Destruction and
 * fading are checked after a step.
 */
#include <gtest/gtest.h>

#include "platform/effects/CameraImpulseSource.h"
#include "platform/effects/HighlightEffect.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

TEST(HighlightEffectTest, RefreshCollectsTheRenderersBelowIncludingHiddenOnes) {
  Runtime runtime;
  GameObject& soldier = runtime.CreateGameObject("Soldier");
  soldier.AddComponent<MeshRenderer>();
  HighlightEffect& highlight = soldier.AddComponent<HighlightEffect>();
  EXPECT_EQ(highlight.RefreshCount(), 1) << "collected when it wakes";
  EXPECT_EQ(highlight.Renderers().size(), 1u);

  GameObject& backpack = runtime.CreateGameObject("Backpack Item");
  backpack.transform().SetParent(&soldier.transform());
  backpack.AddComponent<MeshRenderer>();
  // Hidden before the refresh, so the later count of 2 shows that inactive objects are collected
  // too.
  backpack.SetActive(false);
  EXPECT_EQ(highlight.Renderers().size(), 1u) << "until refreshed";
  highlight.Refresh();
  EXPECT_EQ(highlight.RefreshCount(), 2);
  EXPECT_EQ(highlight.Renderers().size(), 2u);

  EXPECT_TRUE(highlight.IsShowing());
  highlight.SetEnabled(false);
  EXPECT_FALSE(highlight.IsShowing());
  // Enabled again first, so that the next false can come only from the highlighted flag.
  highlight.SetEnabled(true);
  highlight.SetHighlighted(false);
  EXPECT_FALSE(highlight.IsShowing());

  runtime.Destroy(backpack);
  // No Refresh is called here: the list must go from 2 to 1 by itself.
  runtime.Step();
  EXPECT_EQ(highlight.Renderers().size(), 1u) << "a destroyed renderer drops out";
}

TEST(CameraImpulseSourceTest, EachCallAddsOneImpulseThatShakesThenFades) {
  Runtime runtime;
  GameObject& blast = runtime.CreateGameObject("Explosion");
  blast.transform().SetPosition({0.f, 0.f, 10.f});
  CameraImpulseSource& source = blast.AddComponent<CameraImpulseSource>();
  source.duration = 0.5f;
  EXPECT_EQ(source.ImpulseCount(), 0);

  source.GenerateImpulse();
  source.GenerateImpulse(Vector3(1.f, 0.f, 0.f));
  EXPECT_EQ(source.ImpulseCount(), 2);
  ASSERT_EQ(source.PendingImpulses().size(), 2u);
  EXPECT_EQ(source.PendingImpulses()[0].velocity, source.defaultVelocity);

  // The blast is at (0, 0, 10), so the distance is sqrt(25 + 100), about 11.2: beyond a reach of
  // 5, within one of 100.
  const Vector3 camera{0.f, 5.f, 0.f};
  EXPECT_GT(glm::length(CameraImpulseSource::CombinedShake(camera)), 0.f) << "at its start the shake is at full swing";
  source.dissipationDistance = 5.f;  // the camera is 11 away: out of reach
  EXPECT_EQ(CameraImpulseSource::CombinedShake(camera), Vector3(0.f));
  // Back in reach, so the zero after the step comes from elapsed time and not from distance.
  source.dissipationDistance = 100.f;

  runtime.StepSeconds(0.5f);
  EXPECT_TRUE(source.PendingImpulses().empty());
  EXPECT_EQ(CameraImpulseSource::CombinedShake(camera), Vector3(0.f));
  // The count is a running total: expired impulses leave the pending list but stay counted.
  EXPECT_EQ(source.ImpulseCount(), 2);
  source.GenerateImpulse(2.f);
  EXPECT_EQ(source.PendingImpulses().back().velocity, source.defaultVelocity * 2.f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
