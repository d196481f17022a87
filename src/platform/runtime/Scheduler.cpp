/*
 * Runs coroutines and delayed calls for components, once per frame from Run. A routine's first
 * stretch runs inside Start; after that its entry waits in a list until its frame, its time and
 * any condition allow the next resume. The scheduler owns the coroutine handles, and an empty
 * handle marks a dead entry. Since game code may start or stop things at any point, entries are
 * only marked dead during a pass and erased at its end, which keeps the indexes of the walk valid.
 */
#include "platform/runtime/Scheduler.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "platform/object/Component.h"
#include "platform/runtime/GuardedCall.h"
#include "platform/runtime/Time.h"
#include "platform/services/DebugLog.h"

namespace engine {

// Coroutine handles do not free their frames by themselves, so those still waiting are destroyed
// here.
Scheduler::~Scheduler() {
  for (Entry& e : routines_)
    if (e.handle) e.handle.destroy();
}

RoutineId Scheduler::Start(Component& owner, Routine routine) {
  // After Release the handle belongs to this method, so a refused routine must be destroyed before
  // returning.
  Routine::Handle handle = routine.Release();
  if (!handle) return 0;
  if (!owner.gameObject().ActiveInHierarchy()) {
    handle.destroy();
    log_.LogWarning(fmt::format("a routine of {} on \"{}\" was not started: its object is inactive",
                                owner.Type().Name(), owner.gameObject().Name()));
    return 0;
  }
  Entry entry{nextId_++, Ref<Component>(owner), &owner, handle, 0.0, false, 0, {}};
  // If the routine ends in its first stretch, the caller still gets a nonzero id, but nothing is
  // listed under it.
  if (!Resume(entry)) return entry.id;
  Reschedule(entry);
  const RoutineId id = entry.id;
  routines_.push_back(std::move(entry));
  return id;
}

bool Scheduler::Resume(Entry& entry) {
  // A routine may start another while it runs; each pushes and pops its own record, so the last
  // one is this routine's again when resume returns.
  running_.push_back({entry.id, entry.ownerAddress, false});
  entry.handle.resume();
  const bool stopped = running_.back().stopped;
  running_.pop_back();
  if (!entry.handle.done() && !stopped) return true;
  // The promise kept the exception; rethrowing it inside GuardedCall handles it like a failure in
  // any other guarded call.
  if (const std::exception_ptr failure = entry.handle.promise().exception)
    GuardedCall(entry.owner.Get(), "routine", [&] { std::rethrow_exception(failure); });
  entry.handle.destroy();
  entry.handle = {};
  return false;
}

// Turns the wait just yielded into a due time and an earliest frame. Waiting 0.5 seconds at time
// 10 in frame 600 gives resumeAt 10.5 and readyFrame 601, so even a wait of 0 seconds lasts until
// the next frame. NextFrame and Until set resumeAt to 0, leaving the frame to decide.
void Scheduler::Reschedule(Entry& entry) {
  const RoutineWait& wait = entry.handle.promise().wait;
  entry.realtime = wait.kind == RoutineWait::Kind::RealtimeSeconds;
  entry.resumeAt = (entry.realtime ? time_.unscaledTime : time_.time) + wait.seconds;
  entry.readyFrame = time_.frameCount + 1;
  entry.condition = wait.kind == RoutineWait::Kind::Until ? wait.condition : nullptr;
  if (wait.kind == RoutineWait::Kind::NextFrame || wait.kind == RoutineWait::Kind::Until) entry.resumeAt = 0;
}

bool Scheduler::IsDue(const Entry& entry) const {
  if (time_.frameCount < entry.readyFrame) return false;
  // The small tolerance absorbs rounding in the summed clock, which could otherwise delay a wait
  // by a frame.
  return (entry.realtime ? time_.unscaledTime : time_.time) + 1e-9 >= entry.resumeAt;
}

bool Scheduler::ConditionHolds(size_t index) {
  // The condition is game code: it may start or stop routines, so the list may grow and move while it
  // runs. It runs from a local and the entry is found again by index (entries only go in Compact).
  std::function<bool()> condition = std::move(routines_[index].condition);
  bool holds = false;
  const bool failed =
      !GuardedCall(routines_[index].owner.Get(), "routine's wait condition", [&] { holds = condition(); });
  Entry& entry = routines_[index];
  // A condition that throws ends its routine. The handle may also be empty already, if the
  // condition stopped its own routine.
  if (failed && entry.handle) {
    entry.handle.destroy();
    entry.handle = {};
  }
  if (!entry.handle || !entry.owner) return false;
  // Put back only while it is false, so that the next pass asks again.
  if (!holds) entry.condition = std::move(condition);
  return holds;
}

void Scheduler::Stop(RoutineId id) {
  // A running coroutine cannot be destroyed, so it is flagged and Resume destroys it once it
  // suspends.
  for (Running& r : running_)
    if (r.id == id) r.stopped = true;
  for (Entry& e : routines_)
    if (e.id == id && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  // During a pass, erasing would shift the indexes Run is using; Run compacts at the end.
  if (!inPass_) Compact();
}

// Matches by address and ends routines only; timed calls go on until CancelInvoke.
void Scheduler::StopAll(const Component& owner) {
  for (Running& r : running_)
    if (r.ownerAddress == &owner) r.stopped = true;
  for (Entry& e : routines_)
    if (e.ownerAddress == &owner && e.handle) {
      e.handle.destroy();
      e.handle = {};
    }
  if (!inPass_) Compact();
}

// A routine is not counted while it is being resumed, as no listed entry holds its handle then.
size_t Scheduler::RunningCount(const Component& owner) const {
  return std::count_if(routines_.begin(), routines_.end(),
                       [&](const Entry& e) { return e.handle && e.ownerAddress == &owner && e.owner; });
}

void Scheduler::Invoke(Component& owner, const std::string& operation, float delay) {
  const std::string* registered = owner.Type().FindOperationName(operation);
  if (!registered) {
    log_.LogError(fmt::format("{} has no operation \"{}\" to invoke", owner.Type().Name(), operation));
    return;
  }
  // NaN and negative delays count as 0, which still means the next frame at the earliest.
  if (std::isnan(delay)) delay = 0.f;
  calls_.push_back({Ref<Component>(owner), &owner, registered, time_.time + std::max(0.f, delay),
                    time_.frameCount + 1, false});
}

// A null operation cancels all of the owner's calls. They are only marked, since Run may be
// walking the list.
void Scheduler::CancelInvoke(const Component& owner, const std::string* operation) {
  for (TimedCall& c : calls_)
    if (c.ownerAddress == &owner && (!operation || *c.operation == *operation)) c.cancelled = true;
}

bool Scheduler::IsInvoking(const Component& owner, const std::string& operation) const {
  return std::any_of(calls_.begin(), calls_.end(), [&](const TimedCall& c) {
    return !c.cancelled && c.ownerAddress == &owner && *c.operation == operation && c.owner;
  });
}

void Scheduler::Run() {
  inPass_ = true;
  // Timed calls first, in the order they were asked for.
  const size_t callCount = calls_.size();
  for (size_t i = 0; i < callCount; ++i) {
    if (calls_[i].cancelled || !calls_[i].owner) {
      calls_[i].cancelled = true;
      continue;
    }
    if (time_.frameCount < calls_[i].readyFrame || time_.time + 1e-9 < calls_[i].due) continue;
    calls_[i].cancelled = true;
    // Taken out (the call is spent): the call may invoke more and move the list.
    Component* target = calls_[i].owner.Get();
    const std::string& operation = *calls_[i].operation;  // the type's string: the list may move
    GuardedCall(target, operation, [&] { (*target->Type().FindOperation(operation))(*target); });
  }
  calls_.erase(std::remove_if(calls_.begin(), calls_.end(), [](const TimedCall& c) { return c.cancelled; }),
               calls_.end());

  // Routines started by the timed calls above are within this count, but their readyFrame holds
  // them back until the next frame.
  const size_t routineCount = routines_.size();
  for (size_t i = 0; i < routineCount; ++i) {
    if (!routines_[i].handle) continue;
    if (!routines_[i].owner) {
      routines_[i].handle.destroy();
      routines_[i].handle = {};
      continue;
    }
    if (!IsDue(routines_[i])) continue;
    if (routines_[i].condition && !ConditionHolds(i)) continue;
    // The vector may grow while the routine runs; work on the entry's state outside it.
    Entry entry = std::move(routines_[i]);
    // With the slot empty, a stop from inside the routine reaches it only through its running
    // record, so its handle is not destroyed twice.
    routines_[i].handle = {};
    if (Resume(entry)) {
      Reschedule(entry);
      routines_[i] = std::move(entry);
    }
  }
  inPass_ = false;
  Compact();
}

// Keeps the remaining entries in order, so routines go on running in the order they were listed.
void Scheduler::Compact() {
  routines_.erase(std::remove_if(routines_.begin(), routines_.end(), [](const Entry& e) { return !e.handle; }),
                  routines_.end());
}

}  // namespace engine
