#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

#include "platform/runtime/Coroutine.h"

namespace engine {

using RoutineId = std::uint64_t;

// What a suspended routine waits for before it is resumed.
struct RoutineWait {
  enum class Kind { NextFrame, Seconds, RealtimeSeconds, Until };
  Kind kind = Kind::NextFrame;
  float seconds = 0.f;
  std::function<bool()> condition;
};

// A timed routine: a coroutine returning Routine, started with Component::StartRoutine. It runs at once
// up to its first wait, then resumes in the routine phase of later frames.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr exception;

    Routine get_return_object() { return Routine(coro::coroutine_handle<promise_type>::from_promise(*this)); }
    coro::suspend_always initial_suspend() noexcept { return {}; }
    coro::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }
  };
  using Handle = coro::coroutine_handle<promise_type>;

  Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
  Routine& operator=(Routine&& other) noexcept {
    if (this != &other) {
      if (handle_) handle_.destroy();
      handle_ = std::exchange(other.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  ~Routine() {
    if (handle_) handle_.destroy();
  }

  Handle Release() { return std::exchange(handle_, {}); }
  Handle Get() const { return handle_; }

 private:
  explicit Routine(Handle handle) : handle_(handle) {}
  Handle handle_;
};

namespace detail {
struct WaitAwaiter {
  RoutineWait wait;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) { h.promise().wait = std::move(wait); }
  void await_resume() const noexcept {}
};

// Runs the routine a callable returns, holding the callable in its own frame so that a lambda's captures
// outlive every resumption; each wait of the inner routine becomes this routine's wait.
template <class F>
Routine OwningRoutine(F callable) {
  Routine inner = callable();
  Routine::Handle handle = inner.Get();  // libc++ 13 resumes only a non-const handle
  if (!handle) co_return;
  for (;;) {
    handle.resume();
    if (handle.done()) {
      if (handle.promise().exception) std::rethrow_exception(handle.promise().exception);
      co_return;
    }
    co_await WaitAwaiter{std::move(handle.promise().wait)};
  }
}
}  // namespace detail

// co_await WaitForSeconds(s): resumes once s seconds of game (scaled) time have passed; never in the
// frame it was asked in, so a wait of 0 lasts until the next frame.
inline detail::WaitAwaiter WaitForSeconds(float seconds) {
  return {{RoutineWait::Kind::Seconds, seconds, {}}};
}
// The same in real (unscaled) time.
inline detail::WaitAwaiter WaitForSecondsRealtime(float seconds) {
  return {{RoutineWait::Kind::RealtimeSeconds, seconds, {}}};
}
inline detail::WaitAwaiter NextFrame() { return {{RoutineWait::Kind::NextFrame, 0.f, {}}}; }
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
  return {{RoutineWait::Kind::Until, 0.f, std::move(condition)}};
}

}  // namespace engine
