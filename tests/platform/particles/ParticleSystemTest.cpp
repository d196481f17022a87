/*
 * Checks emission, ageing and movement of particles by stepping a runtime with fixed time steps
 * and counting or inspecting what is alive. Most tests configure a system through the fixture
 * while its object is inactive, then activate it so that it wakes with those settings. Ranges are
 * given equal ends where a test needs exact numbers, and a rate of zero leaves bursts or explicit
 * Emit calls as the source of particles.
 */
#include <gtest/gtest.h>

#include "platform/object/GameObject.h"
#include "platform/object/Transform.h"
#include "platform/particles/ParticleSystem.h"
#include "platform/runtime/Runtime.h"

namespace engine {
namespace {
namespace GRENADIER_UNITY_ID {

class ParticleSystemTest : public ::testing::Test {
 protected:
  ParticleSystemTest() : object(runtime.CreateGameObject("Smoke")) {}
  // A system configured before it wakes, as content would.
  ParticleSystem& Make(float rate, float lifetime, bool looping = true, float duration = 5.f) {
    // Adding the component to an active object would wake it with default settings; holding the
    // object inactive delays that until the fields are set.
    object.SetActive(false);
    ParticleSystem& ps = object.AddComponent<ParticleSystem>();
    ps.rateOverTime = rate;
    ps.startLifetime = {lifetime, lifetime};
    ps.startSpeed = {0.f, 0.f};
    ps.looping = looping;
    ps.duration = duration;
    object.SetActive(true);
    return ps;
  }

