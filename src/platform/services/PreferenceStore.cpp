#include "platform/services/PreferenceStore.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "platform/services/DebugLog.h"

namespace engine {
namespace {

constexpr const char* kSelect = "SELECT value FROM prefs WHERE key = ?1";
constexpr const char* kUpsert =
    "INSERT INTO prefs(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = excluded.value";
constexpr const char* kDelete = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kDeleteAll = "DELETE FROM prefs";

}  // namespace

ReadStatus PreferenceStore::Read(const std::string& key, SqlValue& value) {
  return db_.QueryValue(kSelect, {key}, value, fmt::format("read pref '{}'", key));
}

ReadStatus PreferenceStore::TryGetInt(const std::string& key, int& out) {
  SqlValue value;
  const ReadStatus status = Read(key, value);
  if (status != ReadStatus::Found) return status;
  const auto* integer = std::get_if<std::int64_t>(&value);
  if (integer == nullptr || *integer < std::numeric_limits<int>::min() ||
      *integer > std::numeric_limits<int>::max())
    return ReadStatus::Absent;
  out = static_cast<int>(*integer);
  return ReadStatus::Found;
}

ReadStatus PreferenceStore::TryGetFloat(const std::string& key, float& out) {
  SqlValue value;
  const ReadStatus status = Read(key, value);
  if (status != ReadStatus::Found) return status;
  const auto* real = std::get_if<double>(&value);
  if (real == nullptr) return ReadStatus::Absent;
  out = static_cast<float>(*real);
  return ReadStatus::Found;
}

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
  return db_.Execute(kUpsert, {key, static_cast<std::int64_t>(value)}, fmt::format("save pref '{}'", key));
}

bool PreferenceStore::SetFloat(const std::string& key, float value) {
  if (std::isnan(value)) {
    db_.Log().LogError(
        fmt::format("progress store: did not save pref '{}': NaN is not a storable value", key));
    return false;
  }
  return db_.Execute(kUpsert, {key, static_cast<double>(value)}, fmt::format("save pref '{}'", key));
}

bool PreferenceStore::DeleteKey(const std::string& key) {
  return db_.Execute(kDelete, {key}, fmt::format("delete pref '{}'", key));
}

bool PreferenceStore::DeleteAll() {
  return db_.Execute(kDeleteAll, {}, "delete all prefs");
}

}  // namespace engine
