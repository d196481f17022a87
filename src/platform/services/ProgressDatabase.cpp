/*
 * Opens the progress database, decides whether its file can be used, and runs the reads and writes
 * of the stores above it. Open connects, examines the file and configures it only once it has
 * passed; a damaged or foreign file is moved aside for a fresh one, and one that cannot be written
 * is at best read. QueryValue and Execute share prepared statements cached by their SQL. A failed
 * read or a damaged file turns status_ to Unavailable for the session. Batches nest by depth
 * around one transaction, and a failed write undoes the whole batch.
 */
#include "platform/services/ProgressDatabase.h"

#include <sqlite3.h>

#include <cstring>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "platform/services/DebugLog.h"
#include "platform/services/ProgressSchema.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Extended result codes keep the primary code in the low byte: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff is 11, SQLITE_CORRUPT.
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

// A file name is taken unless it surely does not exist: moving a damaged set must never overwrite.
bool NameTaken(const std::string& path) {
  // The link itself is looked at, not its target, so a dangling symlink counts as taken. So does a
  // path that cannot be examined, for example for lack of permission.
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec) return ec != std::errc::no_such_file_or_directory;
  return status.type() != fs::file_type::not_found;
}

// What SQLite keeps beside a main file: -wal and -shm in WAL mode, -journal in rollback mode. Each
// belongs to the main file of the same name, so they have to move under one base name.
constexpr const char* kSidecars[] = {"-wal", "-shm", "-journal"};

}  // namespace

// An empty dataDir leaves path_ empty, which Open reports as its own error.
ProgressDatabase::ProgressDatabase(const std::string& dataDir, DebugLog& log, int busyTimeoutMs)
    : log_(log), busyTimeoutMs_(busyTimeoutMs) {
  inMemory_ = dataDir == kInMemory;
  if (inMemory_) {
    path_ = kInMemory;
  } else if (!dataDir.empty()) {
    path_ = (fs::path(dataDir) / kFileName).string();
  }
  Open();
}

ProgressDatabase::~ProgressDatabase() {
  Close();
}

void ProgressDatabase::Open() {
  // Each early return below leaves the store Unavailable; only a file that passes both the
  // examination and Configure changes that.
  status_ = StoreStatus::Unavailable;
  if (path_.empty()) {
    log_.LogError("progress store: no data directory was given; progress will not be saved");
    return;
  }
  if (!inMemory_) {
    const fs::path dir = fs::path(path_).parent_path();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir, ec)) {
      log_.LogError(
          fmt::format("progress store: cannot use data directory {}: {}; progress will not be saved",
                      dir.string(), ec ? ec.message() : "not a directory"));
      return;
    }
  }
  std::string reason;
  if (!Connect(reason)) {
    log_.LogError(fmt::format("progress store: cannot open {}: {}; progress will not be saved this session",
                              path_, reason));
    return;
  }

  Check check = Examine();
  // A -wal from another database (or a damaged one) makes a sound main file fail its check: try the
  // main file alone before giving it up.
  if (check.verdict == Verdict::Damaged || check.verdict == Verdict::Mismatch) check = ExamineWithoutJournal(check);
  // Configure writes to the file (journal mode, missing tables), so it has to wait until the
  // contents have passed.
  if (check.verdict == Verdict::Ok) check = Configure();
  if (check.verdict == Verdict::Ok) {
    status_ = journalAside_.empty() ? StoreStatus::Ready : StoreStatus::RecoveredFromDamage;
    // From here on the file is ours to use, so closing may checkpoint the -wal into it again,
    // which Connect had switched off.
    sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
    if (!journalAside_.empty())
      log_.LogError(fmt::format(
          "progress store: {} failed its check with its -wal ({}); set the -wal and -shm aside as {}-wal and "
          "{}-shm and kept the main file, which passes alone (what only that -wal held is not applied)",
          path_, journalFailure_, journalAside_, journalAside_));
    return;
  }
  // On success the connection is left open for reading while status_ stays Unavailable.
  if (check.verdict == Verdict::Unavailable && ReadImmutable(check)) return;
  if (check.verdict == Verdict::Unavailable) {
    // The connection stays: reads answer from the file while SQLite can read it.
    log_.LogError(fmt::format(
        "progress store: cannot use {}: {}; the file is left untouched{} and progress will not be saved this session",
        path_, check.reason,
        setAside_.empty() ? "" : fmt::format(" (its -wal and -shm, which failed the check, are at {}-wal and {}-shm)",
                                             setAside_, setAside_)));
    return;
  }
  MoveAsideAndStartFresh(check);
}

