/*
 * Advances a particle effect frame by frame and registers its settings for content. LateUpdate
 * hands the frame's delta to Simulate, which moves and ages the live particles, drops the dead,
 * emits what the elapsed slice of the cycle owes, then derives size and colour from age. Timed and
 * direct emission both go through Emit to EmitOne, where maxParticles is enforced. Play, Stop and
 * Pause only change the flags and cycle clock that Simulate reads.
 */
#include "platform/particles/ParticleSystem.h"

#include <algorithm>
#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT_STRUCT(ParticleShape) {
  type.Field("enabled", &ParticleShape::enabled)
      .Field("shapeType", &ParticleShape::shapeType)
      .Field("angle", &ParticleShape::angle)
      .Field("radius", &ParticleShape::radius);
}

GRENADIER_REFLECT_STRUCT(ParticleBurst) {
  type.Field("time", &ParticleBurst::time).Field("count", &ParticleBurst::count);
}

// Playback state and live particles are not registered, so copying fields to a clone carries over
// settings only.
GRENADIER_REFLECT(ParticleSystem) {
  type.Field("emissionEnabled", &ParticleSystem::emissionEnabled_)
      .Field("rateOverTimeMultiplier", &ParticleSystem::rateOverTimeMultiplier_)
      .Field("duration", &ParticleSystem::duration)
      .Field("looping", &ParticleSystem::looping)
      .Field("playOnAwake", &ParticleSystem::playOnAwake)
      .Field("startLifetime", &ParticleSystem::startLifetime)
      .Field("startSpeed", &ParticleSystem::startSpeed)
      .Field("startSize", &ParticleSystem::startSize)
      .Field("startColor", &ParticleSystem::startColor)
      .Field("gravityModifier", &ParticleSystem::gravityModifier)
      .Field("rateOverTime", &ParticleSystem::rateOverTime)
      .Field("bursts", &ParticleSystem::bursts)
      .Field("shape", &ParticleSystem::shape)
      .Field("simulationSpace", &ParticleSystem::simulationSpace)
      .Field("maxParticles", &ParticleSystem::maxParticles)
      .Field("sizeOverLifetime", &ParticleSystem::sizeOverLifetime)
      .Field("alphaOverLifetime", &ParticleSystem::alphaOverLifetime);
}

namespace {
constexpr int kMaxCyclesPerStep = 100;  // cycles of a short looping system caught up in one step
}

void ParticleSystem::OnEnable() {
  // The playing_ test also covers a paused system, which Play would otherwise resume when it is
  // re-enabled.
  if (playOnAwake && !playing_) Play();
}

void ParticleSystem::LateUpdate() { Simulate(runtime().time().deltaTime); }

void ParticleSystem::Play() {
  if (paused_) {
    paused_ = false;
    return;
  }
  if (playing_) return;
  playing_ = true;
  time_ = 0.f;
  emitAccumulator_ = 0.f;
}

void ParticleSystem::Stop() {
  playing_ = false;
  paused_ = false;
  time_ = 0.f;
}

void ParticleSystem::Pause() {
  // Ignored when idle, so paused_ implies playing_ and Play can treat a paused system as one to
  // resume mid-cycle.
  if (playing_) paused_ = true;
}

void ParticleSystem::Clear() { particles_.clear(); }

Random& ParticleSystem::Draws() {
  if (!random_) random_.emplace(static_cast<std::uint32_t>(GetInstanceID()) * 2654435761u + 1u);
  return *random_;
}

void ParticleSystem::Emit(int count) { Emit(EmitParams{}, count); }

void ParticleSystem::Emit(const EmitParams& params, int count) {
  // A burst grows the buffer once, not by doubling through it; growing still doubles, so a steady
  // trickle of small bursts stops reallocating once the buffer fits the system's peak.
  const size_t cap = static_cast<size_t>(std::max(maxParticles, 0));
  // A negative count becomes 0 before the cast, which would otherwise turn it into a huge size.
  const size_t needed = std::min(particles_.size() + static_cast<size_t>(std::max(count, 0)), cap);
  // With 8 particles filling a capacity of 8, emitting 4 reserves 16 (doubling wins) and emitting
  // 10 reserves 18.
  if (count > 1 && needed > particles_.capacity())
    particles_.reserve(std::min(std::max(needed, 2 * particles_.capacity()), cap));
  for (int i = 0; i < count; ++i) EmitOne(params);
}

