/*
 * Stores an event's actions and listeners in one state object that several lists and running
 * raises can hold together. Reading goes through Read, and changes go through Edit, which first
 * makes sure no one else sees them. Operations are checked by name at load and looked up again on
 * the live target at each raise.
 */
#include "platform/object/EventList.h"

#include <fmt/format.h>

#include <algorithm>

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/GuardedCall.h"

namespace engine {

const EventList::State& EventList::Read() const {
  // One shared empty state lets an unused list be read without allocating.
  static const State empty;
  return state_ ? *state_ : empty;
}

EventList::State& EventList::Edit() {
  if (!state_) state_ = std::allocate_shared<State>(small_blocks::Allocator<State>{});
  else if (state_.use_count() > 1) state_ = std::allocate_shared<State>(small_blocks::Allocator<State>{}, *state_);
  return *state_;
}

void EventList::AddAction(Component& target, std::string operation) {
  Edit().actions.push_back({Ref<Component>(target), std::move(operation)});
}

void EventList::RemoveAllListeners() {
  // Looks before editing, as Edit would allocate or split off a copy even with nothing to clear.
  if (!Read().listeners.empty()) Edit().listeners.clear();
}

void EventList::Invoke() const {
  if (!state_) return;
  // This extra hold also makes Edit copy during the raise, so a listener added by an action is
  // first called on the next raise.
  const std::shared_ptr<const State> state = state_;  // the list as the raise began
  const auto event = [&state] { return state->name.empty() ? std::string("an event") : "event \"" + state->name + "\""; };
  for (const Action& action : state->actions) {
    // Read afresh for each action, since an earlier one may have destroyed this target.
    Component* target = action.target.Get();
    if (!target) continue;
    const TypeInfo::Operation* op = target->Type().FindOperation(action.operation);
    if (!op) continue;
    GuardedCall(target, [&] { return action.operation + " raised by " + event(); }, [&] { (*op)(*target); });
  }
  for (const auto& listener : state->listeners) GuardedCall(nullptr, [&] { return "a listener of " + event(); }, listener);
}

void Codec<EventList>::Load(const Json& j, EventList& list, LoadContext& ctx) {
  if (!j.is_array()) return codec::Expected(ctx, "a list of {\"target\", \"call\"} actions", j);
  EventList::ActionList actions;
  for (size_t i = 0; i < j.size(); ++i) {
    LoadContext::Scope scope(ctx, i);
    const Json& a = j[i];
    // With both keys present, a size other than 2 means an extra key, which is refused.
    if (!a.is_object() || !a.contains("target") || !a.contains("call") || a.size() != 2 ||
        !a["target"].is_string() || !a["call"].is_string()) {
      codec::Expected(ctx, "an action {\"target\": \"#id\", \"call\": \"Component.Operation\"}", a);
      // Only this action is dropped; the rest of the list still loads.
      continue;
    }
    const std::string call = a["call"].get<std::string>();
    const size_t dot = call.find('.');
    // "TweenAlpha.In" splits at the dot into the type TweenAlpha and the operation In. Text
    // without a dot gives no type and is reported below.
    const TypeInfo* type = dot == std::string::npos ? nullptr : TypeRegistry::Find(call.substr(0, dot));
    if (!type || !type->IsA(Component::StaticType())) {
      LoadContext::Scope at(ctx, "call");
      ctx.Error(fmt::format("expected \"Component.Operation\" naming a component type, got \"{}\"", call));
      continue;
    }
    const std::string operation = call.substr(dot + 1);
    if (!type->FindOperation(operation)) {
      LoadContext::Scope at(ctx, "call");
      std::string known;
      for (const std::string& name : type->OperationNames()) known += (known.empty() ? "" : ", ") + name;
      ctx.Error(fmt::format("{} has no operation \"{}\" (it has: {})", type->Name(), operation,
                            known.empty() ? "none" : known));
      continue;
    }
    LoadContext::Scope at(ctx, "target");
    auto* target = dynamic_cast<Component*>(ctx.Resolve(a["target"].get<std::string>(), *type));
    if (target) actions.push_back({Ref<Component>(target), operation});
  }
  // Replaces the actions but leaves listeners added by code.
  list.Edit().actions = std::move(actions);
  const Json::json_pointer at = ctx.CurrentPointer();
  // The last part of the pointer is the field's name; at the document root there is none to take.
  if (!at.empty()) list.Edit().name = at.back();
}

Json Codec<EventList>::Save(const EventList& list) {
  Json out = Json::array();
  for (const auto& a : list.Actions())
    out.push_back({{"target", a.target ? a.target->gameObject().Name() : "<missing>"},
                   {"call", (a.target ? a.target->Type().Name() : "?") + "." + a.operation}});
  return out;
}

void Codec<EventList>::Copy(const EventList& s, EventList& d, const CloneMap& map) {
  // Code listeners belong to the original's owner; actions aimed inside the copied tree are aimed at
  // the copy's own components.
  const EventList::State& from = s.Read();
  // Remap returns a different object only for targets inside the copied tree.
  const bool retargeted = std::any_of(from.actions.begin(), from.actions.end(), [&map](const EventList::Action& a) {
    return map.Remap(a.target.Get()) != a.target.Get();
  });
  if (!retargeted && from.listeners.empty()) {
    // Nothing would differ, so the clone shares the state until either list is edited.
    d.state_ = s.state_;
    return;
  }
  // Letting go of the old state first makes Edit start an empty one instead of adding to what d
  // held.
  d.state_ = nullptr;
  EventList::State& to = d.Edit();
  to.name = from.name;
  for (const auto& a : from.actions)
    to.actions.push_back({Ref<Component>(static_cast<Component*>(map.Remap(a.target.Get()))), a.operation});
}

}  // namespace engine
