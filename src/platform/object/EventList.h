#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/memory/SmallBlocks.h"
#include "platform/object/Ref.h"
#include "platform/object/TypeInfo.h"

namespace engine {

class Component;

// A designer-wired event: (target component, registered operation) pairs, raised in order. Written in
// content as [{"target": "#id", "call": "TweenAlpha.In"}]. Code may add listeners of its own.
class EventList {
 public:
  struct Action {
    Ref<Component> target;
    std::string operation;
  };
  // Recycled: a clone whose actions are aimed inside its own tree builds its list anew.
  using ActionList = std::vector<Action, small_blocks::Allocator<Action>>;

  // The event's name in error reports; a list read from content is named after its field.
  void SetName(std::string name) { Edit().name = std::move(name); }
  const std::string& Name() const { return Read().name; }

  void AddAction(Component& target, std::string operation);
  void AddListener(std::function<void()> listener) { Edit().listeners.push_back(std::move(listener)); }
  void RemoveAllListeners();
  const ActionList& Actions() const { return Read().actions; }
  size_t Count() const { return Read().actions.size() + Read().listeners.size(); }

  // Calls every action whose target still exists, then the code listeners. Each is guarded like a hook:
  // an exception is logged with the object and the event, and the rest of the list still runs.
  void Invoke() const;

 private:
  friend struct Codec<EventList>;
  struct State {
    std::string name;
    ActionList actions;
    std::vector<std::function<void()>> listeners;
  };
  const State& Read() const;
  // The state to change, copied first while a raise or another list holds it.
  State& Edit();

  // Shared, copied when written: a raise keeps the state it began with, so an action that rewires or
  // destroys the list's owner changes nothing under it, and a clone whose actions point where the
  // original's do shares them. Null while the list is empty and unnamed.
  std::shared_ptr<State> state_;
};

template <>
struct Codec<EventList> {
  static void Load(const Json& j, EventList& list, LoadContext& ctx);
  static Json Save(const EventList& list);
  static void Copy(const EventList& s, EventList& d, const CloneMap& map);
};

}  // namespace engine
