/*
 * Runs tweens stored in one dense array, with handles reaching them through a slot table. Add
 * appends a record and returns a handle carrying slot and generation, which Find resolves on each
 * use, so records may move freely. Update advances the live records in order, then compacts.
 * Ending a tween in any way only marks its record dead and counts it; Compact alone removes
 * records and recycles slots, so indices hold still while setters and callbacks run.
 */
#include "platform/tween/TweenSystem.h"



#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Runtime.h"

namespace engine {

namespace {
// Frame deltas summed in floats land a hair short of round durations.
constexpr double kTimeEpsilon = 1e-6;
}  // namespace

// ---------------------------------------------------------------- Tween

bool Tween::IsActive() const { return system_ && system_->Find(*this); }

Tween& Tween::SetEase(Ease ease) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->ease = ease;
  return *this;
}

Tween& Tween::SetDelay(float seconds) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->delay = seconds > 0.f ? seconds : 0.f;
  return *this;
}

Tween& Tween::SetIgnoreTimeScale(bool ignoreTimeScale) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->unscaled = ignoreTimeScale;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
  if (auto* r = system_ ? system_->Find(*this) : nullptr) r->onComplete = std::move(callback);
  return *this;
}

void Tween::Kill() {
  if (system_) system_->Kill(*this);
}

// ---------------------------------------------------------------- TweenSystem

TweenSystem::TweenSystem(Runtime& runtime) : runtime_(runtime) {}

TweenSystem::~TweenSystem() = default;

Tween TweenSystem::Add(const Object& owner, std::unique_ptr<detail::TweenChannel> channel, float duration) {
  std::uint32_t slot;
  if (!freeSlots_.empty()) {
    slot = freeSlots_.back();
    freeSlots_.pop_back();
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  // The slot table is the indirection that lets a record move: handles keep the slot number, and
  // only the slot's index changes.
  Slot& s = slots_[slot];
  s.used = true;
  s.index = static_cast<std::uint32_t>(records_.size());
  Record& r = records_.emplace_back();
  r.channel = std::move(channel);
  r.owner = Ref<Object>(const_cast<Object*>(&owner));
  r.duration = duration > 0.f ? duration : 0.f;
  r.slot = slot;
  return Tween(this, slot, s.generation);
}

TweenSystem::Record* TweenSystem::Find(const Tween& handle) {
  // Casting the const away is sound here because this overload runs on a non-const system.
  return const_cast<Record*>(static_cast<const TweenSystem*>(this)->Find(handle));
}

const TweenSystem::Record* TweenSystem::Find(const Tween& handle) const {
  if (handle.slot_ >= slots_.size()) return nullptr;
  const Slot& s = slots_[handle.slot_];
  // A recycled slot has a higher generation: a handle made at generation 1 finds nothing once
  // Compact has raised the slot to 2, even if a new tween lives there.
  if (!s.used || s.generation != handle.generation_) return nullptr;
  const Record& r = records_[s.index];
  return r.alive ? &r : nullptr;
}

void TweenSystem::Kill(const Tween& handle) {
  if (Record* r = Find(handle)) {
    r->alive = false;
    ++deadCount_;
  }
}

// Dead records stay in the array until the next Compact, so they are subtracted: 5 records with 2
// dead give 3.
size_t TweenSystem::ActiveCount() const { return records_.size() - deadCount_; }

void TweenSystem::Update() {
  const Time& time = runtime_.time();
  const float delta = time.deltaTime;
  const float unscaledDelta = time.unscaledDeltaTime;
  // Tweens added during the pass (records_ may grow and move) wait for the next one.
  const size_t count = records_.size();
  for (size_t i = 0; i < count; ++i)
    if (records_[i].alive) Advance(i, delta, unscaledDelta);
  if (deadCount_) Compact();
}

void TweenSystem::Advance(size_t index, float delta, float unscaledDelta) {
  Record* r = &records_[index];
  if (!r->owner.Get()) {
    // The owner is gone: end quietly, touching nothing of it.
    r->alive = false;
    ++deadCount_;
    return;
  }
  r->elapsed += r->unscaled ? unscaledDelta : delta;
  if (r->elapsed + kTimeEpsilon < r->delay) return;
  // Time beyond the delay counts towards the tween: delay 0.5, elapsed 0.75 and duration 1 give t
  // = 0.25 on the first step. A duration of 0 makes last true at once, so the division is not
  // reached.
  const double active = r->elapsed - r->delay;
  const bool last = active + kTimeEpsilon >= r->duration;
  const float t = last ? 1.f : static_cast<float>(active / r->duration);
  const bool stepped = GuardedCall(nullptr, "a tween's step (the tween is stopped)", [r, t, last] {
    if (!r->started) {
      r->started = true;
      r->channel->Begin();
    }
    r->channel->Step(Evaluate(r->ease, t), last);
  });
  // A failed step ends the tween without its completion callback.
  if (!stepped) return Stop(index);
  // The setter may have killed this tween (or added others, moving the records).
  r = &records_[index];
  if (!last || !r->alive) return;
  r->alive = false;
  ++deadCount_;
  if (!r->onComplete || !r->owner.Get()) return;
  // Ended before the callback runs, so a Kill through the handle from inside it does nothing.
  std::function<void()> complete = std::move(r->onComplete);
  GuardedCall(nullptr, "a tween's completion", complete);
}

void TweenSystem::Stop(size_t index) {
  Record& r = records_[index];
  // The setter may have killed the tween before failing; counting it dead twice would make
  // ActiveCount too low.
  if (r.alive) {
    r.alive = false;
    ++deadCount_;
  }
}

void TweenSystem::Compact() {
  size_t kept = 0;
  for (size_t i = 0; i < records_.size(); ++i) {
    Record& r = records_[i];
    if (!r.alive) {
      Slot& s = slots_[r.slot];
      s.used = false;
      ++s.generation;
      freeSlots_.push_back(r.slot);
      continue;
    }
    // Shifting survivors down keeps creation order. With B dead in A, B, C, C moves from 2 to 1
    // and its slot's index is rewritten to match.
    if (kept != i) records_[kept] = std::move(r);
    slots_[records_[kept].slot].index = static_cast<std::uint32_t>(kept);
    ++kept;
  }
  records_.resize(kept);
  deadCount_ = 0;
}

}  // namespace engine
