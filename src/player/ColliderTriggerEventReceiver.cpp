/*
 * Passes trigger enter and exit on to configured targets when the other object's layer is in the
 * mask. Content lists actions as a target and a call; Load finds the call in a registry of
 * handlers, resolves the target as the type that entry requires and stores both. Invoke runs these
 * actions in order and then the listeners. Only the actions are saved and copied.
 */
#include "player/ColliderTriggerEventReceiver.h"

#include <fmt/format.h>

#include "core/LayerMaskUtils.h"
#include "platform/object/GameObject.h"
#include "platform/object/Reflection.h"
#include "platform/physics/Collider.h"
#include "platform/runtime/Runtime.h"

namespace game {

GRENADIER_REFLECT(ColliderTriggerEventReceiver) {
  type.Field("layerMask", &ColliderTriggerEventReceiver::layerMask)
      .Field("onTriggerEnter", &ColliderTriggerEventReceiver::onTriggerEnter)
      .Field("onTriggerExit", &ColliderTriggerEventReceiver::onTriggerExit);
}

using TriggerEvent = ColliderTriggerEventReceiver::TriggerEvent;

std::map<std::string, TriggerEvent::Entry>& TriggerEvent::Registry() {
  // Built on first use, so code registering during static initialisation finds it ready. Map nodes
  // don't move on insertion, which keeps the handler pointers held by actions valid as entries are
  // added.
  static std::map<std::string, Entry> registry;
  return registry;
}

const TriggerEvent::Entry* TriggerEvent::Find(const std::string& call) {
  const auto& registry = Registry();
  auto it = registry.find(call);
  return it == registry.end() ? nullptr : &it->second;
}

void TriggerEvent::AddAction(engine::Component& target, const std::string& call) {
  const Entry* entry = Find(call);
  // The type has to be checked when the action is added: Invoke hands the target over as a plain
  // Component without checking it again.
  if (!entry || !target.Type().IsA(*entry->type))
    throw std::invalid_argument(fmt::format("\"{}\" is not a collider operation of {}", call, target.Type().Name()));
  actions_.push_back({engine::Ref<engine::Component>(target), &entry->handler, call});
}

void TriggerEvent::Invoke(engine::Collider& collider) const {
  // By index, re-reading the size: a handler may rewire the list's owner.
  for (size_t i = 0; i < actions_.size(); ++i) {
    engine::Component* target = actions_[i].target.Get();
    const Handler* handler = actions_[i].handler;
    // A target that no longer resolves is skipped, and the remaining actions still run.
    if (!target || !handler) continue;
    // Caught per action, so one failing handler is logged and doesn't keep the later ones from
    // running.
    try {
      (*handler)(*target, collider);
    } catch (const std::exception& e) {
      engine::Runtime::Current().log().LogError(
          fmt::format("{} raised by a trigger relay failed: {}", actions_[i].call, e.what()));
    }
  }
  for (size_t i = 0; i < listeners_.size(); ++i) listeners_[i](collider);
}

void ColliderTriggerEventReceiver::OnTriggerEnter(engine::Collider& other) {
  if (LayerMaskUtils::Includes(layerMask, other.gameObject().Layer())) onTriggerEnter.Invoke(other);
}

void ColliderTriggerEventReceiver::OnTriggerExit(engine::Collider& other) {
  if (LayerMaskUtils::Includes(layerMask, other.gameObject().Layer())) onTriggerExit.Invoke(other);
}

}  // namespace game

namespace engine {

void Codec<game::ColliderTriggerEventReceiver::TriggerEvent>::Load(const Json& j, Event& event, LoadContext& ctx) {
  if (!j.is_array()) return codec::Expected(ctx, "a list of {\"target\", \"call\"} actions", j);
  // Collected apart and moved in at the end: a value that isn't a list leaves the event's actions
  // as they were, while a bad entry in a list is reported and dropped and the others are kept.
  std::vector<Event::Action> actions;
  for (size_t i = 0; i < j.size(); ++i) {
    LoadContext::Scope scope(ctx, i);
    const Json& a = j[i];
    // The size test rejects extra keys, so a misspelt or surplus one is reported instead of
    // ignored.
    if (!a.is_object() || a.size() != 2 || !a.contains("target") || !a.contains("call") || !a["target"].is_string() ||
        !a["call"].is_string()) {
      codec::Expected(ctx, "an action {\"target\": \"#id\", \"call\": \"Component.Operation\"}", a);
      continue;
    }
    const std::string call = a["call"].get<std::string>();
    const Event::Entry* entry = Event::Find(call);
    if (!entry) {
      LoadContext::Scope at(ctx, "call");
      std::string known;
      for (const auto& [name, e] : Event::Registry()) known += (known.empty() ? "" : ", ") + name;
      ctx.Error(fmt::format("\"{}\" is not an operation taking a collider (known: {})", call, known));
      continue;
    }
    LoadContext::Scope at(ctx, "target");
    // Passing the entry's type asks for a component the handler can work on; a null result adds no
    // action.
    auto* target = dynamic_cast<Component*>(ctx.Resolve(a["target"].get<std::string>(), *entry->type));
    if (target) actions.push_back({Ref<Component>(target), &entry->handler, call});
  }
  event.actions_ = std::move(actions);
}

Json Codec<game::ColliderTriggerEventReceiver::TriggerEvent>::Save(const Event& event) {
  Json out = Json::array();
  for (const auto& a : event.actions_)
    out.push_back({{"target", a.target ? a.target->gameObject().Name() : "<missing>"}, {"call", a.call}});
  return out;
}

void Codec<game::ColliderTriggerEventReceiver::TriggerEvent>::Copy(const Event& s, Event& d, const CloneMap& map) {
  d.actions_.clear();
  // Targets go through the clone map, so that an action can follow its target into the copy.
  // Handler pointers are carried over as they are, since they refer to the shared registry.
  for (const auto& a : s.actions_)
    d.actions_.push_back({Ref<Component>(static_cast<Component*>(map.Remap(a.target.Get()))), a.handler, a.call});
  // Listeners are bare callables with no target to remap, so the copy starts without them.
  d.listeners_.clear();
}

}  // namespace engine
