#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace game {

// What a pop-tip message shows: a few named, typed properties ("text", "level"). A message asks for
// the property its kind needs by name and gets nothing when the content has none of that name or
// kind, so content of any origin can be shown without anything evaluating names.
class PopTipContent {
 public:
  using Value = std::variant<int, float, bool, std::string>;

  PopTipContent() = default;
  PopTipContent(std::initializer_list<std::pair<std::string, Value>> properties) : properties_(properties) {}

  // The content of a PureText message and of a Level message.
  static PopTipContent Text(std::string text) { return {{"text", std::move(text)}}; }
  static PopTipContent Level(int level) { return {{"level", level}}; }

  void Set(const std::string& name, Value value);
  const Value* Find(const std::string& name) const;
  // An integer property; nothing when absent or of another kind.
  std::optional<int> Int(const std::string& name) const;
  // Any property's text form (numbers as plain decimals, booleans as True/False); nothing when absent.
  std::optional<std::string> TextOf(const std::string& name) const;

 private:
  std::vector<std::pair<std::string, Value>> properties_;
};

}  // namespace game
