#pragma once

// The one way JSON text enters the engine: content documents, localisation tables and saved
// documents all go through here, so each hostile-input rule is kept in one place. A document is
// refused, not repaired: a duplicate key, a number beyond double range, nesting deeper than
// kMaxDepth or text longer than kMaxBytes is an error with the JSON pointer where it was found.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace engine {

class JsonDocument {
 public:
  // Lists and objects inside one another, the document's own outer object counting as one. An
  // object's "children" take two levels each (the list and the object).
  static constexpr int kMaxDepth = 100;
  static constexpr std::size_t kMaxBytes = 16u << 20;

  struct Problem {
    std::string pointer;  // where in the document; empty for the document as a whole
    std::string message;
  };

  static std::optional<nlohmann::json> Parse(std::string_view text, Problem& problem);
  // Opens only a regular file (never blocks on a pipe or device) and refuses one past kMaxBytes.
  static std::optional<nlohmann::json> ReadFile(const std::filesystem::path& path, Problem& problem);

  JsonDocument() = delete;
};

}  // namespace engine
