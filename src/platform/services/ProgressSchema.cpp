/*
 * Compares the prefs and saves tables of an open connection with one fixed list of expectations,
 * and creates those that are absent. Both passes look each name up in sqlite_schema through One,
 * where an empty answer with an OK code means the table is absent. Mismatch only reads, so it can
 * run first; CreateMissing passes over whatever already bears the name, even with other columns.
 */
#include "platform/services/ProgressSchema.h"

#include <sqlite3.h>

#include <fmt/format.h>

namespace engine {
namespace {

struct Expected {
  const char* name;
  const char* columns;  // "name TYPE pk" for each column in order
  bool strict;
  const char* create;
};

// The columns text is compared exactly with what the query in Mismatch builds, so spacing,
// upper-case types and the pk number must follow it: key, first in the primary key, gives "key
// TEXT 1".
constexpr Expected kTables[] = {
    {"prefs", "key TEXT 1, value ANY 0", true, "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, value ANY) STRICT"},
    {"saves", "key TEXT 1, document TEXT 0", false,
     "CREATE TABLE IF NOT EXISTS saves(key TEXT PRIMARY KEY, document TEXT)"},
};

// No row, a NULL and an empty string all come out as "", so callers test the returned code before
// they trust an empty result.
int One(sqlite3* db, const std::string& sql, std::string& out) {
  std::vector<std::string> rows;
  const int rc = ProgressSchema::RunToEnd(db, sql.c_str(), &rows);
  out = rows.empty() ? "" : rows[0];
  return rc;
}

}  // namespace

int ProgressSchema::RunToEnd(sqlite3* db, const char* sql, std::vector<std::string>* rows) {
  sqlite3_stmt* statement = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &statement, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(statement)) == SQLITE_ROW) {
    if (rows == nullptr) continue;
    const unsigned char* text = sqlite3_column_text(statement, 0);
    rows->emplace_back(text ? reinterpret_cast<const char*>(text) : "");
  }
  // Reached after a failed step too, so the statement is always released; rc keeps the step's own
  // error.
  sqlite3_finalize(statement);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

std::string ProgressSchema::Mismatch(sqlite3* db, int& rc) {
  std::string problems;
  auto add = [&](const std::string& text) { problems += (problems.empty() ? "" : "; ") + text; };
  int present = 0;
  for (const Expected& table : kTables) {
    std::string kind;
    rc = One(db, fmt::format("SELECT type FROM sqlite_schema WHERE name = '{}'", table.name), kind);
    if (rc != SQLITE_OK) return "";
    if (kind.empty()) continue;
    ++present;
    if (kind != "table") {
      add(fmt::format("{} is a {}, not a table", table.name, kind));
      continue;
    }
    std::string columns, strict;
    rc = One(db,
             fmt::format("SELECT group_concat(name || ' ' || upper(type) || ' ' || pk, ', ') FROM "
                         "(SELECT * FROM pragma_table_info('{}') ORDER BY cid)",
                         table.name),
             columns);
    if (rc == SQLITE_OK) rc = One(db, fmt::format("SELECT strict FROM pragma_table_list('{}')", table.name), strict);
    if (rc != SQLITE_OK) return "";
    // STRICT is looked at only when the columns agree, so a table adds at most one problem.
    if (columns != table.columns) add(fmt::format("{} has columns ({}) instead of ({})", table.name, columns, table.columns));
    else if (table.strict && strict != "1") add(fmt::format("{} is not STRICT", table.name));
  }
  if (present == 0) {
    // Another program's database (or another's -wal replayed over ours) is not a fresh store.
    std::string others;
    // Over no rows group_concat gives NULL, which One turns into "", so an empty database passes.
    rc = One(db, "SELECT group_concat(name, ', ') FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", others);
    if (rc != SQLITE_OK) return "";
    if (!others.empty()) add(fmt::format("it holds other tables ({}) and neither prefs nor saves", others));
  }
  rc = SQLITE_OK;
  return problems;
}

int ProgressSchema::CreateMissing(sqlite3* db, std::string& step) {
  for (const Expected& table : kTables) {
    std::string kind;
    int rc = One(db, fmt::format("SELECT type FROM sqlite_schema WHERE name = '{}'", table.name), kind);
    // Each CREATE is its own statement: if saves fails after prefs was made, a later call finds
    // prefs and goes on to saves.
    if (rc == SQLITE_OK && kind.empty()) rc = RunToEnd(db, table.create);
    if (rc != SQLITE_OK) {
      step = fmt::format("creating {}", table.name);
      return rc;
    }
  }
  return SQLITE_OK;
}

}  // namespace engine
