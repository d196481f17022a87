// Values another client left under the game's keys in a type the game does not read: reported with
// the key and the type found, never converted, and set aside whole before the game writes the key.

#include <string>

#include "platform/content/JsonDocument.h"
#include "platform/services/DebugLog.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/ProgressDatabase.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/ServicesTestSupport.h"

namespace {
namespace GRENADIER_UNITY_ID {

using engine::DebugLog;
using engine::PreferenceStore;
using engine::ProgressDatabase;
using engine::ReadStatus;
using engine::SaveFileStore;
using services_test::Peer;
using services_test::TempDir;

// One foreign value, with the literal that plants it, the type that must survive being set aside,
// and the text the report must contain.
struct Foreign {
  const char* label;
  const char* literal;  // as SQL
  const char* type;     // typeof() in the file
  const char* reported; // in the report
};

// None of these may be read as an int: 500.0 is refused although it is whole, and 4294967296 is
// 2^32, beyond a 32-bit int although its SQL type is integer.
const Foreign kForeignCoins[] = {
    {"text", "'500'", "text", "TEXT '500'"},
    {"real", "500.0", "real", "REAL 500.0"},
    {"null", "NULL", "null", "NULL"},
    {"blob", "x'01f4'", "blob", "BLOB 2 bytes"},
    {"beyond int", "4294967296", "integer", "INTEGER 4294967296"},
};

// Follows one value through a read, a repeated read, a first save and a second save, with a new
// database for each type.
TEST(WrongTypeTest, ACoinOfAnotherTypeIsReportedThenKeptAsideBeforeItIsWrittenOver) {
  for (const Foreign& c : kForeignCoins) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    DebugLog log;
    ProgressDatabase db(temp.str(), log);
    PreferenceStore prefs(db);
    Peer peer(db.FilePath());
    peer.Query(std::string("INSERT INTO prefs VALUES('Coin', ") + c.literal + ")");
    // quote() writes a value as an SQL literal, so text '500' and the number 500 stay distinct and
    // a blob can be compared as text.
    const std::string original = peer.One("SELECT quote(value) FROM prefs WHERE key = 'Coin'");

    EXPECT_EQ(prefs.GetInt("Coin", 0), 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].text.find("pref 'Coin'"), std::string::npos) << log.Lines()[0].text;
    EXPECT_NE(log.Lines()[0].text.find(c.reported), std::string::npos) << log.Lines()[0].text;
    EXPECT_EQ(prefs.GetInt("Coin", 0), 0);
    // The second read gives the same default but adds no line, so polling a bad key does not flood
    // the log.
    EXPECT_EQ(log.Lines().size(), 1u) << "reported once";

    // The game saves its amount: the original goes aside first, exactly as it was.
    ASSERT_TRUE(prefs.SetInt("Coin", 7));
    EXPECT_EQ(peer.One("SELECT value FROM prefs WHERE key = 'Coin'"), "7");
    EXPECT_EQ(peer.One("SELECT typeof(value) FROM prefs WHERE key = 'Coin.kept-1'"), c.type);
    EXPECT_EQ(peer.One("SELECT quote(value) FROM prefs WHERE key = 'Coin.kept-1'"), original);
    EXPECT_TRUE(log.Contains("kept it as 'Coin.kept-1'"));
    // Later saves replace the game's own value in place.
    ASSERT_TRUE(prefs.SetInt("Coin", 8));
    // Two rows are the key and its one set-aside copy. A third would mean that the second save had
    // set aside the game's own 7.
    EXPECT_EQ(peer.One("SELECT count(*) FROM prefs"), "2");
  }
}

// Skill0 holds an integer, which is not accepted as a float, and its first set-aside name is
// taken, so the 3 goes to kept-2. Skill1 is a REAL, but 1e300 is far above the largest float,
// about 3.4e38.
TEST(WrongTypeTest, AFloatKeyHoldingAnotherTypeIsKeptAsideAndNamesAreNeverReused) {
  TempDir temp;
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  PreferenceStore prefs(db);
  Peer peer(db.FilePath());
  peer.Query("INSERT INTO prefs VALUES('Skill0', 3), ('Skill0.kept-1', 'older'), ('Skill1', 1e300)");
  // The default -1 appears in neither row, so getting it back shows that the stored number was not
  // converted.
  EXPECT_EQ(prefs.GetFloat("Skill0", -1.f), -1.f);
  EXPECT_EQ(prefs.GetFloat("Skill1", -1.f), -1.f);
  ASSERT_TRUE(prefs.SetFloat("Skill0", 0.5f));
  ASSERT_TRUE(prefs.SetFloat("Skill1", 0.25f));
  EXPECT_EQ(peer.One("SELECT value FROM prefs WHERE key = 'Skill0.kept-1'"), "older");
  EXPECT_EQ(peer.One("SELECT value FROM prefs WHERE key = 'Skill0.kept-2'"), "3");
  EXPECT_EQ(peer.One("SELECT value FROM prefs WHERE key = 'Skill1.kept-1'"), "1.0e+300");
  EXPECT_FLOAT_EQ(prefs.GetFloat("Skill0"), 0.5f);
}

