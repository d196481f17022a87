/*
 * Keeps a pop-tip's properties in a list searched front to back, where Set overwrites an entry of
 * the same name and otherwise appends. The typed readers go through Find and turn a missing name
 * into an empty optional.
 */
#include "ui/PopTipContent.h"

#include <fmt/format.h>

namespace game {

void PopTipContent::Set(const std::string& name, Value value) {
  for (auto& [key, existing] : properties_)
    if (key == name) {
      existing = std::move(value);
      return;
    }
  properties_.emplace_back(name, std::move(value));
}

// The pointer leads into the list itself: a later Set may overwrite the value or, by appending,
// leave the pointer dangling.
const PopTipContent::Value* PopTipContent::Find(const std::string& name) const {
  for (const auto& [key, value] : properties_)
    if (key == name) return &value;
  return nullptr;
}

std::optional<int> PopTipContent::Int(const std::string& name) const {
  const Value* value = Find(name);
  // Nothing is converted, so a level stored as the float 3 gives no integer.
  if (!value || !std::holds_alternative<int>(*value)) return std::nullopt;
  return std::get<int>(*value);
}

std::optional<std::string> PopTipContent::TextOf(const std::string& name) const {
  const Value* value = Find(name);
  if (!value) return std::nullopt;
  struct Form {
    std::string operator()(int v) const { return std::to_string(v); }
    std::string operator()(float v) const { return fmt::format("{}", v); }
    std::string operator()(bool v) const { return v ? "True" : "False"; }
    std::string operator()(const std::string& v) const { return v; }
  };
  return std::visit(Form{}, *value);
}

}  // namespace game