void ProgressDatabase::MoveAsideAndStartFresh(const Check& check) {
  // Damaged, or not our schema. Moving aside needs the right to write; a file we may not write is
  // never touched.
  std::string reason;
  const bool mismatch = check.verdict == Verdict::Mismatch;
  const std::string what = mismatch ? fmt::format("does not hold the progress tables ({})", check.reason)
                                    : fmt::format("is damaged ({})", check.reason);
  // Neither an in-memory database nor a file opened read-only can be replaced by a fresh one.
  if (inMemory_ || sqlite3_db_readonly(db_, "main") == 1) {
    Close();
    log_.LogError(fmt::format(
        "progress store: {} {} but cannot be written, so it is left as it is; progress will not be saved this session",
        path_, what));
    return;
  }
  // The connection must let go of the files before they are renamed.
  Close();
  std::string error;
  // If ExamineWithoutJournal already moved the -wal and -shm, the main file follows under the same
  // base name, so the damaged set stays together.
  std::string base = setAside_;
  if ((base.empty() && !FreeSetName(mismatch ? "wrong-schema" : "damaged", base, error)) || !MoveSet(base, true, error)) {
    log_.LogError(fmt::format(
        "progress store: {} {} and could not be moved aside ({}); progress will not be saved this session", path_,
        what, error));
    return;
  }
  movedAside_ = base;
  Check fresh;
  if (Connect(reason)) {
    // A file just created needs only Prove; Configure then creates its tables.
    fresh = Prove();
    if (fresh.verdict == Verdict::Ok) fresh = Configure();
  } else {
    fresh = {Verdict::Unavailable, reason};
  }
  if (fresh.verdict != Verdict::Ok) {
    log_.LogError(
        fmt::format("progress store: {} {}; moved it aside to {}, but the fresh database failed ({}); progress "
                    "will not be saved this session",
                    path_, what, movedAside_, fresh.reason));
    return;
  }
  status_ = StoreStatus::RecoveredFromDamage;
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr);
  log_.LogError(fmt::format(
      "progress store: {} {}; moved it aside with its -wal and -shm to {} and started with fresh progress", path_,
      what, movedAside_));
}

// Prove comes first, so the tables are compared only in a file that reads correctly. A schema that
// could not be read (rc) is kept apart from one that was read and differs (Mismatch), because only
// the latter lets the file be moved aside.
ProgressDatabase::Check ProgressDatabase::Examine() {
  Check check = Prove();
  if (check.verdict != Verdict::Ok) return check;
  int rc = SQLITE_OK;
  const std::string mismatch = ProgressSchema::Mismatch(db_, rc);
  if (rc != SQLITE_OK) return FailedAt(rc, "reading the schema");
  if (!mismatch.empty()) return {Verdict::Mismatch, mismatch};
  return {};
}

