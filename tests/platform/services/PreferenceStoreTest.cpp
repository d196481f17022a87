/*
 * Checks PreferenceStore, which keeps int and float settings in the prefs table of a
 * ProgressDatabase and answers repeated reads from memory. A Peer opens the same file through its
 * own connection, to see what is really stored or to plant rows and triggers that the store would
 * not write itself. The tests hold the store to three rules: a value is read back only as the kind
 * it was written, preferences and saves stay apart, and memory agrees with the file even when a
 * batch of writes fails.
 */
#include "platform/services/PreferenceStore.h"

#include <cmath>
#include <limits>

#include "platform/services/DebugLog.h"
#include "platform/services/ProgressDatabase.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/ServicesTestSupport.h"

using engine::DebugLog;
using engine::PreferenceStore;
using engine::ProgressDatabase;
using engine::ReadStatus;
using services_test::Peer;
using services_test::TempDir;

namespace {
namespace GRENADIER_UNITY_ID {

struct IntCase {
  const char* key;
  int value;
};
struct FloatCase {
  const char* key;
  float value;
};

const IntCase kInts[] = {{"zero", 0},
                         {"one", 1},
                         {"negative", -42},
                         {"max", std::numeric_limits<int>::max()},
                         {"min", std::numeric_limits<int>::min()}};
// 2.0 has no fraction, so it shows that the call decides the stored type and not the look of the
// value. 0.1f is not the double 0.1, which shows up any loss of precision on the way.
const FloatCase kFloats[] = {{"half", 0.5f},
                             {"tenth", 0.1f},
                             {"negativeFloat", -3.25f},
                             {"tiny", 1e-30f},
                             {"huge", std::numeric_limits<float>::max()},
                             {"infinity", std::numeric_limits<float>::infinity()},
                             {"wholeFloat", 2.0f}};

TEST(PreferenceStore, EveryKindRoundTripsThroughTheFileWithItsSqlType) {
  TempDir temp;
  {
    // The first store and database are destroyed at the end of this scope, so the values read
    // below must come from the file and not from memory.
    DebugLog log;
    ProgressDatabase db(temp.str(), log);
    PreferenceStore prefs(db);
    for (const IntCase& c : kInts) ASSERT_TRUE(prefs.SetInt(c.key, c.value)) << c.key;
    for (const FloatCase& c : kFloats) ASSERT_TRUE(prefs.SetFloat(c.key, c.value)) << c.key;
  }
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  PreferenceStore prefs(db);
  // No table entry equals the default 7, so a key that was lost cannot pass as a match.
  for (const IntCase& c : kInts) EXPECT_EQ(prefs.GetInt(c.key, 7), c.value) << c.key;
  for (const FloatCase& c : kFloats) EXPECT_EQ(prefs.GetFloat(c.key, 7.f), c.value) << c.key;

  // What any other SQLite client sees.
  Peer peer(db.FilePath());
  for (const IntCase& c : kInts) {
    EXPECT_EQ(peer.One("SELECT typeof(value) FROM prefs WHERE key = ?", {c.key}), "integer") << c.key;
    EXPECT_EQ(peer.One("SELECT value FROM prefs WHERE key = ?", {c.key}), std::to_string(c.value)) << c.key;
  }
  for (const FloatCase& c : kFloats) {
    EXPECT_EQ(peer.One("SELECT typeof(value) FROM prefs WHERE key = ?", {c.key}), "real") << c.key;
    sqlite3_stmt* statement = nullptr;
    // Floats are compared as doubles through the SQLite API, because SQLite's text form of a real
    // may be rounded. Widening a float to double is exact, so equality is a fair test.
    ASSERT_EQ(
        sqlite3_prepare_v2(peer.handle(), "SELECT value FROM prefs WHERE key = ?", -1, &statement, nullptr),
        SQLITE_OK);
    // SQLITE_STATIC tells SQLite not to copy the text, which has to stay valid while the statement
    // uses it. The keys are string literals, so it does.
    sqlite3_bind_text(statement, 1, c.key, -1, SQLITE_STATIC);
    ASSERT_EQ(sqlite3_step(statement), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_double(statement, 0), static_cast<double>(c.value)) << c.key;
    sqlite3_finalize(statement);
  }
}

// An int is not a float and a float is not an int: the other kind reads as absent, never converted.
TEST(PreferenceStore, ReadingTheOtherKindGivesTheDefault) {
  DebugLog log;
  ProgressDatabase db(":memory:", log);
  PreferenceStore prefs(db);
  ASSERT_TRUE(prefs.SetInt("coins", 3));
  ASSERT_TRUE(prefs.SetFloat("volume", 2.5f));

  EXPECT_EQ(prefs.GetFloat("coins", 9.5f), 9.5f);
  EXPECT_EQ(prefs.GetInt("volume", 7), 7);
  float f = 0;
  int i = 0;
  // The Try forms return a status, so a caller can tell an absent value from one that happens to
  // equal the default.
  EXPECT_EQ(prefs.TryGetFloat("coins", f), ReadStatus::Absent);
  EXPECT_EQ(prefs.TryGetInt("volume", i), ReadStatus::Absent);
  EXPECT_TRUE(prefs.HasKey("coins"));
  EXPECT_TRUE(prefs.HasKey("volume"));

  // Setting the other kind replaces the value and its kind.
  ASSERT_TRUE(prefs.SetFloat("coins", 1.5f));
  // The key now holds the float 1.5, so the int 3 written earlier must not show through.
  EXPECT_EQ(prefs.GetInt("coins", -1), -1);
  EXPECT_EQ(prefs.GetFloat("coins"), 1.5f);
}

TEST(PreferenceStore, ValuesAPeerWroteInOtherTypesReadAsAbsent) {
  TempDir temp;
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  PreferenceStore prefs(db);
  {
    Peer peer(db.FilePath());
    // 1099511627776 is 2 to the power 40: a proper SQL integer, but too large for an int, so it
    // has to read as absent and not be cut down.
    peer.Query(
        "INSERT INTO prefs VALUES('text', 'twelve'), ('big', 1099511627776), ('null', NULL), "
        "('blob', x'0102')");
  }
  for (const char* key : {"text", "big", "null", "blob"}) {
    EXPECT_EQ(prefs.GetInt(key, -5), -5) << key;
    EXPECT_EQ(prefs.GetFloat(key, -5.f), -5.f) << key;
    // HasKey asks whether the row exists, not whether its value can be read, so even NULL counts
    // as present.
    EXPECT_TRUE(prefs.HasKey(key)) << key;
  }
}

TEST(PreferenceStore, AbsentKeysGiveTheDefaultAndNaNIsRefused) {
  DebugLog log;
  ProgressDatabase db(":memory:", log);
  PreferenceStore prefs(db);
  EXPECT_EQ(prefs.GetInt("missing"), 0);
  EXPECT_EQ(prefs.GetInt("missing", 12), 12);
  EXPECT_EQ(prefs.GetFloat("missing", 0.25f), 0.25f);
  EXPECT_FALSE(prefs.HasKey("missing"));
  EXPECT_TRUE(log.Lines().empty());  // absent is not a failure

  ASSERT_TRUE(prefs.SetFloat("sensitivity", 1.f));
  // SQLite stores NaN as NULL, which would read back as absent. Refusing it keeps the earlier
  // value 1 and logs the key.
  EXPECT_FALSE(prefs.SetFloat("sensitivity", std::nanf("")));
  EXPECT_EQ(prefs.GetFloat("sensitivity"), 1.f);
  EXPECT_TRUE(log.Contains("sensitivity"));
}

TEST(PreferenceStore, DeleteKeyAndDeleteAllLeaveSavesAlone) {
  DebugLog log;
  ProgressDatabase db(":memory:", log);
  PreferenceStore prefs(db);
  engine::SaveFileStore saves(db);
  ASSERT_TRUE(prefs.SetInt("a", 1));
  ASSERT_TRUE(prefs.SetFloat("b", 2.f));
  // The save shares the name "a" with a preference, so a delete that reached beyond the prefs
  // table would remove it too.
  ASSERT_TRUE(saves.Save("a", {{"kept", true}}));

  EXPECT_TRUE(prefs.DeleteKey("a"));
  EXPECT_FALSE(prefs.HasKey("a"));
  EXPECT_TRUE(prefs.HasKey("b"));
  // Deleting a key that is not there succeeds, since the wanted state already holds.
  EXPECT_TRUE(prefs.DeleteKey("never-there"));

  ASSERT_TRUE(prefs.SetInt("c", 3));
  EXPECT_TRUE(prefs.DeleteAll());
  EXPECT_FALSE(prefs.HasKey("b"));
  EXPECT_FALSE(prefs.HasKey("c"));
  EXPECT_TRUE(saves.Exists("a"));
}

namespace {

// How a batch of three writes ("Skill0", "Coin", "Level") over Coin 10 ends, and what is kept.
struct BatchEnding {
  const char* name;
  bool levelRefused;  // the file refuses the batch's last write
  bool committed;     // Commit is called (otherwise the batch is abandoned, as by an exception)
  bool kept;          // all three writes are in the file afterwards; otherwise none is
};

// Writes are kept in just one combination: Commit is called and no write was refused.
const BatchEnding kBatchEndings[] = {
    {"Committed", false, true, true},
    {"LastWriteRefused", true, true, false},
    {"AbandonedWithoutCommit", false, false, false},
};

}  // namespace

TEST(PreferenceStore, ABatchIsKeptWholeOrNotAtAllAndMemoryFollowsTheFile) {
  for (const BatchEnding& c : kBatchEndings) {
    SCOPED_TRACE(c.name);
    TempDir temp;
    DebugLog log;
    ProgressDatabase db(temp.str(), log);
    PreferenceStore prefs(db);
    ASSERT_TRUE(prefs.SetInt("Coin", 10));
    // Reading Coin puts 10 in memory before the batch. A batch that fails must bring this answer
    // back, not leave the 2 it tried to write.
    EXPECT_EQ(prefs.GetInt("Coin"), 10);  // now answered from memory
    // The database has already written to prefs by now, so the table exists when the peer attaches
    // its trigger.
    Peer peer(db.FilePath());
    // RAISE(ABORT) undoes the refused statement but leaves the transaction open. The store must
    // therefore drop Skill0 and Coin itself, or a later commit would keep half the batch.
    if (c.levelRefused)
      peer.Query("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'Level' "
                 "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    bool committed = false;
    {
      // The scope ends the batch before the peer looks. In the abandoned case, leaving the scope
      // without Commit is what discards the writes.
      ProgressDatabase::Batch batch(db);
      EXPECT_TRUE(prefs.SetFloat("Skill0", 0.25f));
      EXPECT_TRUE(prefs.SetInt("Coin", 2));
      // Once Level is refused, the whole batch is lost at that moment: Coin reads 10 again while
      // the batch object still exists, and the later Commit returns false.
      EXPECT_EQ(prefs.SetInt("Level", 1), !c.levelRefused);
      // The batch's own writes read back inside it.
      EXPECT_EQ(prefs.GetInt("Coin"), c.levelRefused ? 10 : 2);
      if (c.committed) committed = batch.Commit();
    }
    EXPECT_EQ(committed, c.kept);
    // The file, as any client sees it, and the store's answers agree.
    const auto rows = peer.Query("SELECT key, value FROM prefs ORDER BY key");
    // Joins the sorted rows into one string, so a single comparison catches missing, extra and
    // wrong rows alike. A kept batch gives "Coin=2 Level=1 Skill0=0.25 " with its trailing space.
    std::string file;
    for (const auto& row : rows) file += row[0] + "=" + row[1] + " ";
    EXPECT_EQ(file, c.kept ? "Coin=2 Level=1 Skill0=0.25 " : "Coin=10 ");
    EXPECT_EQ(prefs.GetInt("Coin"), c.kept ? 2 : 10);
    // The default -1 was never written, so it shows that Skill0 is gone from memory as well as
    // from the file.
    EXPECT_EQ(prefs.GetFloat("Skill0", -1.f), c.kept ? 0.25f : -1.f);
    EXPECT_EQ(prefs.HasKey("Level"), c.kept);
    // Saving goes on after a batch that failed.
    EXPECT_TRUE(prefs.SetInt("Coin", 11));
    // The peer can see 11 only if the write was committed, so this also shows that the failed
    // batch left no transaction open.
    EXPECT_EQ(peer.Query("SELECT value FROM prefs WHERE key = 'Coin'")[0][0], "11");
  }
}
}  // namespace GRENADIER_UNITY_ID
}  // namespace