void ParticleSystem::EmitOne(const EmitParams& params) {
  // Tested before any draw, so particles dropped at the cap do not advance the random sequence.
  if (static_cast<int>(particles_.size()) >= maxParticles) return;
  Random& random = Draws();
  Vector3 position(0.f), direction = math::Forward;
  if (shape.enabled && shape.shapeType == ParticleSystemShapeType::Sphere) {
    const Vector3 p = random.InsideUnitSphere();
    position = p * shape.radius;
    // A point almost at the centre has no usable outward direction, and normalising it could
    // divide by zero.
    direction = glm::length(p) > 1e-6f ? glm::normalize(p) : random.OnUnitSphere();
  } else if (shape.enabled && shape.shapeType == ParticleSystemShapeType::Cone) {
    const Vector2 c = random.InsideUnitCircle();
    position = Vector3(c.x, c.y, 0.f) * shape.radius;
    // Farther out on the disc, the more the direction leans outwards, up to the cone's angle.
    const float r = glm::length(c);
    // r is taken before scaling by the radius: halfway out, a 25 degree cone gives 12.5 degrees
    // whatever the radius.
    const float spread = shape.angle * math::Deg2Rad * std::min(r, 1.f);
    const Vector2 out = r > 1e-6f ? c / r : Vector2(0.f);
    direction = {out.x * std::sin(spread), out.y * std::sin(spread), std::cos(spread)};
  }
  Vector3 velocity = direction * random.Range(startSpeed.x, startSpeed.y);
  if (simulationSpace == ParticleSystemSimulationSpace::World) {
    // The pose is baked in at birth, so later movement of the object leaves the particle behind.
    // Scale affects the position but not the speed, since TransformDirection only rotates.
    position = transform().TransformPoint(position);
    velocity = transform().TransformDirection(velocity);
  }
  Particle p;
  p.position = params.position.value_or(position);
  p.velocity = params.velocity.value_or(velocity);
  // The conditional skips the draw when a size is given; value_or would evaluate it regardless.
  p.startSize = p.size = params.startSize ? *params.startSize : random.Range(startSize.x, startSize.y);
  p.startLifetime = p.remainingLifetime =
      params.startLifetime ? *params.startLifetime : random.Range(startLifetime.x, startLifetime.y);
  p.startColor = p.color = params.startColor.value_or(startColor);
  particles_.push_back(p);
}

void ParticleSystem::EmitOverTime(float from, float to) {
  if (!emissionEnabled_ || to <= from) return;
  // The fraction carries over between steps: at 10 per second and 0.016 s steps, the seventh step
  // reaches 1.12, emits one and keeps 0.12.
  emitAccumulator_ += std::max(0.f, rateOverTime * rateOverTimeMultiplier_) * (to - from);
  const int due = static_cast<int>(std::floor(emitAccumulator_));
  emitAccumulator_ -= static_cast<float>(due);
  Emit(due);
  // The interval is half open, so a burst on the boundary between two steps fires once, in the
  // later one.
  for (const ParticleBurst& burst : bursts)
    if (burst.time >= from && burst.time < to) Emit(burst.count);
}

void ParticleSystem::Simulate(float dt) {
  if (paused_ || dt <= 0.f) return;

  Vector3 gravity = runtime().physicsSettings().Gravity() * gravityModifier;
  // Gravity is a world vector, while local particles integrate in the object's rotated frame.
  if (simulationSpace == ParticleSystemSimulationSpace::Local) gravity = transform().InverseTransformDirection(gravity);
  for (Particle& p : particles_) {
    p.remainingLifetime -= dt;
    p.velocity += gravity * dt;
    p.position += p.velocity * dt;
  }
  particles_.erase(std::remove_if(particles_.begin(), particles_.end(),
                                  [](const Particle& p) { return p.remainingLifetime <= 0.f; }),
                   particles_.end());

  // Emission comes after ageing and removal, so newborns keep their full lifetime and start
  // position for this step.
  if (playing_) {
    const float cycle = std::max(duration, 1e-3f);
    float from = time_, to = time_ + dt;
    // With a looping cycle of 1 s, time 0.9 and dt 0.25, this emits over 0.9 to 1, then the code
    // below covers 0 to 0.15. Time beyond the catch-up limit is discarded by the clamp to cycle.
    for (int n = 0; n < kMaxCyclesPerStep && to >= cycle; ++n) {
      EmitOverTime(from, cycle);
      if (!looping) {
        playing_ = false;
        break;
      }
      from = 0.f;
      to -= cycle;
    }
    if (playing_) {
      EmitOverTime(from, std::min(to, cycle));
      time_ = std::min(to, cycle);
    } else {
      time_ = 0.f;
    }
  }

  // Values are recomputed from the start values, so the multipliers do not compound across steps.
  for (Particle& p : particles_) {
    const float age = p.NormalizedAge();
    p.size = p.startSize * (sizeOverLifetime.Empty() ? 1.f : sizeOverLifetime.Evaluate(age));
    p.color = p.startColor;
    if (!alphaOverLifetime.Empty()) p.color.a *= alphaOverLifetime.Evaluate(age);
  }
}

Vector3 ParticleSystem::WorldPosition(const Particle& particle) const {
  return simulationSpace == ParticleSystemSimulationSpace::World ? particle.position
                                                                 : transform().TransformPoint(particle.position);
}

}  // namespace engine
