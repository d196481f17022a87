#pragma once

// Helpers for the services' tests: a temporary directory, file bytes, and a peer connection that
// reads the progress file the way any other SQLite client would.

#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TestSupport.h"

namespace services_test {

using test_support::TempDir;

inline std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string Garbage(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random());
  return bytes;
}

// A second SQLite client on the same file.
class Peer {
 public:
  explicit Peer(const std::string& path, int flags = SQLITE_OPEN_READWRITE) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK)
      ADD_FAILURE() << "peer cannot open " << path;
  }
  ~Peer() { sqlite3_close_v2(db_); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  // Runs sql with text parameters; returns the rows, each column as text ("NULL" for NULL).
  std::vector<std::vector<std::string>> Query(const std::string& sql,
                                              const std::vector<std::string>& params = {},
                                              int* rcOut = nullptr) {
    std::vector<std::vector<std::string>> rows;
    sqlite3_stmt* statement = nullptr;
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &statement, nullptr);
    for (size_t i = 0; rc == SQLITE_OK && i < params.size(); ++i)
      rc = sqlite3_bind_text(statement, static_cast<int>(i) + 1, params[i].c_str(),
                             static_cast<int>(params[i].size()), SQLITE_TRANSIENT);
    while (rc == SQLITE_OK || rc == SQLITE_ROW) {
      rc = sqlite3_step(statement);
      if (rc != SQLITE_ROW) break;
      std::vector<std::string> row;
      for (int c = 0; c < sqlite3_column_count(statement); ++c) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
        row.emplace_back(text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(statement, c)))
                              : "NULL");
      }
      rows.push_back(std::move(row));
    }
    sqlite3_finalize(statement);
    if (rcOut)
      *rcOut = rc == SQLITE_DONE ? SQLITE_OK : rc;
    else
      EXPECT_EQ(rc, SQLITE_DONE) << sql << ": " << sqlite3_errmsg(db_);
    return rows;
  }
  std::string One(const std::string& sql, const std::vector<std::string>& params = {}) {
    auto rows = Query(sql, params);
    return rows.empty() || rows[0].empty() ? "<no row>" : rows[0][0];
  }
  sqlite3* handle() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Drops the rights of root for the scope, so that file permissions apply to this process.
class WithoutRootRights {
 public:
  WithoutRootRights() {
    if (geteuid() != 0) return;
    active_ = setegid(65534) == 0 && seteuid(65534) == 0;
  }
  ~WithoutRootRights() {
    if (active_) {
      EXPECT_EQ(seteuid(0), 0);
      EXPECT_EQ(setegid(0), 0);
    }
  }
  WithoutRootRights(const WithoutRootRights&) = delete;
  WithoutRootRights& operator=(const WithoutRootRights&) = delete;

 private:
  bool active_ = false;
};

}  // namespace services_test
