#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/services/ProgressDatabase.h"

namespace engine {

// Ints and floats under string keys, in the prefs table of the progress database.
//
// Values are typed: SetInt stores an INTEGER, SetFloat a REAL. A key holds one kind at a time, and a
// read of the other kind treats it as absent and returns the default, with no conversion: GetFloat
// on a key set with SetInt gives the float default, GetInt on a float key gives the int default.
// HasKey is true for either kind. An INTEGER outside int's range, a REAL beyond float's, or a value
// of another type that a peer wrote ('500', NULL, a blob) also reads as absent, and is reported.
// A write never destroys such a value: it is first set aside as "<key>.kept-<n>" (reported), then
// the new value is written.
//
// Reads are served from memory once a key has been read or written: the game asks for its skills
// every frame. Every write still goes to the database at once, and memory learns a value only from
// a read that answered or a write that was committed, so a failed write is never hidden: a write
// that fails forgets the key, and a rolled-back batch forgets everything, so the next read asks the
// database again. This holds because one game at a time uses a data directory (its lock). When the
// store cannot answer, Get* return the default (the failure is in the log) and TryGet* say Failed;
// a setter returns false when nothing was committed. Reporting goes to the database's log.
class PreferenceStore {
 public:
  explicit PreferenceStore(ProgressDatabase& database) : db_(database) {}

  int GetInt(const std::string& key, int defaultValue = 0);
  float GetFloat(const std::string& key, float defaultValue = 0.f);
  bool SetInt(const std::string& key, int value);
  // NaN is refused: SQLite would store it as NULL.
  bool SetFloat(const std::string& key, float value);
  bool HasKey(const std::string& key);
  // Removing a key that is not there succeeds.
  bool DeleteKey(const std::string& key);
  // Every preference; saves are not touched.
  bool DeleteAll();

  // The same reads with "could not read" kept apart from "absent"; `out` is set only when Found.
  ReadStatus TryGetInt(const std::string& key, int& out);
  ReadStatus TryGetFloat(const std::string& key, float& out);
  ReadStatus TryHasKey(const std::string& key);

  // For a Batch around writes that belong together.
  ProgressDatabase& Database() { return db_; }

 private:
  ReadStatus Read(const std::string& key, SqlValue& value);
  // "TEXT '500'", "REAL 500.0", "NULL", "BLOB 3 bytes".
  std::string Describe(const std::string& key);
  ReadStatus Unreadable(const std::string& key, const char* kind);
  bool Upsert(const char* sql, const std::string& key, SqlValue value, const char* kind);
  // The upsert itself (setting aside what is in the way), with the statement in writeParams_.
  bool Write(const char* sql, const std::string& key, const char* kind);
  // What the database holds under a key, as last read or committed: a value, or Absent.
  struct Known {
    ReadStatus status;
    SqlValue value;
  };
  // A value learnt may not outlive a rollback of the batch that wrote it.
  void Learn(const std::string& key, ReadStatus status, SqlValue value);
  void ForgetUndone();

  ProgressDatabase& db_;
  std::unordered_map<std::string, Known> known_;
  std::uint64_t rollbacksSeen_ = 0;
  // A write's parameters and name, kept from write to write: the game saves a value per tag it credits.
  std::vector<SqlValue> writeParams_;
  std::string writeWhat_;
};

}  // namespace engine
