/*
 * Produces camera shake from impulses that start at a source's position and die away with time and
 * distance. GenerateImpulse stores an impulse in the source, and ShakeAt adds up what the stored
 * ones give at a listener. CombinedShake sums this over the shared list of sources, which OnEnable
 * and OnDisable keep up to date.
 */
#include "platform/effects/CameraImpulseSource.h"

#include <algorithm>
#include <cmath>

#include "platform/object/Reflection.h"
#include "platform/object/Transform.h"
#include "platform/runtime/Runtime.h"

namespace engine {

GRENADIER_REFLECT(CameraImpulseSource) {
  // The cast on GenerateImpulse picks the overload without arguments, which uses defaultVelocity.
  type.Field("defaultVelocity", &CameraImpulseSource::defaultVelocity)
      .Field("amplitudeGain", &CameraImpulseSource::amplitudeGain)
      .Field("duration", &CameraImpulseSource::duration)
      .Field("frequency", &CameraImpulseSource::frequency)
      .Field("dissipationDistance", &CameraImpulseSource::dissipationDistance)
      .Operation("GenerateImpulse", static_cast<void (CameraImpulseSource::*)()>(&CameraImpulseSource::GenerateImpulse));
}

namespace {

std::vector<Ref<CameraImpulseSource>>& EnabledSources() {
  static std::vector<Ref<CameraImpulseSource>> sources;
  return sources;
}

}  // namespace

// The quarter-turn phase makes the wave a cosine, so the shake starts at full velocity. The fade
// is squared: at frequency 2 and duration 1, t = 0.5 gives wave 1 and fade 0.5, a quarter of the
// velocity. A duration of zero or less returns before the division.
Vector3 CameraImpulse::DisplacementAt(double time) const {
  const double t = time - startTime;
  if (t < 0.0 || duration <= 0.f || t >= duration) return Vector3(0.f);
  const float fade = 1.f - static_cast<float>(t) / duration;
  const float wave = std::sin(2.f * 3.14159265f * frequency * static_cast<float>(t) + 1.5707963f);
  return velocity * (wave * fade * fade);
}

void CameraImpulseSource::GenerateImpulse() { GenerateImpulse(defaultVelocity); }

void CameraImpulseSource::GenerateImpulse(const Vector3& velocity) {
  const double now = runtime().time().time;
  Prune(now);
  // Gain, duration and frequency are fixed here, so changing the fields later leaves running
  // impulses as they are.
  pending_.push_back({transform().Position(), velocity * amplitudeGain, now, duration, frequency});
  ++count_;
}

void CameraImpulseSource::Prune(double now) const {
  pending_.erase(std::remove_if(pending_.begin(), pending_.end(),
                                [&](const CameraImpulse& i) { return now - i.startTime >= i.duration; }),
                 pending_.end());
}

const CameraImpulseSource::Impulses& CameraImpulseSource::PendingImpulses() const {
  Prune(runtime().time().time);
  return pending_;
}

Vector3 CameraImpulseSource::ShakeAt(double time, const Vector3& listener) const {
  Vector3 sum(0.f);
  for (const CameraImpulse& impulse : pending_) {
    const float distance = glm::length(listener - impulse.position);
    // Falls off linearly: with a dissipationDistance of 20, a listener 5 away gets 0.75 and one at
    // 20 or beyond gets nothing. Zero or less turns the falloff off.
    const float reach = dissipationDistance > 0.f ? std::max(0.f, 1.f - distance / dissipationDistance) : 1.f;
    sum += impulse.DisplacementAt(time) * reach;
  }
  return sum;
}

Vector3 CameraImpulseSource::CombinedShake(const Vector3& listener) {
  auto& sources = EnabledSources();
  // Null references go first, because the loop dereferences each entry without a check.
  sources.erase(std::remove(sources.begin(), sources.end(), nullptr), sources.end());
  Vector3 sum(0.f);
  for (const Ref<CameraImpulseSource>& ref : sources) {
    const CameraImpulseSource* source = ref.Get();
    sum += source->ShakeAt(source->runtime().time().time, listener);
  }
  return sum;
}

void CameraImpulseSource::OnEnable() {
  auto& sources = EnabledSources();
  const Ref<CameraImpulseSource> self(this);
  // A second entry for the same source would double its shake.
  if (std::find(sources.begin(), sources.end(), self) == sources.end()) sources.push_back(self);
}

void CameraImpulseSource::OnDisable() {
  auto& sources = EnabledSources();
  const Ref<CameraImpulseSource> self(this);
  // Pending impulses stay in the source, so enabling it again before they run out lets them
  // contribute once more.
  sources.erase(std::remove(sources.begin(), sources.end(), self), sources.end());
}

}  // namespace engine
