#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class DebugLog;

enum class StoreStatus {
  Ready,                // open, proven and writable
  RecoveredFromDamage,  // the damaged file was moved aside; a fresh, writable database replaced it
  Unavailable,          // cannot open or write: nothing is saved, the file is left as it is
};

// What a read found: a value, no such key, or no answer (never to be taken for "absent").
enum class ReadStatus { Found, Absent, Failed };

// One SQLite value: NULL, INTEGER, REAL or TEXT (a BLOB reads as TEXT).
using SqlValue = std::variant<std::monostate, std::int64_t, double, std::string>;

// The player's progress: one SQLite file, progress.sqlite, in the data directory, shared by the
// preference and save-file stores. Any SQLite client may read it; its tables are a contract:
//   prefs(key TEXT PRIMARY KEY, value ANY) STRICT   ints as INTEGER, floats as REAL
//   saves(key TEXT PRIMARY KEY, document TEXT)      JSON text
// WAL journal, synchronous=FULL and one auto-committed statement per write, so a kill or a power
// cut loses at most the write under way. Writes that only make sense together (a purchase: the
// skill, its price, the next level) go in a Batch: one transaction, all of them or none.
//
// At open the file is proven with a query and PRAGMA quick_check. A damaged file (not a database,
// corrupt) is reported in one line, moved aside with its -wal and -shm as "<file>.damaged-<n>",
// "<file>.damaged-<n>-wal", ... (n never reuses an earlier set) and replaced by a fresh database.
// A file that cannot be opened or written (permissions, read-only, disk full, locked past the busy
// timeout) is reported and never modified, moved or reset: the status is Unavailable, writes return
// false, and reads answer from the file when SQLite still can, Failed otherwise. A store that a
// read-only or full directory cannot give its -shm is read as an immutable file, so the saved
// progress is still played.
//
// A read that fails on a working connection also switches writes off for the session: the game may
// have used a default in place of the value it could not read, and must not save that over it. So
// does damage found by a write. Other failed writes (full, locked, I/O) just return false.
// Single-threaded, like the rest of the frame.
class ProgressDatabase {
 public:
  static constexpr const char* kFileName = "progress.sqlite";
  static constexpr const char* kInMemory = ":memory:";

  // dataDir is created if missing; ":memory:" gives a private in-memory database.
  ProgressDatabase(const std::string& dataDir, DebugLog& log, int busyTimeoutMs = 2000);
  ~ProgressDatabase();
  ProgressDatabase(const ProgressDatabase&) = delete;
  ProgressDatabase& operator=(const ProgressDatabase&) = delete;

  StoreStatus Status() const { return status_; }
  bool CanWrite() const { return db_ != nullptr && status_ != StoreStatus::Unavailable; }
  // "<dataDir>/progress.sqlite", or ":memory:".
  const std::string& FilePath() const { return path_; }
  // The main file of the set moved aside at open; empty when nothing was moved.
  const std::string& MovedAsidePath() const { return movedAside_; }
  DebugLog& Log() const { return log_; }

  // For the stores: one statement with its parameters bound, never spliced into the SQL.
  // QueryValue reads column 0 of the first row (Absent: no row). `what` names the operation in
  // the log ("read pref 'volume'"). A failed read, or a write refused because the store is
  // unavailable, is logged once per `what`; a write that SQLite rejects is logged each time.
  ReadStatus QueryValue(const char* sql, const std::vector<SqlValue>& params, SqlValue& out,
                        const std::string& what);
  bool Execute(const char* sql, const std::vector<SqlValue>& params, const std::string& what);
  // Rows the last successful Execute changed.
  int Changes() const;

  // Moves the row under `key` of `table` ("prefs" or "saves") to the free key "<key>.kept-<n>", one
  // transaction, so that what it holds survives a write over `key`. Reports the move (with `why`);
  // false when the row stays where it is.
  bool SetAside(const char* table, const std::string& key, const std::string& why, std::string& keptAs);
  // Reports a problem with one stored value once per session.
  void ReportOnce(const std::string& id, const std::string& text);

  // The writes made while it lives are one transaction, committed by Commit. A write that fails
  // inside rolls back the whole batch and the batch's later writes are refused; a batch left
  // without Commit (an exception) is rolled back. A batch opened inside another joins it.
  class Batch {
   public:
    explicit Batch(ProgressDatabase& database);
    ~Batch();
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;
    // True when every write of the batch is committed (or the outer batch may still commit them).
    bool Commit();

   private:
    ProgressDatabase& db_;
    bool ended_ = false;
  };
  // Counts the batches rolled back: a store that serves reads from memory forgets what it holds
  // when this changes, since writes it saw succeed were undone.
  std::uint64_t Rollbacks() const { return rollbacks_; }

 private:
  enum class Verdict { Ok, Damaged, Mismatch, Unavailable };
  struct Check {
    Verdict verdict = Verdict::Ok;
    std::string reason;
    int code = 0;  // SQLite's, when a step failed
  };

  void Open();
  // For a damaged file or one of another schema: moves the set aside and opens a fresh database.
  void MoveAsideAndStartFresh(const Check& check);
  bool Connect(std::string& reason, bool immutable = false);
  // Opens an unwritable store read-only, as a file no one changes; false when that cannot read it.
  bool ReadImmutable(const Check& failure);
  Check FailedAt(int rc, const char* step) const;
  Check Prove();
  // Prove, then the schema.
  Check Examine();
  Check ExamineWithoutJournal(const Check& withJournal);
  Check Configure();
  bool FreeSetName(const char* label, std::string& base, std::string& error) const;
  // Renames the -wal, -shm and -journal (and the main file when withMain) to base + suffix.
  bool MoveSet(const std::string& base, bool withMain, std::string& error);
  void Close();
  sqlite3_stmt* Prepare(const char* sql, const std::vector<SqlValue>& params, int& rc);
  void ReadFailed(const std::string& what, const std::string& reason);
  bool ExecuteOne(const char* sql, const std::vector<SqlValue>& params, const std::string& what);
  void BeginBatch();
  bool EndBatch(bool commit);
  void FailBatch(const std::string& why);
  std::string ErrorText(int rc) const;

  DebugLog& log_;
  int busyTimeoutMs_;
  bool inMemory_ = false;
  std::string path_;
  std::string movedAside_;
  std::string setAside_;        // where the journals went while the main file was tried alone
  std::string journalAside_;    // the journals set aside from a main file that passed alone
  std::string journalFailure_;
  StoreStatus status_ = StoreStatus::Unavailable;
  sqlite3* db_ = nullptr;
  // Looked up by the statement's text as given, without building a string for each write.
  struct SqlHash {
    using is_transparent = void;
    size_t operator()(std::string_view sql) const { return std::hash<std::string_view>()(sql); }
  };
  std::unordered_map<std::string, sqlite3_stmt*, SqlHash, std::equal_to<>> statements_;
  std::unordered_set<std::string> reported_;
  int batchDepth_ = 0;
  bool batchFailed_ = false;
  std::uint64_t rollbacks_ = 0;
};

}  // namespace engine
