/*
 * Tests saving, loading, finding and deleting JSON documents by key in a SQLite-backed store.
 * Cases that care about what is on disk use a temporary directory and a second connection that
 * reads or plants rows directly; the others use an in-memory database. Together they separate a
 * missing document from one that is present but unreadable, and show that a refused save leaves
 * the earlier document in place.
 */
#include "platform/services/SaveFileStore.h"

#include "platform/services/DebugLog.h"
#include "platform/services/ProgressDatabase.h"
#include "platform/services/ServicesTestSupport.h"

using engine::DebugLog;
using engine::ProgressDatabase;
using engine::ReadStatus;
using engine::SaveFileStore;
using nlohmann::json;
using services_test::Peer;
using services_test::TempDir;

TEST(SaveFileStore, DocumentsRoundTripThroughTheFileAsJsonText) {
  // Mixes the JSON types, nesting and non-ASCII text. The last number is 2^53 + 1, which a double
  // cannot hold: a detour through double would give back 9007199254740992.
  const json document = {
      {"level", 12},
      {"time", 83.25},
      {"unlocked", {"pistol", "grenade", "ракета ☄"}},
      {"settings",
       {{"music", false}, {"nothing", nullptr}, {"nested", {{"deep", json::array({1, -2.5, "three"})}}}}},
      {"big", 9007199254740993LL}};
  TempDir temp;
  {
    DebugLog log;
    ProgressDatabase db(temp.str(), log);
    SaveFileStore saves(db);
    ASSERT_TRUE(saves.Save("progress", {{"old", true}}));
    ASSERT_TRUE(saves.Save("progress", document));  // replaces
    ASSERT_TRUE(saves.Save("empty", json::object()));
  }
  // Reopening means that the documents are parsed from the stored text, and the new log must stay
  // empty for clean reads and for a missing key alike.
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  SaveFileStore saves(db);
  EXPECT_EQ(saves.Load("progress"), document);
  EXPECT_EQ(saves.Load("empty"), json::object());
  EXPECT_FALSE(saves.Load("missing").has_value());
  EXPECT_TRUE(log.Lines().empty());

  Peer peer(db.FilePath());
  EXPECT_EQ(peer.One("SELECT typeof(document) FROM saves WHERE key = 'progress'"), "text");
  // Compares parsed values rather than text, so spacing and key order in the stored document do
  // not matter.
  EXPECT_EQ(json::parse(peer.One("SELECT document FROM saves WHERE key = 'progress'")), document);
  // Three saves leave two rows, because the second save under "progress" replaced the first.
  EXPECT_EQ(peer.One("SELECT count(*) FROM saves"), "2");
}

TEST(SaveFileStore, ExistsAndDelete) {
  DebugLog log;
  ProgressDatabase db(":memory:", log);
  SaveFileStore saves(db);
  EXPECT_FALSE(saves.Exists("slot"));
  ASSERT_TRUE(saves.Save("slot", {{"a", 1}}));
  ASSERT_TRUE(saves.Save("other", {{"b", 2}}));
  EXPECT_TRUE(saves.Exists("slot"));
  EXPECT_TRUE(saves.Delete("slot"));
  EXPECT_FALSE(saves.Exists("slot"));
  EXPECT_FALSE(saves.Load("slot").has_value());
  EXPECT_TRUE(saves.Exists("other"));
  // Deleting a key that is already gone still succeeds: the result reports failure, not whether a
  // row existed.
  EXPECT_TRUE(saves.Delete("slot"));
}

TEST(SaveFileStore, ADocumentThatIsNotJsonIsReportedAndLeftAsItIs) {
  TempDir temp;
  DebugLog log;
  ProgressDatabase db(temp.str(), log);
  SaveFileStore saves(db);
  Peer peer(db.FilePath());
  // Planted through the peer, past the store: one text cut off in the middle of an object, and one
  // row without a document.
  peer.Query("INSERT INTO saves VALUES('broken', '{\"level\": 3,'), ('null', NULL)");

  for (const char* key : {"broken", "null"}) {
    // Cleared for each key so that the first line examined below belongs to this key.
    log.Clear();
    json out;
    EXPECT_EQ(saves.TryLoad(key, out), ReadStatus::Failed) << key;
    EXPECT_FALSE(saves.Load(key).has_value()) << key;
    // The row is there even though its content cannot be used, so existence must not depend on a
    // successful load.
    EXPECT_TRUE(saves.Exists(key)) << key;
    ASSERT_FALSE(log.Lines().empty()) << key;
    EXPECT_NE(log.Lines().front().text.find(key), std::string::npos) << log.Lines().front().text;
  }
  EXPECT_EQ(peer.One("SELECT document FROM saves WHERE key = 'broken'"), "{\"level\": 3,");
  EXPECT_TRUE(db.CanWrite());  // bad content is not a failed read
}

TEST(SaveFileStore, AStringThatIsNotUtf8IsRefused) {
  DebugLog log;
  ProgressDatabase db(":memory:", log);
  SaveFileStore saves(db);
  ASSERT_TRUE(saves.Save("slot", {{"name", "ok"}}));
  // The bytes FF and FE do not occur in valid UTF-8, so this string has no proper JSON text form.
  EXPECT_FALSE(saves.Save("slot", {{"name", std::string("\xff\xfe", 2)}}));
  // The extra parentheses keep the macro from splitting its arguments at the comma inside the
  // braces.
  EXPECT_EQ(saves.Load("slot"), (json{{"name", "ok"}}));
  EXPECT_TRUE(log.Contains("slot"));
}
