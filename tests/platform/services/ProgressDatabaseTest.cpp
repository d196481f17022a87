/*
 * Checks how a progress store kept in a SQLite file behaves on fresh, damaged, locked, read-only
 * and interrupted files. A case usually opens a database on a temporary directory, reads and
 * writes it through the preference and save stores, then looks at the result through a second
 * SQLite connection, the raw file bytes or a reopened database. The stores borrow the database and
 * the database borrows the log, so they are declared in the order log, database, stores and are
 * destroyed in reverse. Inner scopes mark where a session ends: what is checked after them comes
 * from the file, not from memory. Three outcomes are kept apart throughout: ready, recovered by
 * moving the damaged files aside, and unavailable with the file left as it was.
 */
#include "platform/services/ProgressDatabase.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/services/DebugLog.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/ServicesTestSupport.h"

namespace fs = std::filesystem;
using engine::DebugLog;
using engine::PreferenceStore;
using engine::ProgressDatabase;
using engine::ReadStatus;
using engine::SaveFileStore;
using engine::StoreStatus;
using services_test::Peer;
using services_test::ReadBytes;
using services_test::TempDir;
using services_test::WithoutRootRights;
using services_test::WriteBytes;

namespace {
namespace GRENADIER_UNITY_ID {

// Counts the lines above or beside Info level: each comparison yields a bool that adds 0 or 1, so
// an informational line does not spoil a count of problems.
size_t ProblemLines(const DebugLog& log) {
  size_t n = 0;
  for (const auto& line : log.Lines()) n += line.level != engine::LogLevel::Info;
  return n;
}

// Drops spaces and newlines so that two SQL texts compare equal whatever their layout. Letter case
// and tabs still count.
std::string Normalized(std::string sql) {
  std::string out;
  for (char c : sql)
    if (c != ' ' && c != '\n') out.push_back(c);
  return out;
}

// Fills a store with enough rows to span many pages, then closes it (checkpointing the WAL).
void WriteManyPages(const std::string& dir) {
  // ASSERT_TRUE returns from this function alone, which is why it is void; a caller carries on
  // after a failure here.
  DebugLog log;
  ProgressDatabase db(dir, log);
  PreferenceStore prefs(db);
  SaveFileStore saves(db);
  // The documents alone hold 20 * 3000 = 60000 characters, well past the 8 * 4096 = 32768 bytes
  // that the page damage below requires.
  for (int i = 0; i < 300; ++i) ASSERT_TRUE(prefs.SetInt("pref-" + std::to_string(i), i));
  for (int i = 0; i < 20; ++i)
    ASSERT_TRUE(saves.Save("slot-" + std::to_string(i), {{"text", std::string(3000, 'a' + i % 26)}}));
}

TEST(ProgressDatabase, CreatesTheContractFileInAMissingDataDirectory) {
  TempDir temp;
  // Neither "nested" nor "data" exists yet, so opening has to create both levels.
  const std::string dir = temp.File("nested/data");
  DebugLog log;
  {
    // The scope closes the database before the problem lines are counted, so trouble logged while
    // closing would be seen as well.
    ProgressDatabase db(dir, log);
    EXPECT_EQ(db.Status(), StoreStatus::Ready);
    EXPECT_EQ(db.FilePath(), (fs::path(dir) / "progress.sqlite").string());
    EXPECT_TRUE(db.MovedAsidePath().empty());

    // The peer opens without the create flag, so this also proves that the file is really on disk.
    Peer peer(db.FilePath());
    EXPECT_EQ(peer.One("PRAGMA journal_mode"), "wal");
    // SQLite keeps the text of a CREATE statement in its schema table, so the declared types and
    // STRICT are compared as well as the column names.
    EXPECT_EQ(Normalized(peer.One("SELECT sql FROM sqlite_schema WHERE name = 'prefs'")),
              Normalized("CREATE TABLE prefs(key TEXT PRIMARY KEY, value ANY) STRICT"));
    EXPECT_EQ(Normalized(peer.One("SELECT sql FROM sqlite_schema WHERE name = 'saves'")),
              Normalized("CREATE TABLE saves(key TEXT PRIMARY KEY, document TEXT)"));
  }
  EXPECT_EQ(ProblemLines(log), 0u);
}

TEST(ProgressDatabase, InMemoryDatabasesArePrivateAndWritable) {
  DebugLog log;
  // Both use the same name in one process; the key written through the first must not show up in
  // the second.
  ProgressDatabase a(":memory:", log), b(":memory:", log);
  PreferenceStore prefsA(a), prefsB(b);
  EXPECT_EQ(a.Status(), StoreStatus::Ready);
  EXPECT_TRUE(prefsA.SetInt("k", 1));
  EXPECT_FALSE(prefsB.HasKey("k"));
  // The name must not be taken for a path, which would leave a file of that name in the working
  // directory.
  EXPECT_FALSE(fs::exists(":memory:"));
}

// Keys reach SQLite as bound parameters: quotes, SQL and odd bytes are just key text.
TEST(ProgressDatabase, HostileKeysRoundTripInBothStores) {
  // The key with an embedded NUL is given its length, 3 + 1 + 6 = 10, because a plain literal
  // would end at the NUL. The empty string is a key like the others.
  const std::vector<std::string> keys = {
      "it's", "\"quoted\"", "'; DROP TABLE prefs; --",      "x' OR '1'='1", "", "?1",
      "%_*",  "ключ ☃",     std::string("nul\0inside", 10), "a\nnew line"};
  TempDir temp;
  {
    DebugLog log;
    ProgressDatabase db(temp.str(), log);
    PreferenceStore prefs(db);
    SaveFileStore saves(db);
    // A bystander row: were the key "x' OR '1'='1" pasted into the SQL, it could reach this row.
    // Its value -1 matches none of the values stored below.
    ASSERT_TRUE(prefs.SetInt("x", -1));
    for (size_t i = 0; i < keys.size(); ++i) {
      // The preference holds ten times the index and the document the index itself, so a value
      // that turns up under the wrong key or in the wrong store is noticed.
      ASSERT_TRUE(prefs.SetInt(keys[i], static_cast<int>(i) * 10)) << i;
      ASSERT_TRUE(saves.Save(keys[i], {{"index", i}})) << i;
    }
  }
  // A second session with new stores has nothing in memory, so the values below must come from the
  // file.
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  PreferenceStore prefs(db);
  SaveFileStore saves(db);
  for (size_t i = 0; i < keys.size(); ++i) {
    // The ten keys hold 0 to 90, so the default 12345 cannot pass for a stored value.
    EXPECT_EQ(prefs.GetInt(keys[i], 12345), static_cast<int>(i) * 10) << i;
    auto document = saves.Load(keys[i]);
    ASSERT_TRUE(document.has_value()) << i;
    EXPECT_EQ((*document)["index"], i);
  }
  EXPECT_EQ(prefs.GetInt("x"), -1);
  // This key was not stored. Pasted into a WHERE clause its condition would be true for all rows,
  // and the key would seem to exist.
  EXPECT_FALSE(prefs.HasKey("y' OR '1'='1"));
  Peer peer(db.FilePath());
  // Ten keys plus the bystander "x" make 11 preferences; the saves have no bystander and stay at
  // 10.
  EXPECT_EQ(peer.One("SELECT count(*) FROM prefs"), std::to_string(keys.size() + 1));
  EXPECT_EQ(peer.One("SELECT count(*) FROM saves"), std::to_string(keys.size()));
}

// One way of spoiling the file. The name becomes part of the test's name, so it must keep to
// letters, digits and underscores, and a plain function pointer means the lambdas can capture
// nothing.
struct Damage {
  const char* name;
  // Damages the file of a populated store; the -wal and -shm it leaves (if any) belong to the set.
  void (*apply)(const std::string& dir, const std::string& file);
};

class ProgressDatabaseDamagedAtStart : public ::testing::TestWithParam<Damage> {};

// Spoils the file, opens it once to see the recovery, then opens it again to see that the
// replacement is an ordinary store.
TEST_P(ProgressDatabaseDamagedAtStart, IsReportedOnceMovedAsideAsASetAndReplacedByFreshProgress) {
  TempDir temp;
  const std::string file = temp.File("progress.sqlite");
  GetParam().apply(temp.str(), file);
  // The bytes must be taken before the database opens, since opening renames this file and puts a
  // new one in its place.
  const std::string mainBytes = ReadBytes(file);
  // Closing the last connection normally removes the sidecars, so a kind of damage that writes
  // none itself may leave nothing to compare.
  const bool hasWal = fs::exists(file + "-wal"), hasShm = fs::exists(file + "-shm");
  const std::string walBytes = hasWal ? ReadBytes(file + "-wal") : "";

  DebugLog log;
  {
    ProgressDatabase db(temp.str(), log);
    EXPECT_EQ(db.Status(), StoreStatus::RecoveredFromDamage);
    // An assertion rather than an expectation, because the next line's message calls back() on the
    // lines and needs at least one.
    ASSERT_EQ(ProblemLines(log), 1u);
    EXPECT_TRUE(log.Contains(file)) << log.Lines().back().text;
    EXPECT_EQ(db.MovedAsidePath(), file + ".damaged-1");

    EXPECT_TRUE(ReadBytes(file + ".damaged-1") == mainBytes);
    // Sidecars go with the main file (SQLite may have added empty ones while reading it).
    if (hasWal) {
      EXPECT_TRUE(ReadBytes(file + ".damaged-1-wal") == walBytes);
    }
    // Just its presence is checked: the -shm is an index over the WAL that SQLite may rewrite
    // while reading, so its bytes need not survive.
    if (hasShm) {
      EXPECT_TRUE(fs::exists(file + ".damaged-1-shm"));
    }

    PreferenceStore prefs(db);
    int value = 0;
    // Absent, not Failed: the populated kinds had stored pref-1, but the new file is readable and
    // simply empty.
    EXPECT_EQ(prefs.TryGetInt("pref-1", value), ReadStatus::Absent);
    EXPECT_TRUE(prefs.SetInt("fresh", 1));
  }
  // The second start must find nothing to recover, and the single row shows that no old preference
  // was carried over into the new file.
  DebugLog again;
  ProgressDatabase db(temp.str(), again);
  EXPECT_EQ(db.Status(), StoreStatus::Ready);
  EXPECT_EQ(PreferenceStore(db).GetInt("fresh"), 1);
  Peer peer(file);
  EXPECT_EQ(peer.One("SELECT count(*) FROM prefs"), "1");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, ProgressDatabaseDamagedAtStart,
    ::testing::Values(Damage{"GarbageWithSidecars",
                             [](const std::string&, const std::string& file) {
                               // The seeds differ so that the three files have different contents,
                               // and fixed seeds give the same bytes on each run.
                               WriteBytes(file, services_test::Garbage(8192, 1));
                               WriteBytes(file + "-wal", services_test::Garbage(4096, 2));
                               WriteBytes(file + "-shm", services_test::Garbage(32768, 3));
                             }},
                      Damage{"OverwrittenHeader",
                             [](const std::string& dir, const std::string& file) {
                               WriteManyPages(dir);
                               std::string bytes = ReadBytes(file);
                               // A SQLite file begins with a fixed 16-byte signature; without it
                               // SQLite refuses the file as not being a database, although the
                               // pages behind it were well formed.
                               bytes.replace(0, 16, "not a database!");
                               WriteBytes(file, bytes);
                             }},
                      Damage{"CorruptedPage",
                             [](const std::string& dir, const std::string& file) {
                               WriteManyPages(dir);
                               std::string bytes = ReadBytes(file);
                               // Makes sure that the overwritten range, bytes 8192 to 12287, lies
                               // inside the file with further pages after it.
                               ASSERT_GT(bytes.size(), 8 * 4096u);
                               // This is the third page. The header on the first page stays
                               // intact, so the damage cannot be found by looking at the header
                               // alone.
                               bytes.replace(2 * 4096, 4096, services_test::Garbage(4096, 4));
                               WriteBytes(file, bytes);
                             }},
                      Damage{"TruncatedFile",
                             [](const std::string& dir, const std::string& file) {
                               WriteManyPages(dir);
                               // The first page survives and still describes the full database,
                               // while the pages in the second half are gone.
                               fs::resize_file(file, fs::file_size(file) / 2);
                             }}),
    [](const ::testing::TestParamInfo<Damage>& param) { return std::string(param.param.name); });

// A number is free when no member of its set exists. Here 1 is taken by a main file and 2 by a
// lone -wal, so the new set gets 3.
TEST(ProgressDatabase, MovingAsideNeverOverwritesAnEarlierSet) {
  TempDir temp;
  const std::string file = temp.File("progress.sqlite");
  WriteBytes(file + ".damaged-1", "first");
  WriteBytes(file + ".damaged-2-wal", "second's wal");
  WriteBytes(file, services_test::Garbage(4096, 5));

  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  EXPECT_EQ(db.Status(), StoreStatus::RecoveredFromDamage);
  EXPECT_EQ(db.MovedAsidePath(), file + ".damaged-3");
  EXPECT_EQ(ReadBytes(file + ".damaged-1"), "first");
  EXPECT_EQ(ReadBytes(file + ".damaged-2-wal"), "second's wal");
  // Garbage gives the same bytes for the same seed, so the expected contents can be generated
  // again instead of being kept.
  EXPECT_TRUE(ReadBytes(file + ".damaged-3") == services_test::Garbage(4096, 5));
}

// A store that cannot be used must leave the file alone and say "failed", never "absent".
void ExpectUnavailableAndUntouched(ProgressDatabase& db, const DebugLog& log, const std::string& path,
                                   const std::string& bytesBefore) {
  // Runs the same checks for different causes. The byte comparison comes after the attempted
  // writes, so it covers them as well as the opening.
  EXPECT_EQ(db.Status(), StoreStatus::Unavailable);
  EXPECT_FALSE(db.CanWrite());
  EXPECT_GE(ProblemLines(log), 1u);
  EXPECT_TRUE(log.Contains(path));
  PreferenceStore prefs(db);
  SaveFileStore saves(db);
  int value = 0;
  nlohmann::json document;
  // The Try calls must tell a failed read from a missing key: a caller told "absent" could start
  // over with defaults and later save them over real progress.
  EXPECT_EQ(prefs.TryGetInt("level", value), ReadStatus::Failed);
  EXPECT_EQ(saves.TryLoad("slot", document), ReadStatus::Failed);
  // The plain getter has no status to return, so it hands back the caller's default.
  EXPECT_EQ(prefs.GetInt("level", 77), 77);
  EXPECT_FALSE(prefs.SetInt("level", 1));
  EXPECT_FALSE(saves.Save("slot", {{"a", 1}}));
  EXPECT_FALSE(prefs.DeleteAll());
  EXPECT_TRUE(ReadBytes(path) == bytesBefore) << "the file changed";
  // Being unavailable is not damage, so nothing may be renamed.
  EXPECT_FALSE(fs::exists(path + ".damaged-1"));
}

// The file stands where the directory should be, so no database can be created under it. That same
// file is the one whose bytes must stay unchanged.
TEST(ProgressDatabaseUnavailable, DataDirectoryThatIsAFile) {
  TempDir temp;
  const std::string notADir = temp.File("data");
  WriteBytes(notADir, "a file where the data directory should be");
  DebugLog log;
  ProgressDatabase db(notADir, log);
  ExpectUnavailableAndUntouched(db, log, notADir, "a file where the data directory should be");
}

// A store holding level 12 whose file (and, if asked, directory) this process may not write.
class ReadOnlyProgress : public ::testing::Test {
 protected:
  // Must run before root rights are dropped, while the process can still change the permissions.
  void Prepare(bool directoryWritable) {
    {
      DebugLog log;
      ProgressDatabase db(temp_.str(), log);
      ASSERT_TRUE(PreferenceStore(db).SetInt("level", 12));
    }
    // Taken after the scope above has closed the store, when the WAL has been folded into the main
    // file and level 12 is part of these bytes.
    before_ = ReadBytes(file_);
    const auto r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    const auto x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
    // Group and others keep read access because the test may go on as another user, who must still
    // be able to read the file.
    fs::permissions(file_, r);
    // Read and execute without write let a process list and enter the directory but not create
    // files in it, which rules out new sidecars.
    fs::permissions(temp_.path(), directoryWritable ? fs::perms::all : r | x);
  }
  // Root writes whatever the permissions say: such a process tests nothing here.
  static bool CanStillWrite(const std::string& path) {
    // Opened without O_CREAT or O_TRUNC, so the probe changes nothing in the file.
    const int fd = ::open(path.c_str(), O_WRONLY);
    if (fd < 0) return false;
    ::close(fd);
    return true;
  }

