#pragma once

#include <string>
#include <vector>

struct sqlite3;

namespace engine {

// The progress file's tables, which other SQLite clients rely on:
//   prefs(key TEXT PRIMARY KEY, value ANY) STRICT
//   saves(key TEXT PRIMARY KEY, document TEXT)
// A file whose prefs or saves differ (no primary key, other columns, a view) would open and then
// fail every write, so it is caught at open. Other tables are left alone.
class ProgressSchema {
 public:
  // Empty when each of the two tables is absent or as above; otherwise what differs. rc is SQLite's
  // answer when the schema could not be read.
  static std::string Mismatch(sqlite3* db, int& rc);
  // Creates whichever of the two is missing; on failure, step names what failed.
  static int CreateMissing(sqlite3* db, std::string& step);

  // Runs a fixed statement to the end, collecting column 0 of each row as text.
  static int RunToEnd(sqlite3* db, const char* sql, std::vector<std::string>* rows = nullptr);

  ProgressSchema() = delete;
};

}  // namespace engine
