/*
 * Keeps JSON documents as text rows and avoids overwriting content it could not read. TryLoad asks
 * for the size, then the text, then parses; content refused on the way is noted in unreadable_,
 * and the next Save of that key moves the row aside before writing. Save also catches rows that
 * were never loaded, because its upsert changes nothing over a value that is not JSON text. That
 * shows only in Changes, which must be read before another Execute.
 */
#include "platform/services/SaveFileStore.h"

#include <fmt/format.h>

#include "platform/content/JsonDocument.h"
#include "platform/services/DebugLog.h"

namespace engine {
namespace {

constexpr const char* kSelectSave = "SELECT document FROM saves WHERE key = ?1";
// The size of a text document, NULL for any other type (a blob of JSON bytes is not a document).
constexpr const char* kSize =
    "SELECT CASE WHEN typeof(document) = 'text' THEN length(CAST(document AS BLOB)) END FROM saves WHERE key = ?1";
// The cast to BLOB makes length count bytes, not characters. A 12-byte blob reads "BLOB of 12
// bytes", the integer 5 reads "INTEGER 5".
constexpr const char* kDescribeSave =
    "SELECT CASE WHEN typeof(document) = 'null' THEN 'NULL' WHEN typeof(document) IN ('text', 'blob') THEN "
    "upper(typeof(document)) || ' of ' || length(CAST(document AS BLOB)) || ' bytes' ELSE upper(typeof(document)) "
    "|| ' ' || quote(document) END FROM saves WHERE key = ?1";
constexpr const char* kExists = "SELECT 1 FROM saves WHERE key = ?1";
// Replaces only a document any reader could take for JSON; anything else under the key changes
// nothing, and is set aside first.
constexpr const char* kUpsert =
    "INSERT INTO saves(key, document) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET document = "
    "excluded.document WHERE typeof(saves.document) = 'text' AND json_valid(saves.document)";
constexpr const char* kDeleteSave = "DELETE FROM saves WHERE key = ?1";

}  // namespace

bool SaveFileStore::Save(const std::string& key, const nlohmann::json& document) {
  std::string text;
  try {
    // dump throws on a string that is not UTF-8; doing it first means such a document leaves the
    // stored row untouched.
    text = document.dump();
  } catch (const nlohmann::json::exception& e) {
    db_.Log().LogError(fmt::format("progress store: did not save '{}': {}", key, e.what()));
    return false;
  }
  std::string keptAs;
  if (auto unread = unreadable_.find(key); unread != unreadable_.end()) {
    // On failure the entry stays in unreadable_, so the next Save tries the move again instead of
    // writing over the row.
    if (!db_.SetAside("saves", key, unread->second, keptAs)) return false;
    unreadable_.erase(unread);
  }
  const std::string what = fmt::format("save '{}'", key);
  if (!db_.Execute(kUpsert, {key, text}, what)) return false;
  // An insert or an accepted update changes one row. Zero means the key exists but the WHERE of
  // kUpsert refused to replace its value.
  if (db_.Changes() > 0) return true;
  // Describe runs while the row is still under key, since the argument is built before the move.
  if (!db_.SetAside("saves", key, "held " + Describe(key) + ", not a JSON document", keptAs)) return false;
  return db_.Execute(kUpsert, {key, std::move(text)}, what) && db_.Changes() > 0;
}

void SaveFileStore::KeepBeforeNextSave(const std::string& key, const std::string& why) {
  // emplace keeps the first reason when the key is already noted.
  unreadable_.emplace(key, why);
}

std::string SaveFileStore::Describe(const std::string& key) {
  SqlValue text;
  if (db_.QueryValue(kDescribeSave, {key}, text, fmt::format("describe '{}'", key)) == ReadStatus::Found)
    if (const auto* s = std::get_if<std::string>(&text)) return *s;
  return "an unknown value";
}

ReadStatus SaveFileStore::TryLoad(const std::string& key, nlohmann::json& out) {
  // The size first: a huge document is refused before it is read into memory.
  SqlValue size;
  const ReadStatus status = db_.QueryValue(kSize, {key}, size, fmt::format("load '{}'", key));
  // Absent and Failed go back without noting the key, because no content was judged.
  if (status != ReadStatus::Found) return status;
  std::string why;
  const auto* bytes = std::get_if<std::int64_t>(&size);
  // A row whose document is not text is Found with a NULL size, which is how it differs from a
  // missing row.
  if (bytes == nullptr) {
    why = "holds " + Describe(key) + ", not a JSON document";
  } else if (static_cast<std::uint64_t>(*bytes) > JsonDocument::kMaxBytes) {
    why = fmt::format("holds {} bytes, more than the {} a document may have", *bytes, JsonDocument::kMaxBytes);
  } else {
    SqlValue value;
    const ReadStatus read = db_.QueryValue(kSelectSave, {key}, value, fmt::format("load '{}'", key));
    if (read != ReadStatus::Found) return read;
    const auto* text = std::get_if<std::string>(&value);
    JsonDocument::Problem problem;
    // The size and the text come from separate statements, so the type is tested again.
    if (text == nullptr) {
      why = "holds " + Describe(key) + ", not a JSON document";
    } else if (auto document = JsonDocument::Parse(*text, problem)) {
      // The only place out is written; on every other path the caller's value is unchanged.
      out = std::move(*document);
      return ReadStatus::Found;
    } else {
      why = fmt::format("is not a valid document ({}{}{})", problem.pointer, problem.pointer.empty() ? "" : ": ",
                        problem.message);
    }
  }
  KeepBeforeNextSave(key, why);
  db_.ReportOnce("saves/" + key, fmt::format("progress store: save '{}' in {} {}; it is not loaded, and it is kept "
                                             "aside before anything is saved over it",
                                             key, db_.FilePath(), why));
  // Failed rather than Absent, so that a caller does not take a damaged save for a new game.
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
  // False also covers a failed lookup; TryExists tells that from a missing key.
  return TryExists(key) == ReadStatus::Found;
}

bool SaveFileStore::Delete(const std::string& key) {
  return db_.Execute(kDeleteSave, {key}, fmt::format("delete '{}'", key));
}

}  // namespace engine
