#include "platform/object/EventList.h"

#include <fmt/format.h>

#include "platform/object/Component.h"
#include "platform/object/GameObject.h"
#include "platform/runtime/GuardedCall.h"

namespace engine {

void EventList::AddAction(Component& target, std::string operation) {
  actions_.push_back({Ref<Component>(target), std::move(operation)});
}

void EventList::Invoke() const {
  // Copies: an action may rewire or destroy the list's owner.
  const std::vector<Action> actions = actions_;
  const std::vector<std::function<void()>> listeners = listeners_;
  // The list's name as the raise began, worded only for a report.
  const std::string name = name_;
  const auto event = [&name] { return name.empty() ? std::string("an event") : "event \"" + name + "\""; };
  for (const Action& action : actions) {
    Component* target = action.target.Get();
    if (!target) continue;
    const TypeInfo::Operation* op = target->Type().FindOperation(action.operation);
    if (!op) continue;
    GuardedCall(target, [&] { return action.operation + " raised by " + event(); }, [&] { (*op)(*target); });
  }
  for (const auto& listener : listeners) GuardedCall(nullptr, [&] { return "a listener of " + event(); }, listener);
}

void Codec<EventList>::Load(const Json& j, EventList& list, LoadContext& ctx) {
  if (!j.is_array()) return codec::Expected(ctx, "a list of {\"target\", \"call\"} actions", j);
  std::vector<EventList::Action> actions;
  for (size_t i = 0; i < j.size(); ++i) {
    LoadContext::Scope scope(ctx, i);
    const Json& a = j[i];
    if (!a.is_object() || !a.contains("target") || !a.contains("call") || a.size() != 2 ||
        !a["target"].is_string() || !a["call"].is_string()) {
      codec::Expected(ctx, "an action {\"target\": \"#id\", \"call\": \"Component.Operation\"}", a);
      continue;
    }
    const std::string call = a["call"].get<std::string>();
    const size_t dot = call.find('.');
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
  list.actions_ = std::move(actions);
  const Json::json_pointer at = ctx.CurrentPointer();
  if (!at.empty()) list.name_ = at.back();
}

Json Codec<EventList>::Save(const EventList& list) {
  Json out = Json::array();
  for (const auto& a : list.actions_)
    out.push_back({{"target", a.target ? a.target->gameObject().Name() : "<missing>"},
                   {"call", (a.target ? a.target->Type().Name() : "?") + "." + a.operation}});
  return out;
}

void Codec<EventList>::Copy(const EventList& s, EventList& d, const CloneMap& map) {
  d.name_ = s.name_;
  d.actions_.clear();
  for (const auto& a : s.actions_)
    d.actions_.push_back({Ref<Component>(static_cast<Component*>(map.Remap(a.target.Get()))), a.operation});
  d.listeners_.clear();  // code listeners belong to the original's owner
}

}  // namespace engine
