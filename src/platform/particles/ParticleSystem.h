#pragma once

#include <optional>
#include <vector>

#include "platform/animation/AnimationCurve.h"
#include "platform/memory/SmallBlocks.h"
#include "platform/runtime/Random.h"
#include "platform/object/Component.h"

namespace engine {

enum class ParticleSystemSimulationSpace { Local = 0, World = 1 };
GRENADIER_ENUM(ParticleSystemSimulationSpace, {"Local", 0}, {"World", 1})

enum class ParticleSystemShapeType { Sphere = 0, Cone = 4 };
GRENADIER_ENUM(ParticleSystemShapeType, {"Sphere", 0}, {"Cone", 4})

// Where new particles start and which way they fly. Sphere: anywhere inside the radius, outwards.
// Cone: from a disc of the radius across the object's local x/y plane, along its local +z, spread by
// up to `angle` degrees towards the rim. Disabled: from the object's origin along +z.
struct ParticleShape {
  GRENADIER_STRUCT(ParticleShape)
  bool enabled = true;
  ParticleSystemShapeType shapeType = ParticleSystemShapeType::Cone;
  float angle = 25.f;
  float radius = 1.f;
};

// `count` particles at `time` seconds into each cycle.
struct ParticleBurst {
  GRENADIER_STRUCT(ParticleBurst)
  float time = 0.f;
  int count = 30;
};

// One live particle. Position and velocity are in the system's simulation space: the object's local
// space for Local, world space for World (see ParticleSystem::WorldPosition).
struct Particle {
  Vector3 position{0.f};
  Vector3 velocity{0.f};
  float startSize = 1.f;
  float size = 1.f;  // startSize along sizeOverLifetime
  Color startColor{1.f};
  Color color{1.f};  // startColor with its alpha along alphaOverLifetime
  float startLifetime = 5.f;
  float remainingLifetime = 5.f;
  // 0 when born, 1 when it dies.
  float NormalizedAge() const { return startLifetime > 0.f ? 1.f - remainingLifetime / startLifetime : 1.f; }
};

// Overrides for Emit: what is set replaces the system's own start value; the rest comes from the
// system's settings. A position replaces the shape's, in the simulation space.
struct EmitParams {
  std::optional<Vector3> position;
  std::optional<Vector3> velocity;
  std::optional<float> startSize;
  std::optional<float> startLifetime;
  std::optional<Color> startColor;
};

// Emits and simulates particles for the renderer to draw. While playing, it emits rateOverTime ×
// rateOverTimeMultiplier particles per second and its bursts at their times of each cycle (both only
// with emission enabled); a cycle lasts `duration` seconds and repeats when looping, else emission stops
// after it. Particles move with their velocity under gravity × gravityModifier and die when their
// lifetime runs out; they live on after Stop. Simulated in LateUpdate with the game clock. Random
// draws come from the system's own source, seeded by its instance id, never from the game's: how many
// particles an effect has must not change how the game plays. Ranges (2-float vectors) are drawn
// uniformly between x and y.
class ParticleSystem : public Component {
  GRENADIER_OBJECT(ParticleSystem, Component)

 public:
  bool EmissionEnabled() const { return emissionEnabled_; }
  void SetEmissionEnabled(bool enabled) { emissionEnabled_ = enabled; }
  float RateOverTimeMultiplier() const { return rateOverTimeMultiplier_; }
  void SetRateOverTimeMultiplier(float multiplier) { rateOverTimeMultiplier_ = multiplier; }

  // Starts a cycle (or resumes a paused one); particles alive stay.
  void Play();
  // Stops emitting; live particles run out their lifetimes.
  void Stop();
  // Pauses simulation and emission where they are.
  void Pause();
  // Removes every live particle.
  void Clear();
  // Emitting (or paused mid-cycle): between Play and Stop or the end of a cycle that does not loop.
  bool IsPlaying() const { return playing_; }
  bool IsPaused() const { return paused_; }
  bool IsEmitting() const { return playing_ && !paused_; }
  // Playing, or particles are still alive.
  bool IsAlive() const { return playing_ || !particles_.empty(); }
  // Seconds into the current cycle.
  float Time() const { return time_; }

  // Emits at once with the system's settings (playing or not), up to maxParticles.
  void Emit(int count);
  void Emit(const EmitParams& params, int count);

  // Recycled: effects are clones that live a second or two, each growing its buffer from nothing.
  using ParticleList = std::vector<Particle, small_blocks::Allocator<Particle>>;
  const ParticleList& Particles() const { return particles_; }
  int ParticleCount() const { return static_cast<int>(particles_.size()); }
  // A particle's position in world space, whatever the simulation space.
  Vector3 WorldPosition(const Particle& particle) const;
  ParticleSystemSimulationSpace SimulationSpace() const { return simulationSpace; }

  // Advances the simulation by dt seconds (LateUpdate does this with the frame's delta time).
  void Simulate(float dt);

  void OnEnable() override;
  void LateUpdate() override;

  float duration = 5.f;
  bool looping = true;
  bool playOnAwake = true;
  Vector2 startLifetime{5.f, 5.f};
  Vector2 startSpeed{5.f, 5.f};
  Vector2 startSize{1.f, 1.f};
  Color startColor{1.f};
  float gravityModifier = 0.f;
  float rateOverTime = 10.f;
  std::vector<ParticleBurst, small_blocks::Allocator<ParticleBurst>> bursts;  // recycled: effects are cloned often
  ParticleShape shape;
  ParticleSystemSimulationSpace simulationSpace = ParticleSystemSimulationSpace::Local;
  int maxParticles = 1000;
  // Multipliers over each particle's normalised age; a curve without keys leaves the value as is.
  AnimationCurve sizeOverLifetime;
  AnimationCurve alphaOverLifetime;

 private:
  void EmitOne(const EmitParams& params);
  void EmitOverTime(float from, float to);

  Random& Draws();

  bool emissionEnabled_ = true;
  float rateOverTimeMultiplier_ = 1.f;

  ParticleList particles_;
  bool playing_ = false;
  bool paused_ = false;
  float time_ = 0.f;             // seconds into the cycle
  float emitAccumulator_ = 0.f;  // fractional particles owed by the rate
  std::optional<Random> random_;  // seeded at the first draw
};

}  // namespace engine