  // Must be declared before file_, whose initializer uses it. As a fixture member it also outlives
  // the objects inside a test body, so the directory is removed after root rights have come back.
  TempDir temp_;
  const std::string file_ = temp_.File("progress.sqlite");
  std::string before_;
};

TEST_F(ReadOnlyProgress, InAReadOnlyDirectoryItIsReadButNeverWritten) {
  Prepare(/*directoryWritable=*/false);
  // Declared before the database, so the database is closed while the rights are still dropped.
  WithoutRootRights unprivileged;
  if (CanStillWrite(file_)) GTEST_SKIP() << "this process writes read-only files and cannot drop that right";
  DebugLog log;
  {
    // No -shm can be made here: the store is read as an immutable file.
    ProgressDatabase db(temp_.str(), log);
    PreferenceStore prefs(db);
    EXPECT_EQ(db.Status(), StoreStatus::Unavailable);
    EXPECT_TRUE(log.Contains(file_ + " can only be read"));
    EXPECT_EQ(prefs.GetInt("level"), 12);
    EXPECT_FALSE(prefs.SetInt("level", 13));
    // Reading again shows that the refused 13 did not stay behind in memory either.
    EXPECT_EQ(prefs.GetInt("level"), 12);
  }
  EXPECT_TRUE(ReadBytes(file_) == before_) << "the file changed";
  // Checked after the database has closed, so neither the session nor its end may have left a
  // sidecar.
  EXPECT_FALSE(fs::exists(file_ + "-wal"));
  EXPECT_FALSE(fs::exists(file_ + "-shm"));
}

// SQLite can create sidecars here, so the test does not forbid them; it requires that the main
// file keeps its bytes and its name.
TEST_F(ReadOnlyProgress, InAWritableDirectoryItIsReadButNeverWritten) {
  Prepare(/*directoryWritable=*/true);
  WithoutRootRights unprivileged;
  if (CanStillWrite(file_)) GTEST_SKIP() << "this process writes read-only files and cannot drop that right";
  DebugLog log;
  ProgressDatabase db(temp_.str(), log);
  PreferenceStore prefs(db);
  EXPECT_EQ(db.Status(), StoreStatus::Unavailable);
  EXPECT_TRUE(log.Contains(file_));
  EXPECT_EQ(prefs.GetInt("level"), 12);
  EXPECT_FALSE(prefs.SetInt("level", 13));
  EXPECT_FALSE(prefs.DeleteKey("level"));
  EXPECT_EQ(prefs.GetInt("level"), 12);
  EXPECT_TRUE(ReadBytes(file_) == before_) << "the file changed";
  EXPECT_FALSE(fs::exists(file_ + ".damaged-1"));
}

TEST(ProgressDatabaseUnavailable, LockedByAnotherWriterAtOpen) {
  TempDir temp;
  const std::string file = temp.File("progress.sqlite");
  // The peer builds the tables by hand and leaves the file in SQLite's default rollback journal
  // mode. In WAL mode an exclusive transaction would still let readers in, and the reads would not
  // fail.
  Peer peer(file, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  peer.Query("CREATE TABLE prefs(key TEXT PRIMARY KEY, value ANY) STRICT");
  peer.Query("CREATE TABLE saves(key TEXT PRIMARY KEY, document TEXT)");
  peer.Query("INSERT INTO prefs VALUES('level', 12)");
  const std::string before = ReadBytes(file);
  peer.Query("BEGIN EXCLUSIVE");  // rollback journal: no reader gets in

  DebugLog log;
  // The short timeout makes the open give up after about 50 ms instead of waiting for a lock that
  // this same thread holds.
  ProgressDatabase db(temp.str(), log, /*busyTimeoutMs=*/50);
  ExpectUnavailableAndUntouched(db, log, file, before);

  // Once the lock is gone the file reads again, but nothing is written for the rest of the session.
  peer.Query("ROLLBACK");
  PreferenceStore prefs(db);
  int value = 0;
  EXPECT_EQ(prefs.TryGetInt("level", value), ReadStatus::Found);
  EXPECT_EQ(value, 12);
  EXPECT_FALSE(prefs.SetInt("level", 13));
  EXPECT_TRUE(ReadBytes(file) == before) << "the file changed";
}

TEST(ProgressDatabaseUnavailable, WriteBlockedPastTheBusyTimeoutFailsAndKeepsThePeersValue) {
  TempDir temp;
  DebugLog log;
  ProgressDatabase db(temp.str(), log, /*busyTimeoutMs=*/50);
  PreferenceStore prefs(db);
  ASSERT_TRUE(prefs.SetInt("level", 1));

  Peer peer(db.FilePath());
  // Takes the write lock at once. In WAL mode readers carry on, so just the other connection's
  // write is blocked.
  peer.Query("BEGIN IMMEDIATE");
  peer.Query("UPDATE prefs SET value = 5 WHERE key = 'level'");
  EXPECT_FALSE(prefs.SetInt("level", 9));
  EXPECT_TRUE(log.Contains("level"));
  peer.Query("COMMIT");

  // The answer is the peer's 5, not the 1 written earlier or the refused 9, so a failed write must
  // not linger as a remembered value.
  EXPECT_EQ(prefs.GetInt("level"), 5);
  EXPECT_TRUE(prefs.SetInt("level", 9));  // a lock is not damage: the next write goes through
  EXPECT_EQ(prefs.GetInt("level"), 9);
  EXPECT_EQ(db.Status(), StoreStatus::Ready);
}

TEST(ProgressDatabaseUnavailable, DamageFoundMidSessionStopsWritesAndIsMovedAsideAtTheNextStart) {
  TempDir temp;
  const std::string file = temp.File("progress.sqlite");
  {
    DebugLog log;
    ProgressDatabase db(temp.str(), log);
    PreferenceStore prefs(db);
    for (int i = 0; i < 300; ++i) ASSERT_TRUE(prefs.SetInt("pref-" + std::to_string(i), i));
    Peer peer(file);
    // Moves the committed pages into the main file and empties the WAL. Pages still in the WAL
    // would be read in place of the main file's and hide the garbage.
    peer.Query("PRAGMA wal_checkpoint(TRUNCATE)");
    // Page 1 holds the schema and must stay readable, as must the root pages of saves and its key
    // index; otherwise the peer's insert below would fail.
    std::vector<size_t> keep = {1};
    for (const auto& row : peer.Query("SELECT rootpage FROM sqlite_schema WHERE tbl_name = 'saves'"))
      keep.push_back(std::stoul(row[0]));
    // Garbage lands on the prefs pages; the peer's commit then makes this connection read them anew.
    std::string bytes = ReadBytes(file);
    // Page numbers start at 1, so page n begins at (n - 1) * 4096: page 2 covers bytes 4096 to
    // 8191.
    for (size_t page = 2; page * 4096 <= bytes.size(); ++page)
      if (std::find(keep.begin(), keep.end(), page) == keep.end())
        bytes.replace((page - 1) * 4096, 4096, services_test::Garbage(4096, static_cast<unsigned>(page)));
    WriteBytes(file, bytes);
    peer.Query("INSERT INTO saves VALUES('other', '{}')");

    // A store that has not read the key yet asks the file (one that has answers from memory).
    PreferenceStore reader(db);
    int value = 0;
    EXPECT_EQ(reader.TryGetInt("pref-7", value), ReadStatus::Failed);
    // The game may have taken a default for the value it could not read: it must not save that.
    EXPECT_EQ(db.Status(), StoreStatus::Unavailable);
    // The refusal applies to the database as a whole: this store is not the one whose read failed.
    EXPECT_FALSE(prefs.SetInt("pref-7", 0));
    EXPECT_TRUE(log.Contains("pref-7"));
  }
  // The damage is handled on opening, so it takes a new session to move the file aside.
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  EXPECT_EQ(db.Status(), StoreStatus::RecoveredFromDamage);
}

TEST(ProgressDatabaseUnavailable, WriteThatCannotGrowTheFileFailsAndKeepsWhatWasCommitted) {
  TempDir temp;
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  PreferenceStore prefs(db);
  SaveFileStore saves(db);
  ASSERT_TRUE(saves.Save("slot", {{"level", 3}}));

  // No file may grow past its size now: the WAL cannot take a large document.
  struct sigaction ignore {
  }, previous{};
  // Exceeding the size limit raises SIGXFSZ, which ends the process by default. Ignored, it lets
  // the write fail with an error that SQLite can report.
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &ignore, &previous);
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit small = saved;
  // Leaves 4096 bytes of room in the WAL, against a document of over 1048576. The soft limit alone
  // is lowered, so it can be raised again without special rights.
  small.rlim_cur = fs::file_size(db.FilePath() + "-wal") + 4096;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  // The result is kept and checked later, because an assertion that returned here would leave the
  // limit in force for the rest of the process.
  const bool saved1 = saves.Save("slot", {{"level", 4}, {"pad", std::string(1 << 20, 'x')}});
  setrlimit(RLIMIT_FSIZE, &saved);
  sigaction(SIGXFSZ, &previous, nullptr);

  EXPECT_FALSE(saved1);
  EXPECT_TRUE(log.Contains("slot"));
  auto document = saves.Load("slot");
  ASSERT_TRUE(document.has_value());
  EXPECT_EQ((*document)["level"], 3);
  EXPECT_TRUE(saves.Save("slot", {{"level", 4}}));  // an I/O error is not damage: writing goes on
  EXPECT_EQ(db.Status(), StoreStatus::Ready);
}

// A writer killed mid-burst loses at most the write under way, never a committed one.
TEST(ProgressDatabaseCrashSafety, KilledWriterKeepsEveryAcknowledgedValue) {
  TempDir temp;
  constexpr int kKills = 50;
  // The counter found in the file after the latest round. The next writer continues from it, so
  // the values keep growing through all the rounds.
  int stored = 0;
  for (int round = 0; round < kKills; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The parent has no database open at this point, since the previous round's has gone out of
    // scope; a SQLite connection must not be carried across a fork.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      DebugLog log;
      ProgressDatabase db(temp.str(), log);
      // The writer leaves through _exit, which skips the test framework's own cleanup, and the
      // codes 2 to 5 tell which step failed.
      if (db.Status() != StoreStatus::Ready) _exit(2);
      PreferenceStore prefs(db);
      SaveFileStore saves(db);
      const std::string pad(6000, 'p');  // spans pages, so a torn write would show
      for (int i = stored + 1;; ++i) {
        // The order matters: counter, then slot, then acknowledgement. An acknowledged number
        // therefore means that both writes returned success, and the slot cannot be ahead of the
        // counter.
        if (!prefs.SetInt("counter", i)) _exit(3);
        if (!saves.Save("slot", {{"counter", i}, {"pad", pad}})) _exit(4);
        if (write(fds[1], &i, sizeof i) != static_cast<ssize_t>(sizeof i)) _exit(5);
      }
    }
    // While the parent held a write end, reading would not reach the end of the pipe after the
    // writer's death.
    close(fds[1]);
    // A writer that hangs must fail the test, not stall it.
    auto readAcknowledgement = [&](int& value) {
      pollfd ready{fds[0], POLLIN, 0};
      return poll(&ready, 1, 5000) == 1 &&
             read(fds[0], &value, sizeof value) == static_cast<ssize_t>(sizeof value);
    };
    // Varies the kill between 1 and 29 acknowledgements: round 0 waits for 1, round 1 for 8, and
    // round 5 for 1 + 35 % 29 = 7.
    const int killAfter = 1 + (round * 7) % 29;
    int acknowledged = stored;
    for (int n = 0, value = 0; n < killAfter && readAcknowledgement(value); ++n) acknowledged = value;
    // Every third round adds a delay of 0 to 1200 microseconds, so that the kill lands at
    // different points of a write.
    if (round % 3 == 1) usleep(200 * (round % 7));
    kill(child, SIGKILL);
    // Numbers sent before the kill may still be in the pipe. They count as acknowledged, so they
    // are read until the pipe ends.
    for (int value = 0; readAcknowledgement(value);) acknowledged = value;
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "round " << round << ": the writer stopped on its own, status " << status;
    // Without at least one new value the round would prove nothing about the writer.
    ASSERT_GT(acknowledged, stored) << "round " << round;

    DebugLog log;
    ProgressDatabase db(temp.str(), log);
    ASSERT_EQ(db.Status(), StoreStatus::Ready) << "round " << round;
    {
      Peer peer(db.FilePath());
      ASSERT_EQ(peer.One("PRAGMA quick_check"), "ok") << "round " << round;
    }
    const int counter = PreferenceStore(db).GetInt("counter", -1);
    auto slot = SaveFileStore(db).Load("slot");
    ASSERT_TRUE(slot.has_value()) << "round " << round;
    const int slotCounter = (*slot)["counter"];
    // The write under way at the kill may have committed without being acknowledged.
    ASSERT_TRUE(counter == acknowledged || counter == acknowledged + 1)
        << "round " << round << ": " << counter << " after acknowledging " << acknowledged;
    // With 40 acknowledged, the counter may be 40 or 41. If it is 41 the slot may be either, but a
    // slot of 41 beside a counter of 40 fails.
    ASSERT_TRUE(slotCounter == acknowledged || slotCounter == counter)
        << "round " << round << ": slot " << slotCounter << ", counter " << counter;
    stored = counter;
  }
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