// Moves the journals away, reconnects and examines the main file alone. If it passes,
// journalAside_ records where they went and Open reports a recovery; if not, setAside_ keeps the
// base name for MoveAsideAndStartFresh. The verdict given with the -wal is returned unchanged when
// there is nothing to try or the move fails.
ProgressDatabase::Check ProgressDatabase::ExamineWithoutJournal(const Check& withJournal) {
  // Only a -wal with frames (past its 32-byte header) can have changed what was read.
  std::error_code ec;
  const auto walSize = fs::file_size(path_ + "-wal", ec);
  if (inMemory_ || ec || walSize <= 32 || sqlite3_db_readonly(db_, "main") == 1) return withJournal;
  Close();
  std::string base, error, reason;
  if (!FreeSetName("damaged", base, error) || !MoveSet(base, false, error)) {
    // The connection was closed for the move, and the caller needs one whichever way this ends.
    if (!Connect(reason)) return {Verdict::Unavailable, reason};
    return withJournal;  // moved nothing, or only part: the whole set goes aside below
  }
  setAside_ = base;
  if (!Connect(reason)) return {Verdict::Unavailable, reason};
  Check alone = Examine();
  // If the main file alone cannot be read for a reason other than damage, the result is
  // Unavailable, so it is not moved. Otherwise the first verdict stands: Damaged with the -wal and
  // Mismatch without it stays Damaged, with both reasons in the text.
  if (alone.verdict != Verdict::Ok)
    return {alone.verdict == Verdict::Unavailable ? Verdict::Unavailable : withJournal.verdict,
            fmt::format("{}; without its -wal: {}", withJournal.reason, alone.reason)};
  journalAside_ = base;
  journalFailure_ = withJournal.reason;
  // An empty setAside_ means no half-moved set is waiting for its main file.
  setAside_.clear();
  return alone;
}

bool ProgressDatabase::ReadImmutable(const Check& failure) {
  // A WAL store is read through its -shm, which a read-only or full directory cannot give it. With
  // no frames in a -wal (and no rollback journal) the main file holds every commit, so it can be
  // read as a file no one changes: the data directory's lock keeps other games out. A lock held by
  // another writer is no such case: it may be half way through changing the file.
  const int primary = failure.code & 0xff;
  // A lock (SQLITE_BUSY) is deliberately not in this list; neither is damage.
  const bool cannotWrite = primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR ||
                           primary == SQLITE_FULL || primary == SQLITE_PERM;
  std::error_code ec;
  const auto walSize = fs::file_size(path_ + "-wal", ec);
  const bool journalHoldsCommits = (!ec && walSize > 32) || NameTaken(path_ + "-journal");
  // The main file must exist, since a read-only open does not create one. A non-empty setAside_
  // means the -wal was moved away, so the main file can no longer be taken to hold every commit.
  if (inMemory_ || db_ == nullptr || !cannotWrite || journalHoldsCommits || !setAside_.empty() || !NameTaken(path_))
    return false;
  Close();
  std::string unused;
  Check readable = Connect(unused, /*immutable=*/true) ? Examine() : Check{Verdict::Unavailable, unused};
  if (readable.verdict != Verdict::Ok) {
    Close();
    Connect(unused);  // back to the connection that answers what it can
    return false;
  }
  log_.LogError(fmt::format(
      "progress store: {} can only be read ({}); the saved progress is played, and nothing will be saved this "
      "session",
      path_, failure.reason));
  return true;
}

