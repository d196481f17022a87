#pragma once

#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/services/ProgressDatabase.h"

namespace engine {

// JSON documents under string keys, in the saves table of the progress database (stored as text).
// A stored document that cannot be loaded (not text, not valid JSON by JsonDocument's rules, larger
// than JsonDocument::kMaxBytes) is reported and Load gives nullopt; the row is left as it is until
// the next Save of its key, which first sets it aside as "<key>.kept-<n>". Load also gives nullopt
// when the store cannot answer: TryLoad tells the cases apart. Reporting goes to the database's log.
class SaveFileStore {
 public:
  explicit SaveFileStore(ProgressDatabase& database) : db_(database) {}

  // False when nothing was committed, or when the document holds a string that is not UTF-8.
  bool Save(const std::string& key, const nlohmann::json& document);
  std::optional<nlohmann::json> Load(const std::string& key);
  bool Exists(const std::string& key);
  // Deleting a key that is not there succeeds.
  bool Delete(const std::string& key);

  // Found: `out` holds the document. Failed: the store could not answer, or the text is not JSON.
  ReadStatus TryLoad(const std::string& key, nlohmann::json& out);
  ReadStatus TryExists(const std::string& key);
  // For a caller that loaded the document but could not use all of it: the next Save of `key`
  // first sets the stored one aside (why: what was wrong with it).
  void KeepBeforeNextSave(const std::string& key, const std::string& why);

 private:
  std::string Describe(const std::string& key);

  ProgressDatabase& db_;
  std::map<std::string, std::string> unreadable_;  // key -> why, set aside before its next save
};

}  // namespace engine
