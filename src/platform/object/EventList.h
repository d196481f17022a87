#pragma once

#include <functional>
#include <string>
#include <vector>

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

  // The event's name in error reports; a list read from content is named after its field.
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& Name() const { return name_; }

  void AddAction(Component& target, std::string operation);
  void AddListener(std::function<void()> listener) { listeners_.push_back(std::move(listener)); }
  void RemoveAllListeners() { listeners_.clear(); }
  const std::vector<Action>& Actions() const { return actions_; }
  size_t Count() const { return actions_.size() + listeners_.size(); }

  // Calls every action whose target still exists, then the code listeners. Each is guarded like a hook:
  // an exception is logged with the object and the event, and the rest of the list still runs.
  void Invoke() const;

 private:
  friend struct Codec<EventList>;
  std::string name_;
  std::vector<Action> actions_;
  std::vector<std::function<void()>> listeners_;
};

template <>
struct Codec<EventList> {
  static void Load(const Json& j, EventList& list, LoadContext& ctx);
  static Json Save(const EventList& list);
  static void Copy(const EventList& s, EventList& d, const CloneMap& map);
};

}  // namespace engine