// Leaves db_ open on success and null on failure, with the reason filled in. The normal open
// creates a missing file; the immutable one opens read-only, and SQLite then takes no locks and
// does not look for changes made by others.
bool ProgressDatabase::Connect(std::string& reason, bool immutable) {
  int rc = SQLITE_OK;
  if (immutable) {
    std::string uri = "file:";
    for (const char c : path_) {
      // These characters have a meaning of their own in a URI: "a#1.db" becomes "a%231.db", or the
      // name would end at the '#'.
      if (c == '%' || c == '?' || c == '#') uri += fmt::format("%{:02X}", static_cast<unsigned char>(c));
      else uri += c;
    }
    rc = sqlite3_open_v2((uri + "?immutable=1").c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  } else {
    rc = sqlite3_open_v2(path_.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  }
  if (rc != SQLITE_OK) {
    // The message belongs to the connection, so it is fetched before Close.
    reason = ErrorText(rc);
    Close();
    return false;
  }
  // Extended codes tell the causes of a failure apart in more detail, which is why comparisons
  // elsewhere mask with 0xff first.
  sqlite3_extended_result_codes(db_, 1);
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
  // Until the file is proven and writable, closing must not checkpoint or delete its -wal: a damaged
  // set is moved aside as it was, and a file we may not use is left exactly as it was.
  sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  return true;
}

// Sorts a failure into Damaged, which may get the file moved aside, or Unavailable, which does
// not: SQLITE_NOTADB gives the first, SQLITE_BUSY the second. Call it before another SQLite call
// on the connection, since ErrorText reads the latest error. The code is kept for ReadImmutable.
ProgressDatabase::Check ProgressDatabase::FailedAt(int rc, const char* step) const {
  return Check{IsDamage(rc) ? Verdict::Damaged : Verdict::Unavailable, fmt::format("{}: {}", step, ErrorText(rc)), rc};
}

ProgressDatabase::Check ProgressDatabase::Prove() {
  // Opening proves nothing: garbage opens fine and fails at the first read.
  int rc = ProgressSchema::RunToEnd(db_, "SELECT count(*) FROM sqlite_schema");
  if (rc != SQLITE_OK) return FailedAt(rc, "reading the schema");
  std::vector<std::string> rows;
  rc = ProgressSchema::RunToEnd(db_, "PRAGMA quick_check", &rows);
  if (rc != SQLITE_OK) return FailedAt(rc, "quick_check");
  // A sound file gives exactly one row, "ok". Otherwise each row is a problem: three rows are
  // reported as the first "and 2 more problems".
  if (rows.size() != 1 || rows[0] != "ok") {
    // A row may itself hold several lines; the report is one.
    std::string first = rows.empty() ? "no result" : DebugLog::OneLine(rows[0]);
    if (rows.size() > 1) first += fmt::format(" and {} more problems", rows.size() - 1);
    return {Verdict::Damaged, "quick_check: " + first};
  }
  return {};
}

// Requires a file that has passed Examine, or a new one that has passed Prove. An in-memory
// database has no journal file to set up and gets only its tables.
ProgressDatabase::Check ProgressDatabase::Configure() {
  if (sqlite3_db_readonly(db_, "main") == 1) return {Verdict::Unavailable, "the file can only be read"};
  if (!inMemory_) {
    std::vector<std::string> mode;
    // SQLite answers with the mode now in force and may keep the old one without an error, so the
    // row is checked as well as the code. Staying in another mode is only a warning.
    int rc = ProgressSchema::RunToEnd(db_, "PRAGMA journal_mode=WAL", &mode);
    if (rc != SQLITE_OK) return FailedAt(rc, "switching to WAL");
    if (mode.empty() || mode[0] != "wal")
      log_.LogWarning(fmt::format("progress store: {} stays in journal mode '{}' instead of WAL", path_,
                                  mode.empty() ? "?" : mode[0]));
    // In WAL mode, FULL syncs the -wal at each commit, so a committed save survives a power loss;
    // NORMAL could lose the latest ones.
    rc = ProgressSchema::RunToEnd(db_, "PRAGMA synchronous=FULL");
    if (rc != SQLITE_OK) return FailedAt(rc, "setting synchronous=FULL");
  }
  // Create only what is missing, so opening an existing file needs no write lock.
  std::string step;
  if (const int rc = ProgressSchema::CreateMissing(db_, step); rc != SQLITE_OK) return FailedAt(rc, step.c_str());
  return {};
}

// The base and its three sidecar names must all be free. If only "<path>.damaged-1-wal" exists,
// the answer is "<path>.damaged-2", so sets from different times never mix.
bool ProgressDatabase::FreeSetName(const char* label, std::string& base, std::string& error) const {
  for (int n = 1; n <= 100000; ++n) {
    base = fmt::format("{}.{}-{}", path_, label, n);
    bool free = !NameTaken(base);
    for (const char* suffix : kSidecars) free = free && !NameTaken(base + suffix);
    if (free) return true;
  }
  error = "no free name to move it to";
  return false;
}

// Stops at the first rename that fails and leaves what was already moved under the base name.
// Sidecars that do not exist are skipped. The connection must be closed first.
bool ProgressDatabase::MoveSet(const std::string& base, bool withMain, std::string& error) {
  // The journals go first: a stale -wal left beside a fresh database would be replayed into it.
  std::error_code ec;
  for (const char* suffix : kSidecars) {
    const std::string from = path_ + suffix;
    if (!NameTaken(from)) continue;
    fs::rename(from, base + suffix, ec);
    if (ec) {
      error = fmt::format("renaming {}: {}", from, ec.message());
      return false;
    }
  }
  if (!withMain) return true;
  fs::rename(path_, base, ec);
  if (ec) {
    error = fmt::format("renaming {}: {}", path_, ec.message());
    return false;
  }
  return true;
}

// Statements are finalized first: sqlite3_close_v2 would otherwise keep the connection and its
// files open until the last one is gone, in the way of a rename. Calling it again does nothing,
// since the cache is then empty and db_ null.
void ProgressDatabase::Close() {
  for (auto& [sql, statement] : statements_) sqlite3_finalize(statement);
  statements_.clear();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
}

// Describes the latest failure on the connection, so callers take it before a reset or a rollback
// can replace it. Without a connection only the general text for the code is left.
std::string ProgressDatabase::ErrorText(int rc) const {
  std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
  const int primary = rc & 0xff;
  if (db_ != nullptr && (primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR)) {
    const int err = sqlite3_system_errno(db_);
    if (err != 0) text += fmt::format(" ({})", std::strerror(err));
  }
  return text;
}

// Returns a statement ready to step, or null with the failure in rc. The statement stays in
// statements_ and must be reset by the caller after stepping, because SQLite refuses to bind to
// one that is still running.
sqlite3_stmt* ProgressDatabase::Prepare(const char* sql, const std::vector<SqlValue>& params, int& rc) {
  sqlite3_stmt* statement = nullptr;
  auto found = statements_.find(std::string_view(sql));
  if (found != statements_.end()) {
    statement = found->second;
  } else {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &statement, nullptr);
    if (rc != SQLITE_OK) return nullptr;
    statements_.emplace(sql, statement);
  }
  // A cached statement keeps its old bindings through a reset; a parameter not passed this time
  // must be NULL, not the last call's value.
  sqlite3_clear_bindings(statement);
  rc = SQLITE_OK;
  // SQLite counts parameters from 1, so params[0] is ?1. Text is bound as SQLITE_TRANSIENT, which
  // makes SQLite copy it, so params need not outlive the call.
  for (size_t i = 0; i < params.size() && rc == SQLITE_OK; ++i) {
    const int index = static_cast<int>(i) + 1;
    const SqlValue& value = params[i];
    if (const auto* integer = std::get_if<std::int64_t>(&value))
      rc = sqlite3_bind_int64(statement, index, *integer);
    else if (const auto* real = std::get_if<double>(&value))
      rc = sqlite3_bind_double(statement, index, *real);
    else if (const auto* text = std::get_if<std::string>(&value))
      rc = sqlite3_bind_text64(statement, index, text->data(), text->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
    else
      rc = sqlite3_bind_null(statement, index);
  }
  return rc == SQLITE_OK ? statement : nullptr;
}

// Reads the first column of the first row. A stored NULL is Found with an empty value, while no
// row at all is Absent. A failure goes through ReadFailed, which also ends saving for the session.
ReadStatus ProgressDatabase::QueryValue(const char* sql, const std::vector<SqlValue>& params, SqlValue& out,
                                        const std::string& what) {
  out = std::monostate{};
  if (db_ == nullptr) {
    ReadFailed(what, "the store is unavailable");
    return ReadStatus::Failed;
  }
  int rc = SQLITE_OK;
  sqlite3_stmt* statement = Prepare(sql, params, rc);
  if (statement != nullptr) rc = sqlite3_step(statement);
  ReadStatus result = ReadStatus::Failed;
  if (rc == SQLITE_ROW) {
    switch (sqlite3_column_type(statement, 0)) {
      case SQLITE_INTEGER:
        out = static_cast<std::int64_t>(sqlite3_column_int64(statement, 0));
        break;
      case SQLITE_FLOAT:
        out = sqlite3_column_double(statement, 0);
        break;
      case SQLITE_NULL:
        break;
      default: {
        // Text and blobs both come back as bytes in a string. They are copied here because the
        // pointer is valid only until the statement is reset.
        const void* bytes = sqlite3_column_blob(statement, 0);
        const int size = sqlite3_column_bytes(statement, 0);
        out = bytes ? std::string(static_cast<const char*>(bytes), static_cast<size_t>(size)) : std::string();
      }
    }
    result = ReadStatus::Found;
  } else if (rc == SQLITE_DONE) {
    result = ReadStatus::Absent;
  }
  if (result == ReadStatus::Failed) {
    const std::string reason = ErrorText(rc);
    if (statement != nullptr) sqlite3_reset(statement);
    ReadFailed(what, reason);
    return result;
  }
  // A statement left mid-step would hold its read snapshot and block checkpoints.
  sqlite3_reset(statement);
  return result;
}

void ProgressDatabase::ReadFailed(const std::string& what, const std::string& reason) {
  if (reported_.insert("read " + what).second)
    log_.LogError(fmt::format("progress store: could not {} from {}: {}", what, path_, reason));
  // Checked apart from the message above, so a read that was already reported still turns saving
  // off.
  if (CanWrite()) {
    status_ = StoreStatus::Unavailable;
    log_.LogError(
        fmt::format("progress store: saving to {} is off for the rest of this session, so that a value "
                    "that could not be read is not overwritten",
                    path_));
  }
}

bool ProgressDatabase::Execute(const char* sql, const std::vector<SqlValue>& params,
                               const std::string& what) {
  // The rollback has already closed the transaction, so a later write let through here would
  // commit on its own and save half a batch.
  if (batchDepth_ > 0 && batchFailed_) {
    log_.LogError(fmt::format("progress store: did not {}: an earlier write of the same batch failed", what));
    return false;
  }
  const bool done = ExecuteOne(sql, params, what);
  if (!done && batchDepth_ > 0) FailBatch(what);
  return done;
}

bool ProgressDatabase::ExecuteOne(const char* sql, const std::vector<SqlValue>& params,
                                  const std::string& what) {
  if (!CanWrite()) {
    // Once per operation: a game that keeps saving into an unavailable store must not flood the log.
    if (reported_.insert("refused " + what).second)
      log_.LogError(fmt::format("progress store: did not {}: {} is unavailable", what, path_));
    return false;
  }
  int rc = SQLITE_OK;
  sqlite3_stmt* statement = Prepare(sql, params, rc);
  if (statement != nullptr) rc = sqlite3_step(statement);
  // Only a statement that ends without giving a row counts as done, so this is for writes and not
  // for queries.
  if (rc == SQLITE_DONE) {
    sqlite3_reset(statement);
    return true;
  }
  const std::string reason = ErrorText(rc);
  if (statement != nullptr) sqlite3_reset(statement);
  // An auto-committed statement rolls itself back; make sure no transaction is left open regardless.
  if (sqlite3_get_autocommit(db_) == 0) ProgressSchema::RunToEnd(db_, "ROLLBACK");
  // Writing on into a damaged file could only spread the damage; other failures (full, locked,
  // read-only, I/O) leave the file as it was, and a later write may succeed.
  if (IsDamage(rc)) {
    status_ = StoreStatus::Unavailable;
    log_.LogError(
        fmt::format("progress store: could not {} in {}: {}; saving is off for the rest of this session",
                    what, path_, reason));
  } else {
    log_.LogError(fmt::format("progress store: could not {} in {}: {}", what, path_, reason));
  }
  return false;
}

// Only the outermost call begins a transaction; inner ones just raise the depth. BEGIN IMMEDIATE
// takes the write lock at once, so another writer shows up here and not halfway through the batch.
void ProgressDatabase::BeginBatch() {
  if (batchDepth_++ > 0) return;
  batchFailed_ = false;
  if (!CanWrite()) return;  // its writes are refused one by one, as outside a batch
  const int rc = ProgressSchema::RunToEnd(db_, "BEGIN IMMEDIATE");
  if (rc == SQLITE_OK) return;
  batchFailed_ = true;
  log_.LogError(fmt::format("progress store: could not begin a batch of writes in {}: {}; none of them is saved",
                            path_, ErrorText(rc)));
}

// Rolls back at the first failure and leaves the depth alone, so each level still ends as usual.
// The raised rollbacks_ tells PreferenceStore to forget what it learnt inside the batch.
void ProgressDatabase::FailBatch(const std::string& why) {
  if (batchFailed_) return;
  batchFailed_ = true;
  // SQLite may have rolled back by itself, as it can on a full disk; a ROLLBACK without a
  // transaction would only fail.
  if (db_ != nullptr && sqlite3_get_autocommit(db_) == 0) ProgressSchema::RunToEnd(db_, "ROLLBACK");
  ++rollbacks_;
  // A store that refuses every write has said so already.
  if (CanWrite())
    log_.LogError(fmt::format("progress store: could not {}, so the writes made with it in one batch are not saved "
                              "either",
                              why));
}

// With two levels open, the inner commit lowers the depth to 1 and returns true, but that is
// provisional: the COMMIT runs when the outer one ends. An inner end without commit fails the
// whole batch. An end without a begin returns false.
bool ProgressDatabase::EndBatch(bool commit) {
  if (batchDepth_ == 0) return false;
  if (!commit) FailBatch("finish a batch of writes");
  if (--batchDepth_ > 0) return !batchFailed_;
  if (batchFailed_) return false;
  if (db_ == nullptr || sqlite3_get_autocommit(db_) != 0) return true;  // nothing was written
  const int rc = ProgressSchema::RunToEnd(db_, "COMMIT");
  if (rc == SQLITE_OK) return true;
  const std::string reason = ErrorText(rc);
  // A COMMIT that fails, for example on a lock, can leave the transaction open, and later writes
  // would then join it.
  if (sqlite3_get_autocommit(db_) == 0) ProgressSchema::RunToEnd(db_, "ROLLBACK");
  ++rollbacks_;
  log_.LogError(fmt::format("progress store: could not commit a batch of writes in {}: {}; none of them is saved",
                            path_, reason));
  return false;
}

ProgressDatabase::Batch::Batch(ProgressDatabase& database) : db_(database) {
  db_.BeginBatch();
}

// Leaving the scope without Commit, by an early return or an exception, undoes the batch.
ProgressDatabase::Batch::~Batch() {
  if (!ended_) db_.EndBatch(false);
}

bool ProgressDatabase::Batch::Commit() {
  if (ended_) return false;
  ended_ = true;
  return db_.EndBatch(true);
}

// The rows touched by the latest INSERT, UPDATE or DELETE. It has to be asked right after the
// write it is about, since the next write replaces it.
int ProgressDatabase::Changes() const {
  return db_ != nullptr ? sqlite3_changes(db_) : 0;
}

// The prefix keeps these ids apart from the "read " and "refused " entries in the same set.
void ProgressDatabase::ReportOnce(const std::string& id, const std::string& text) {
  if (reported_.insert("value " + id).second) log_.LogError(text);
}

// Renames the row, so the value keeps its type and bytes. With "hp.kept-1" taken, "hp" becomes
// "hp.kept-2". The table name is put into the SQL as text, since SQLite cannot bind names, so it
// must be a fixed name from the code. keptAs is meaningful only when the result is true.
bool ProgressDatabase::SetAside(const char* table, const std::string& key, const std::string& why,
                                std::string& keptAs) {
  const std::string exists = fmt::format("SELECT 1 FROM {} WHERE key = ?1", table);
  const std::string move = fmt::format("UPDATE {} SET key = ?2 WHERE key = ?1", table);
  for (int n = 1; n <= 100000; ++n) {
    keptAs = fmt::format("{}.kept-{}", key, n);
    SqlValue unused;
    const ReadStatus taken = QueryValue(exists.c_str(), {keptAs}, unused, fmt::format("look up '{}'", keptAs));
    if (taken == ReadStatus::Failed) return false;
    if (taken == ReadStatus::Found) continue;
    // Goes through Execute, so inside a batch the rename is undone together with the write it
    // makes room for.
    if (!Execute(move.c_str(), {key, keptAs}, fmt::format("set '{}' aside", key))) return false;
    log_.LogError(fmt::format("progress store: {} '{}' in {} {}; kept it as '{}' before saving over it", table, key,
                              path_, why, keptAs));
    return true;
  }
  log_.LogError(fmt::format("progress store: no free key to set '{}' aside; it is not saved over", key));
  return false;
}

}  // namespace engine
