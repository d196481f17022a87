/*
 * Keeps listeners per event name and calls them from a snapshot, so callbacks may start or stop
 * listeners while an emit runs. A separate map holds one value per name; setting it calls no
 * listener. An event's entry is erased with its last listener.
 */
#include "platform/services/EventBus.h"

#include <algorithm>

namespace engine {

ListenerHandle EventBus::StartListening(const std::string& name, std::function<void()> callback,
                                        std::string id) {
  // An empty callback uses up a handle but registers nothing, so stopping that handle later does
  // nothing.
  const ListenerHandle handle = nextHandle_++;
  if (callback)
    listeners_[name].push_back(
        {handle, std::move(id), std::make_shared<const std::function<void()>>(std::move(callback))});
  return handle;
}

void EventBus::StopListening(const std::string& name, const std::string& id) {
  auto found = listeners_.find(name);
  if (found == listeners_.end()) return;
  std::erase_if(found->second, [&](const Listener& l) { return l.id == id; });
  if (found->second.empty()) listeners_.erase(found);
}

void EventBus::StopListening(ListenerHandle handle) {
  // Searches every event, since a handle doesn't carry its name. Handles are unique, so the search
  // ends at the first match, which also means the iterator is not used after the erase.
  for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
    const size_t removed = std::erase_if(it->second, [&](const Listener& l) { return l.handle == handle; });
    if (removed == 0) continue;
    if (it->second.empty()) listeners_.erase(it);
    return;
  }
}

void EventBus::Emit(const std::string& name) {
  auto found = listeners_.find(name);
  if (found == listeners_.end()) return;
  if (found->second.size() == 1) {  // the usual case, whose snapshot needs no list
    // From the first call on, found may be invalid, because a callback can erase this event's
    // entry; only the copied pointer is used.
    const std::shared_ptr<const std::function<void()>> only = found->second.front().callback;
    (*only)();
    return;
  }
  std::vector<std::shared_ptr<const std::function<void()>>> snapshot;
  snapshot.reserve(found->second.size());
  for (const Listener& listener : found->second) snapshot.push_back(listener.callback);
  for (const auto& callback : snapshot) (*callback)();
}

size_t EventBus::ListenerCount(const std::string& name) const {
  auto found = listeners_.find(name);
  return found == listeners_.end() ? 0 : found->second.size();
}

void EventBus::SetData(const std::string& name, EventData value) {
  data_[name] = std::move(value);
}

EventData EventBus::GetData(const std::string& name) const {
  auto found = data_.find(name);
  // Returned by value, so a later SetData doesn't change what the caller holds.
  return found == data_.end() ? EventData{} : found->second;
}

}  // namespace engine
