/*
 * Serves typed preferences out of SQLite through a memory cache. A getter goes through Read, which
 * answers from known_ or queries the database and remembers the result, then checks the value's
 * type and range. A setter goes through Upsert and Write, which replace a value of the same kind
 * in place and move aside one that could not be read back. ForgetUndone compares the database's
 * rollback count with the last one seen before known_ is looked up or added to, so memory does not
 * keep values that a rollback undid.
 */
#include "platform/services/PreferenceStore.h"

#include <cmath>
#include <iterator>
#include <limits>

#include <fmt/format.h>

#include "platform/services/DebugLog.h"

namespace engine {
namespace {

constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kDescribe =
    "SELECT upper(typeof(value)) || ' ' || CASE WHEN typeof(value) = 'blob' THEN length(value) || ' bytes' "
    "ELSE substr(quote(value), 1, 40) END FROM prefs WHERE key = ?1";
// An upsert that only replaces a value of its own kind that this store can read back; anything else
// under the key changes nothing, and is set aside first.
constexpr const char* kUpsertInt =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value "
    "WHERE typeof(prefs.value) = 'integer' AND prefs.value BETWEEN -2147483648 AND 2147483647";
// The bound is the largest finite float written as a double, and 9e999 overflows to infinity in
// SQLite, so this accepts the same stored values as TryGetFloat.
constexpr const char* kUpsertFloat =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value "
    "WHERE typeof(prefs.value) = 'real' AND (abs(prefs.value) <= 3.4028234663852886e38 OR abs(prefs.value) = 9e999)";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

}  // namespace

// The count does not say which keys were undone, so everything goes. If a batch saves 5 under a
// key and is rolled back, the count moves on and the next read cannot answer 5 from memory.
void PreferenceStore::ForgetUndone() {
  if (db_.Rollbacks() == rollbacksSeen_) return;
  known_.clear();
  rollbacksSeen_ = db_.Rollbacks();
}

// A remembered Absent is answered from memory too. Failed is not remembered, so the next call asks
// the database again.
ReadStatus PreferenceStore::Read(const std::string& key, SqlValue& value) {
  ForgetUndone();
  if (const auto found = known_.find(key); found != known_.end()) {
    value = found->second.value;
    return found->second.status;
  }
  const ReadStatus status = db_.QueryValue(kSelect, {key}, value, fmt::format("read pref '{}'", key));
  if (status != ReadStatus::Failed) Learn(key, status, value);
  return status;
}

// Catching up with rollbacks first drops the stale entries but keeps the one added here; done
// later, it would drop this one as well.
void PreferenceStore::Learn(const std::string& key, ReadStatus status, SqlValue value) {
  ForgetUndone();
  known_.insert_or_assign(key, Known{status, std::move(value)});
}

std::string PreferenceStore::Describe(const std::string& key) {
  SqlValue text;
  if (db_.QueryValue(kDescribe, {key}, text, fmt::format("describe pref '{}'", key)) == ReadStatus::Found)
    if (const auto* s = std::get_if<std::string>(&text)) return *s;
  return "an unknown value";
}

// Returns Absent so that a getter can pass the result straight on.
ReadStatus PreferenceStore::Unreadable(const std::string& key, const char* kind) {
  db_.ReportOnce("prefs/" + key,
                 fmt::format("progress store: pref '{}' in {} holds {} where {} is kept; it reads as absent, "
                             "nothing is converted, and it is kept aside before anything is saved over it",
                             key, db_.FilePath(), Describe(key), kind));
  return ReadStatus::Absent;
}

bool PreferenceStore::Upsert(const char* sql, const std::string& key, SqlValue value, const char* kind) {
  writeWhat_.clear();
  fmt::format_to(std::back_inserter(writeWhat_), "save pref '{}'", key);
  // Slot 0 is ?1, the key, and slot 1 is ?2, the value; Write may run the statement twice with
  // them.
  writeParams_.resize(2);
  writeParams_[0] = key;
  writeParams_[1] = value;
  // Until the write is known to be committed, the next read asks the database.
  if (!Write(sql, key, kind)) {
    known_.erase(key);
    return false;
  }
  Learn(key, ReadStatus::Found, std::move(value));
  return true;
}

bool PreferenceStore::Write(const char* sql, const std::string& key, const char* kind) {
  if (!db_.Execute(sql, writeParams_, writeWhat_)) return false;
  // The upsert succeeds with zero changed rows when its WHERE clause turns down the value already
  // there.
  if (db_.Changes() != 0) return true;
  // Something this store cannot read is under the key: keep it, then write.
  std::string keptAs;
  if (!db_.SetAside("prefs", key, fmt::format("held {}, not {}", Describe(key), kind), keptAs)) return false;
  // The kept key may be remembered as Absent from an earlier read, and SetAside changes the table
  // without going through known_.
  known_.erase(keptAs);
  return db_.Execute(sql, writeParams_, writeWhat_) && db_.Changes() != 0;
}

ReadStatus PreferenceStore::TryGetInt(const std::string& key, int& out) {
  SqlValue value;
  const ReadStatus status = Read(key, value);
  if (status != ReadStatus::Found) return status;
  const auto* integer = std::get_if<std::int64_t>(&value);
  // The range is checked before the cast: a stored 2147483648 is reported and reads as absent
  // instead of wrapping to a negative int.
  if (integer == nullptr || *integer < std::numeric_limits<int>::min() ||
      *integer > std::numeric_limits<int>::max())
    return Unreadable(key, "an integer");
  out = static_cast<int>(*integer);
  return ReadStatus::Found;
}

ReadStatus PreferenceStore::TryGetFloat(const std::string& key, float& out) {
  SqlValue value;
  const ReadStatus status = Read(key, value);
  if (status != ReadStatus::Found) return status;
  const auto* real = std::get_if<double>(&value);
  // Infinity round-trips; a finite REAL beyond float range has no float to read as.
  if (real == nullptr || (std::isfinite(*real) && std::fabs(*real) > std::numeric_limits<float>::max()))
    return Unreadable(key, "a float");
  // A finite value is within float's range here, so the cast cannot overflow: 1e39 was turned away
  // above.
  out = static_cast<float>(*real);
  return ReadStatus::Found;
}

// Looks at neither type nor range, so a key holding text is Found here while TryGetInt calls it
// Absent.
ReadStatus PreferenceStore::TryHasKey(const std::string& key) {
  SqlValue value;
  return Read(key, value);
}

int PreferenceStore::GetInt(const std::string& key, int defaultValue) {
  int value = defaultValue;
  return TryGetInt(key, value) == ReadStatus::Found ? value : defaultValue;
}

float PreferenceStore::GetFloat(const std::string& key, float defaultValue) {
  float value = defaultValue;
  return TryGetFloat(key, value) == ReadStatus::Found ? value : defaultValue;
}

bool PreferenceStore::HasKey(const std::string& key) {
  return TryHasKey(key) == ReadStatus::Found;
}

bool PreferenceStore::SetInt(const std::string& key, int value) {
  return Upsert(kUpsertInt, key, static_cast<std::int64_t>(value), "an integer");
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
  if (std::isnan(value)) {
    db_.Log().LogError(
        fmt::format("progress store: did not save pref '{}': NaN is not a storable value", key));
    return false;
  }
  // Each float has an exact double, so the cast back in TryGetFloat gives the same value.
  return Upsert(kUpsertFloat, key, static_cast<double>(value), "a float");
}

bool PreferenceStore::DeleteKey(const std::string& key) {
  // Forgotten before the delete, so a failure leaves nothing in memory to answer with.
  known_.erase(key);
  if (!db_.Execute(kDelete, {key}, fmt::format("delete pref '{}'", key))) return false;
  Learn(key, ReadStatus::Absent, {});
  return true;
}

bool PreferenceStore::DeleteAll() {
  known_.clear();
  return db_.Execute(kDeleteAll, {}, "delete all prefs");
}

}  // namespace engine
