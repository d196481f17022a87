#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

#include "platform/math/Math.h"
#include "platform/memory/SmallBlocks.h"
#include "platform/object/Ref.h"
#include "platform/tween/Ease.h"
#include "platform/tween/Tween.h"

namespace engine {

class Runtime;

namespace detail {
// The typed half of a tween: where it reads its start and writes its steps.
struct TweenChannel {
  virtual ~TweenChannel() = default;
  // Tweens start many times a second; their channels come from the recycled small blocks. A channel
  // is a block of its own (not a part of its record), since the setter it runs may add tweens and
  // move the records.
  static void* operator new(std::size_t size) { return small_blocks::AllocateOrThrow(size); }
  static void operator delete(void* block) { small_blocks::Free(block); }
  virtual void Begin() = 0;
  // k is the eased progress; the last step writes the end value exactly.
  virtual void Step(float k, bool last) = 0;
};

template <class T, class Getter, class Setter>
struct TweenChannelOf final : TweenChannel {
  TweenChannelOf(Getter g, Setter s, const T& end) : get(std::move(g)), set(std::move(s)), to(end) {}
  void Begin() override { from = static_cast<T>(get()); }
  void Step(float k, bool last) override { set(last ? to : static_cast<T>(from + (to - from) * k)); }
  Getter get;
  Setter set;
  T from{};
  T to;
};

template <class T>
inline constexpr bool kTweenable = std::is_same_v<T, float> || std::is_same_v<T, Vector2> ||
                                   std::is_same_v<T, Vector3> || std::is_same_v<T, Vector4>;
}  // namespace detail

// The tweening library: moves a value from what its getter reads to an end value over a duration, one
// step per frame after LateUpdate. A tween holds its owner by Ref and ends silently, without its
// completion, once the owner is gone; it does not care whether the owner's object is active.
//
// Tweens advance in the order they were created. A tween created while the pass runs (from a setter or
// a completion callback) makes its first step in the next frame's pass. The start value is read through
// the getter at the first step, once the delay has passed.
class TweenSystem {
 public:
  explicit TweenSystem(Runtime& runtime);
  ~TweenSystem();
  TweenSystem(const TweenSystem&) = delete;
  TweenSystem& operator=(const TweenSystem&) = delete;

  // A tween of a float, a 2-, 3- or 4-float vector or a colour. A duration of 0 (or less) ends at the
  // first step, writing the end value and completing.
  template <class T, class Getter, class Setter>
  Tween To(const Object& owner, Getter&& getter, Setter&& setter, const T& endValue, float duration) {
    static_assert(detail::kTweenable<T>, "tweens move floats, 2-, 3- and 4-float vectors and colours");
    static_assert(std::is_invocable_r_v<T, Getter&>, "the getter returns the tweened value");
    static_assert(std::is_invocable_v<Setter&, const T&>, "the setter takes the tweened value");
    using Channel = detail::TweenChannelOf<T, std::decay_t<Getter>, std::decay_t<Setter>>;
    return Add(owner, std::make_unique<Channel>(std::forward<Getter>(getter), std::forward<Setter>(setter), endValue),
               duration);
  }

  // Advances every running tween once; Runtime calls it once per frame.
  void Update();

  // Tweens that are running or waiting for their delay.
  size_t ActiveCount() const;

 private:
  friend class Tween;

  struct Record {
    std::unique_ptr<detail::TweenChannel> channel;
    std::function<void()> onComplete;
    Ref<Object> owner;
    double elapsed = 0.0;
    float duration = 0.f;
    float delay = 0.f;
    Ease ease = Ease::Linear;
    std::uint32_t slot = 0;
    bool unscaled = false;
    bool started = false;
    bool alive = true;
  };
  struct Slot {
    std::uint32_t generation = 1;
    std::uint32_t index = 0;  // into records_
    bool used = false;
  };

  Tween Add(const Object& owner, std::unique_ptr<detail::TweenChannel> channel, float duration);
  // The live record a handle names, or null.
  Record* Find(const Tween& handle);
  const Record* Find(const Tween& handle) const;
  void Kill(const Tween& handle);
  void Advance(size_t index, float delta, float unscaledDelta);
  void Stop(size_t index);
  void Compact();

  Runtime& runtime_;
  std::vector<Record> records_;  // in creation order
  std::vector<Slot> slots_;
  std::vector<std::uint32_t> freeSlots_;
  size_t deadCount_ = 0;
};

}  // namespace engine
