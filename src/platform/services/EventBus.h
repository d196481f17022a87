#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace engine {

using EventData = std::variant<std::monostate, bool, int, float, std::string>;
using ListenerHandle = std::uint64_t;

// Named events with listeners, and a named data slot per event.
//
// Listeners run in the order they started listening. Emit runs the listeners registered when it
// began: one started during an emit first hears the next one, and one stopped during an emit is
// still called in this one. Registering the same (name, id) twice keeps both (the game passes ""
// as id and one callback per listening object); StopListening(name, id) removes every listener of
// that event with that id. The handle StartListening returns removes exactly one listener.
class EventBus {
 public:
  ListenerHandle StartListening(const std::string& name, std::function<void()> callback, std::string id = "");
  void StopListening(const std::string& name, const std::string& id = "");
  void StopListening(ListenerHandle handle);
  void Emit(const std::string& name);
  size_t ListenerCount(const std::string& name) const;

  // Unset data reads as std::monostate.
  void SetData(const std::string& name, EventData value);
  EventData GetData(const std::string& name) const;

 private:
  struct Listener {
    ListenerHandle handle;
    std::string id;
    // Shared so that an emit's snapshot keeps a callback alive while it removes itself.
    std::shared_ptr<const std::function<void()>> callback;
  };

  std::unordered_map<std::string, std::vector<Listener>> listeners_;
  std::unordered_map<std::string, EventData> data_;
  ListenerHandle nextHandle_ = 1;
};

}  // namespace engine
