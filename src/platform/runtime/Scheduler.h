#pragma once

#include <string>
#include <vector>

#include "platform/object/Ref.h"
#include "platform/runtime/Routine.h"

namespace engine {

class Component;
class DebugLog;
struct Time;

// Timed routines and timed calls by name. Both hold their owner by Ref and end silently once it is gone;
// whatever is scheduled during a pass joins from the next pass.
class Scheduler {
 public:
  Scheduler(const Time& time, DebugLog& log) : time_(time), log_(log) {}
  ~Scheduler();
  Scheduler(const Scheduler&) = delete;

  RoutineId Start(Component& owner, Routine routine);
  void Stop(RoutineId id);
  void StopAll(const Component& owner);
  size_t RunningCount(const Component& owner) const;

  void Invoke(Component& owner, const std::string& operation, float delay);
  void CancelInvoke(const Component& owner, const std::string* operation);
  bool IsInvoking(const Component& owner, const std::string& operation) const;

  // The routine and timed-call phase of a frame.
  void Run();

 private:
  struct Entry {
    RoutineId id;
    Ref<Component> owner;
    const Component* ownerAddress;
    Routine::Handle handle;
    double resumeAt;  // in the clock the wait asked for
    bool realtime;
    long long readyFrame;
    std::function<bool()> condition;
  };
  struct TimedCall {
    Ref<Component> owner;
    const Component* ownerAddress;
    const std::string* operation;  // the type's registered name: a call copies no string
    double due;
    long long readyFrame;
    bool cancelled;
  };

  // Resumes one routine; false when it has finished (or failed) and its entry must go.
  bool Resume(Entry& entry);
  void Reschedule(Entry& entry);
  bool IsDue(const Entry& entry) const;  // its wait's time and frame have come
  bool ConditionHolds(size_t index);     // runs the entry's WaitUntil condition; false if it ended it
  void Compact();

  // Routines being resumed right now (innermost last); a stop aimed at one takes effect when it suspends.
  struct Running {
    RoutineId id;
    const Component* ownerAddress;
    bool stopped;
  };

  const Time& time_;
  DebugLog& log_;
  std::vector<Running> running_;
  std::vector<Entry> routines_;
  std::vector<TimedCall> calls_;
  RoutineId nextId_ = 1;
  bool inPass_ = false;
};

}  // namespace engine
