/*
 * Exercises a helper that switches an effect's listed objects and particle emission together, and
 * that can remove or enable the effect on a timer. A small effect with one object and one particle
 * system is built per case and observed through those two. Timer tests step to just before the
 * moment and then just past it, so firing early fails as well as not firing.
 */
#include <gtest/gtest.h>

#include "fx/FXUtils.h"
#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/runtime/Runtime.h"

namespace {
namespace GRENADIER_UNITY_ID {

using engine::Ref;

struct Effect {
  explicit Effect(engine::Runtime& runtime) : root(runtime.CreateGameObject("Effect")) {
    fx = &root.AddComponent<game::FXUtils>();
    glow = &runtime.CreateGameObject("Glow");
    glow->transform().SetParent(&root.transform());
    sparks = &runtime.CreateGameObject("Sparks").AddComponent<engine::ParticleSystem>();
    // Stopped here so that PlayOnce has something to start. Playing and emission are separate
    // states, and the tests check them separately.
    sparks->Stop();
    // Membership in these lists is what counts: the glow is a child of the effect, the sparks are
    // not.
    fx->gameObjects.emplace_back(glow);
    fx->particleSystems.emplace_back(sparks);
  }
  engine::GameObject& root;
  game::FXUtils* fx;
  engine::GameObject* glow;
  engine::ParticleSystem* sparks;
};

TEST(FXUtilsTest, IsPlayingSwitchesObjectsAndEmissionOnlyOnAChange) {
  engine::Runtime runtime;
  Effect e(runtime);
  e.glow->SetActive(false);  // as authored: a first write of the current state leaves it
  e.fx->SetIsPlaying(true);
  EXPECT_FALSE(e.glow->ActiveSelf());
  EXPECT_TRUE(e.sparks->EmissionEnabled());

  // A real change this time, so both targets follow, and the next write brings the glow back
  // although it was authored hidden.
  e.fx->SetIsPlaying(false);
  EXPECT_FALSE(e.fx->IsPlaying());
  EXPECT_FALSE(e.sparks->EmissionEnabled());
  e.fx->SetIsPlaying(true);
  EXPECT_TRUE(e.glow->ActiveSelf());
  EXPECT_TRUE(e.sparks->EmissionEnabled());
}

TEST(FXUtilsTest, DestroyStopsTheEffectAndRemovesItAfterTheDelay) {
  engine::Runtime runtime;
  Effect e(runtime);
  e.fx->autoDestroyDelay = 0.5f;
  Ref<engine::GameObject> root(e.root);
  e.fx->Destroy();
  EXPECT_FALSE(e.glow->ActiveSelf());
  EXPECT_FALSE(e.sparks->EmissionEnabled());
  // 0.45 s is short of the 0.5 s delay; the following 0.1 s makes 0.55 and passes it.
  runtime.StepSeconds(0.45f);
  EXPECT_TRUE(root);
  runtime.StepSeconds(0.1f);
  EXPECT_FALSE(root);
}

TEST(FXUtilsTest, DestroyOnAStoppedEffectStillSchedulesTheRemoval) {
  engine::Runtime runtime;
  Effect e(runtime);
  Ref<engine::GameObject> root(e.root);
  e.fx->SetIsPlaying(false);
  // The effect is already off, so this changes no playing state, but the removal must not be
  // skipped along with it. The default delay lets it go within one step.
  e.fx->Destroy();
  runtime.Step();
  EXPECT_FALSE(root);
}

TEST(FXUtilsTest, AutoDestroyRunsOnceAtItsTimeAndNeverWithTimeZero) {
  struct Case {
    float time;
    bool gone;
  } cases[] = {{0.f, false}, {0.25f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.time);
    engine::Runtime runtime;
    Effect e(runtime);
    e.fx->enableAutoDestroy = true;
    e.fx->autoDestroyTime = c.time;
    Ref<engine::GameObject> root(e.root);
    runtime.StepSeconds(0.2f);
    EXPECT_TRUE(root);
    runtime.StepSeconds(3.f);
    EXPECT_EQ(!root, c.gone);
    // After removal e.fx points to a destroyed component, so it is read only while the object
    // lives.
    if (root) {
      EXPECT_TRUE(e.fx->enableAutoDestroy) << "time 0 leaves the timer armed and idle";
    }
  }
}

TEST(FXUtilsTest, AutoEnableTurnsTheEffectOnAtItsTime) {
  engine::Runtime runtime;
  Effect e(runtime);
  e.fx->SetIsPlaying(false);
  e.fx->enableAutoEnable = true;
  e.fx->autoEnableTime = 0.5f;
  runtime.StepSeconds(0.45f);
  EXPECT_FALSE(e.glow->ActiveSelf());
  runtime.StepSeconds(0.1f);
  EXPECT_TRUE(e.glow->ActiveSelf());
  EXPECT_TRUE(e.fx->IsPlaying());
  // The timer clears its own flag when it fires, so it does not switch the effect on a second
  // time.
  EXPECT_FALSE(e.fx->enableAutoEnable);
}

TEST(FXUtilsTest, PlayOnceStartsEveryListedSystem) {
  engine::Runtime runtime;
  Effect e(runtime);
  EXPECT_FALSE(e.sparks->IsPlaying());
  e.fx->PlayOnce();
  EXPECT_TRUE(e.sparks->IsPlaying());
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
