#include "platform/services/SaveFileStore.h"

#include <fmt/format.h>

#include "platform/services/DebugLog.h"

namespace engine {
namespace {

constexpr const char* kSelect = "SELECT document FROM saves WHERE key = ?1";
constexpr const char* kExists = "SELECT 1 FROM saves WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO saves(key, document) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET document = "
    "excluded.document";
constexpr const char* kDelete = "DELETE FROM saves WHERE key = ?1";

}  // namespace

bool SaveFileStore::Save(const std::string& key, const nlohmann::json& document) {
  std::string text;
  try {
    text = document.dump();
  } catch (const nlohmann::json::exception& e) {
    db_.Log().LogError(fmt::format("progress store: did not save '{}': {}", key, e.what()));
    return false;
  }
  return db_.Execute(kUpsert, {key, std::move(text)}, fmt::format("save '{}'", key));
}

ReadStatus SaveFileStore::TryLoad(const std::string& key, nlohmann::json& out) {
  SqlValue value;
  const ReadStatus status = db_.QueryValue(kSelect, {key}, value, fmt::format("load '{}'", key));
  if (status != ReadStatus::Found) return status;
  const auto* text = std::get_if<std::string>(&value);
  std::string why = "it is not text";
  if (text != nullptr) {
    try {
      out = nlohmann::json::parse(*text);
      return ReadStatus::Found;
    } catch (const nlohmann::json::parse_error& e) {
      why = e.what();
    }
  }
  db_.Log().LogError(
      fmt::format("progress store: save '{}' in {} is not a valid JSON document ({}); left as it is", key,
                  db_.FilePath(), why));
  return ReadStatus::Failed;
}

std::optional<nlohmann::json> SaveFileStore::Load(const std::string& key) {
  nlohmann::json document;
  if (TryLoad(key, document) != ReadStatus::Found) return std::nullopt;
  return document;
}

ReadStatus SaveFileStore::TryExists(const std::string& key) {
  SqlValue value;
  return db_.QueryValue(kExists, {key}, value, fmt::format("look up '{}'", key));
}

bool SaveFileStore::Exists(const std::string& key) {
  return TryExists(key) == ReadStatus::Found;
}

bool SaveFileStore::Delete(const std::string& key) {
  return db_.Execute(kDelete, {key}, fmt::format("delete '{}'", key));
}

}  // namespace engine