  // Must be declared before `object`, which the constructor obtains from it; members are
  // initialized in declaration order.
  Runtime runtime;
  GameObject& object;
};

TEST_F(ParticleSystemTest, EmitsAtItsRateAndParticlesExpireAfterStop) {
  ParticleSystem& ps = Make(10.f, 1.f);
  EXPECT_TRUE(ps.IsPlaying()) << "playOnAwake";
  runtime.Step(0.25f);
  runtime.Step(0.25f);
  // 10 per second over 0.5 s gives 5.
  EXPECT_EQ(ps.ParticleCount(), 5);
  ps.Stop();
  runtime.Step(0.25f);
  EXPECT_EQ(ps.ParticleCount(), 5) << "live particles outlast Stop";
  EXPECT_TRUE(ps.IsAlive());
  EXPECT_FALSE(ps.IsPlaying());
  // Together with the step after Stop this makes 1 s, the full lifetime, so even the youngest
  // particle has expired.
  for (int i = 0; i < 3; ++i) runtime.Step(0.25f);
  EXPECT_EQ(ps.ParticleCount(), 0);
  EXPECT_FALSE(ps.IsAlive());
}

TEST_F(ParticleSystemTest, RemainingLifetimeCountsDownWithTheGameClock) {
  ParticleSystem& ps = Make(0.f, 2.f);
  ps.Emit(1);
  runtime.time().SetTimeScale(0.5f);
  runtime.Step(0.2f);
  ASSERT_EQ(ps.ParticleCount(), 1);
  // At half speed the 0.2 s step counts as 0.1 s: 2 - 0.1 = 1.9 s remain, and the age is 0.1 / 2 =
  // 0.05 of the lifetime.
  EXPECT_NEAR(ps.Particles()[0].remainingLifetime, 1.9f, 1e-5f);
  EXPECT_NEAR(ps.Particles()[0].NormalizedAge(), 0.05f, 1e-5f);
}

TEST_F(ParticleSystemTest, EmitParamsOverrideOnlyWhatTheySet) {
  ParticleSystem& ps = Make(0.f, 3.f);
  ps.simulationSpace = ParticleSystemSimulationSpace::World;
  ps.startColor = {1.f, 0.f, 0.f, 1.f};
  ps.startSize = {0.5f, 0.5f};
  ps.Stop();
  // Only the position is set, so color, size and lifetime must come from the system's own start
  // values.
  EmitParams params;
  params.position = Vector3(4.f, 0.f, 2.f);
  ps.Emit(params, 1);
  ASSERT_EQ(ps.ParticleCount(), 1) << "Emit works while stopped";
  const Particle& p = ps.Particles()[0];
  EXPECT_EQ(p.position, Vector3(4.f, 0.f, 2.f));
  EXPECT_EQ(p.startColor, Color(1.f, 0.f, 0.f, 1.f));
  EXPECT_FLOAT_EQ(p.startSize, 0.5f);
  EXPECT_FLOAT_EQ(p.startLifetime, 3.f);
  EXPECT_EQ(ps.WorldPosition(p), Vector3(4.f, 0.f, 2.f));
}

TEST_F(ParticleSystemTest, BurstsRepeatEachCycleAndANonLoopingSystemStops) {
  ParticleSystem& ps = Make(0.f, 10.f, false, 1.f);
  ps.bursts = {{0.f, 3}, {0.5f, 2}};
  // The system has been playing since it woke, so it is stopped and played again with the bursts
  // in place.
  ps.Stop();
  ps.Play();
  runtime.Step(0.25f);
  EXPECT_EQ(ps.ParticleCount(), 3);
  runtime.Step(0.25f);
  runtime.Step(0.25f);
  // By 0.75 s both bursts have fired, 3 + 2. The lifetime of 10 s keeps every particle alive to
  // the end of the test, so the counts only add up.
  EXPECT_EQ(ps.ParticleCount(), 5);
  runtime.Step(0.25f);
  runtime.Step(0.25f);
  EXPECT_FALSE(ps.IsPlaying());
  EXPECT_EQ(ps.ParticleCount(), 5);

  ps.looping = true;
  ps.Play();
  for (int i = 0; i < 8; ++i) runtime.Step(0.25f);  // two cycles
  // Two cycles add 2 * 5 to the 5 still alive. A third cycle's opening burst, fired too early at
  // the 2 s mark, would make it 18.
  EXPECT_EQ(ps.ParticleCount(), 15);
}

TEST_F(ParticleSystemTest, EmissionSwitchMultiplierCapAndClear) {
  ParticleSystem& ps = Make(20.f, 10.f);
  ps.maxParticles = 8;
  ps.SetRateOverTimeMultiplier(0.5f);
  runtime.Step(0.2f);
  // 20 per second, halved, over 0.2 s gives 2.
  EXPECT_EQ(ps.ParticleCount(), 2);
  ps.SetEmissionEnabled(false);
  runtime.Step(0.2f);
  EXPECT_EQ(ps.ParticleCount(), 2);
  ps.SetEmissionEnabled(true);
  ps.SetRateOverTimeMultiplier(10.f);
  runtime.Step(0.2f);
  // The rate is now 200 per second, or 40 in this step, but only 6 fit beside the 2 alive under
  // the cap of 8.
  EXPECT_EQ(ps.ParticleCount(), 8);
  ps.Clear();
  EXPECT_EQ(ps.ParticleCount(), 0);
}

TEST_F(ParticleSystemTest, ParticlesFlyFromTheShapeAndFallWithGravity) {
  ParticleSystem& ps = Make(0.f, 5.f);
  ps.simulationSpace = ParticleSystemSimulationSpace::World;
  ps.startSpeed = {2.f, 2.f};
  ps.shape.shapeType = ParticleSystemShapeType::Cone;
  ps.shape.angle = 30.f;
  ps.shape.radius = 0.5f;
  object.transform().SetPosition({0.f, 10.f, 0.f});
  object.transform().SetRotation(math::Euler(-90.f, 0.f, 0.f));  // +z points up
  ps.Emit(50);
  // No step has run since Emit, so these are starting values: positions on a level disc of radius
  // 0.5 at the object's height, velocities of length 2 within 30 degrees of up.
  for (const Particle& p : ps.Particles()) {
    EXPECT_NEAR(p.position.y, 10.f, 1e-4f);
    EXPECT_LE(glm::length(Vector2(p.position.x, p.position.z)), 0.5f + 1e-4f);
    EXPECT_NEAR(glm::length(p.velocity), 2.f, 1e-4f);
    EXPECT_LE(math::Angle(p.velocity, math::Up), 30.f + 1e-2f);
  }
  ps.gravityModifier = 1.f;
  ps.Clear();
  // Without a starting speed the velocity after the step comes from gravity alone.
  ps.startSpeed = {0.f, 0.f};
  ps.Emit(1);
  runtime.Step(0.25f);
  EXPECT_NEAR(ps.Particles()[0].velocity.y, -9.81f * 0.25f, 1e-4f);
}

// A destroyed system's buffer is recycled for the next system: the new one starts with none of its
// particles and fills it with its own.
TEST_F(ParticleSystemTest, ANewSystemStartsWithNoneOfADestroyedOnesParticles) {
  GameObject& old = runtime.CreateGameObject("Old");
  ParticleSystem& spent = old.AddComponent<ParticleSystem>();
  spent.Stop();
  // The size marks the origin of a particle: 7 for the old system, 2 for the new one, so a
  // leftover would be recognized below.
  spent.startSize = {7.f, 7.f};
  spent.Emit(40);
  ASSERT_EQ(spent.ParticleCount(), 40);
  runtime.Destroy(old);
  // Carries out the destruction, so the old buffer is released before the next system is made.
  runtime.Step();

  GameObject& fresh = runtime.CreateGameObject("Fresh");
  ParticleSystem& ps = fresh.AddComponent<ParticleSystem>();
  ps.Stop();
  ps.startSize = {2.f, 2.f};
  EXPECT_EQ(ps.ParticleCount(), 0);
  ps.Emit(3);
  ASSERT_EQ(ps.ParticleCount(), 3);
  for (const Particle& p : ps.Particles()) EXPECT_EQ(p.startSize, 2.f);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace engine