// Losing the foreign value is treated as worse than failing the save.
TEST(WrongTypeTest, AKeyThatCannotBeSetAsideIsNotWrittenOver) {
  TempDir temp;
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  PreferenceStore prefs(db);
  Peer peer(db.FilePath());
  // Text under an int key, so a write has to find it a new name first. The names numbered 1 to
  // 100000 are then filled by a recursive query.
  peer.Query("INSERT INTO prefs VALUES('Coin', '500')");
  // Every name a set-aside could take is already used: the write is refused.
  peer.Query(
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000) "
      "INSERT INTO prefs SELECT 'Coin.kept-' || i, i FROM n");
  EXPECT_FALSE(prefs.SetInt("Coin", 1));
  EXPECT_EQ(peer.One("SELECT value FROM prefs WHERE key = 'Coin'"), "500");
}

// The literal is a std::string because one case builds its SQL at run time from the size limit.
struct UnreadableDocument {
  const char* label;
  std::string literal;  // as SQL
  const char* reported;
};

TEST(WrongTypeTest, ASavedDocumentThatCannotBeLoadedIsKeptAsideBeforeTheNextSave) {
  // One byte over the limit. The string lends its size alone: the case below has SQLite generate
  // that many spaces between two brackets, which would be a valid empty array if it were shorter.
  const std::string big(engine::JsonDocument::kMaxBytes + 1, ' ');
  // Each case fails for its own reason: 1e999 is past the range of double, the repeated key leaves
  // two candidates for one value, and the blob holds the bytes of "{}" but is not text.
  const UnreadableDocument cases[] = {
      {"not JSON", "'{\"money\": '", "not a valid document"},
      {"number beyond double", "'{\"money\": 1e999}'", "number overflow"},
      {"duplicate key", "'{\"money\": 1, \"money\": 2}'", "appears twice"},
      {"blob", "x'7b7d'", "BLOB of 2 bytes"},
      {"null", "NULL", "holds NULL"},
      {"larger than the limit", "'[' || printf('%.*c', " + std::to_string(big.size()) + ", ' ') || ']'",
       "more than the"},
  };
  for (const UnreadableDocument& c : cases) {
    SCOPED_TRACE(c.label);
    TempDir temp;
    DebugLog log;
    ProgressDatabase db(temp.str(), log);
    SaveFileStore saves(db);
    Peer peer(db.FilePath());
    peer.Query("INSERT INTO saves VALUES('Player Data', " + c.literal + ")");
    // Type, length and the first 30 characters stand for the document, which avoids fetching the
    // oversized one. For NULL the whole expression is NULL, still distinct from the "<no row>"
    // given when no copy exists.
    const std::string digest = peer.One("SELECT typeof(document) || length(document) || hex(substr(document, 1, 30)) "
                                        "FROM saves WHERE key = 'Player Data'");
    nlohmann::json out;
    EXPECT_EQ(saves.TryLoad("Player Data", out), ReadStatus::Failed);
    ASSERT_FALSE(log.Lines().empty());
    EXPECT_NE(log.Lines().back().text.find(c.reported), std::string::npos) << log.Lines().back().text;
    // The failed load does not block saving: the unreadable original moves to the kept-1 key and
    // the new document takes its place.
    ASSERT_TRUE(saves.Save("Player Data", {{"money", 3}}));
    EXPECT_EQ(peer.One("SELECT document FROM saves WHERE key = 'Player Data'"), R"({"money":3})");
    EXPECT_EQ(peer.One("SELECT typeof(document) || length(document) || hex(substr(document, 1, 30)) FROM saves "
                       "WHERE key = 'Player Data.kept-1'"),
              digest);
  }
}

// No load comes before the save here, so the save itself has to notice that the stored text is not
// a usable document.
TEST(WrongTypeTest, ADocumentOfAnotherTypeIsKeptAsideEvenWhenNeverLoaded) {
  DebugLog log;
  ProgressDatabase db(ProgressDatabase::kInMemory, log);
  SaveFileStore saves(db);
  // An in-memory database has no file that a peer could open, so the row is planted and read back
  // through the database object.
  ASSERT_TRUE(db.Execute("INSERT INTO saves VALUES('Player Data', 'garbage')", {}, "seed"));
  ASSERT_TRUE(saves.Save("Player Data", {{"money", 1}}));
  engine::SqlValue kept;
  ASSERT_EQ(db.QueryValue("SELECT document FROM saves WHERE key = 'Player Data.kept-1'", {}, kept, "read"),
            ReadStatus::Found);
  // std::get throws if the value has another type, so this also checks that the copy is still
  // text.
  EXPECT_EQ(std::get<std::string>(kept), "garbage");
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
