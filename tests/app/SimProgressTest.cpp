// What `grenadier sim` leaves in a real data directory when saving goes wrong part way, when a
// second game starts on the same directory, and when the directory cannot be written.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "../platform/services/ServicesTestSupport.h"
#include "app/DataDirectory.h"
#include "app/Simulation.h"
#include "platform/services/DebugLog.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/ProgressDatabase.h"

namespace app {
namespace {

namespace fs = std::filesystem;
using services_test::Peer;
using services_test::ReadBytes;

struct ProgressRun {
  int exit = -1;
  std::string out;
  std::string err;
};

ProgressRun PlayOneLevelIn(const std::string& dataDir) {
  SimulationOptions options;
  options.content = GRENADIER_CONTENT_DIR;
  options.dataDir = dataDir;
  options.levels = 1;
  std::ostringstream out, err;
  ProgressRun run;
  run.exit = RunSimulation(options, out, err);
  run.out = out.str();
  run.err = err.str();
  return run;
}

std::string PrefsTextIn(const std::string& dataDir) {
  Peer peer(dataDir + "/" + engine::ProgressDatabase::kFileName);
  std::string text;
  for (const auto& row : peer.Query("SELECT key, value FROM prefs ORDER BY key"))
    text += row[0] + "=" + row[1] + " ";
  return text;
}

TEST(SimProgressTest, APurchaseIsSavedWholeOrNotAtAll) {
  services_test::TempDir temp;
  {
    engine::DebugLog log;
    engine::ProgressDatabase db(temp.str(), log);
  }
  {
    // The purchase's last write, the next level, cannot be saved.
    Peer peer(temp.File(engine::ProgressDatabase::kFileName));
    peer.Query("CREATE TRIGGER no_level_insert BEFORE INSERT ON prefs WHEN NEW.key = 'Level' "
               "BEGIN SELECT RAISE(ABORT, 'the level is not saved'); END");
    peer.Query("CREATE TRIGGER no_level_update BEFORE UPDATE ON prefs WHEN NEW.key = 'Level' "
               "BEGIN SELECT RAISE(ABORT, 'the level is not saved'); END");
  }
  const ProgressRun run = PlayOneLevelIn(temp.str());
  // The autopilot buys Power with the 9 tags of the first level (its price is 8); the level is the
  // purchase's last write.
  ASSERT_NE(run.out.find(", 9 dog tags,"), std::string::npos) << run.out << run.err;
  EXPECT_NE(run.err.find("could not save pref 'Level', so the writes made with it in one batch are not saved"),
            std::string::npos)
      << run.err;
  // Neither the skill nor its price was kept: the tags collected are all still there (and the first
  // level's hint is remembered as shown).
  EXPECT_EQ(PrefsTextIn(temp.str()), "Coin=9 Settings.FirstHintShown=1 ");
}

TEST(SimProgressTest, APurchaseWritesSkillPriceAndLevelInThatOrder) {
  services_test::TempDir temp;
  {
    engine::DebugLog log;
    engine::ProgressDatabase db(temp.str(), log);
  }
  {
    // Each write to prefs leaves a row in writes' order.
    Peer peer(temp.File(engine::ProgressDatabase::kFileName));
    peer.Query("CREATE TABLE commits(n INTEGER PRIMARY KEY, keys TEXT)");
    for (const char* event : {"INSERT", "UPDATE"})
      peer.Query(std::string("CREATE TRIGGER count_") + event + " AFTER " + event +
                 " ON prefs BEGIN INSERT INTO commits(keys) VALUES(NEW.key); END");
  }
  // A store with a table of its own beside prefs and saves is still the game's store.
  const ProgressRun run = PlayOneLevelIn(temp.str());
  ASSERT_EQ(run.exit, 0) << run.err;
  ASSERT_NE(run.out.find("skill Power"), std::string::npos) << run.out;
  EXPECT_EQ(PrefsTextIn(temp.str()), "Coin=1 Level=1 Settings.FirstHintShown=1 Skill0=0.150000005960464 ");
  // The purchase: the three writes up to the first of the level.
  Peer peer(temp.File(engine::ProgressDatabase::kFileName));
  const auto last = peer.Query(
      "SELECT group_concat(keys, ' ') FROM (SELECT keys FROM (SELECT n, keys FROM commits WHERE n <= "
      "(SELECT min(n) FROM commits WHERE keys = 'Level') ORDER BY n DESC LIMIT 3) ORDER BY n)");
  ASSERT_EQ(last.size(), 1u);
  EXPECT_EQ(last[0][0], "Skill0 Coin Level");
}

TEST(SimProgressTest, ASecondGameOnTheSameDataDirectoryRefusesAtOnce) {
  services_test::TempDir temp;
  // The lock a running game holds; a lock on another open file of the same file conflicts as
  // another process's would.
  const std::string lockFile = temp.File(DataDirectoryLock::kFileName);
  const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  const ProgressRun refused = PlayOneLevelIn(temp.str());
  EXPECT_EQ(refused.exit, 1);
  EXPECT_NE(refused.err.find("error: another game is already using the data directory " + temp.str()),
            std::string::npos)
      << refused.err;
  EXPECT_EQ(refused.out, "");
  EXPECT_FALSE(fs::exists(temp.File(engine::ProgressDatabase::kFileName))) << "it touched the progress";

  ::close(fd);  // the first game ends: the next one plays
  const ProgressRun next = PlayOneLevelIn(temp.str());
  EXPECT_EQ(next.exit, 0) << next.err;
}

TEST(SimProgressTest, AReadOnlyDataDirectoryPlaysTheSavedProgressAndSaysItCannotSave) {
  services_test::TempDir temp;
  {
    engine::DebugLog log;
    engine::ProgressDatabase db(temp.str(), log);
    engine::PreferenceStore prefs(db);
    ASSERT_TRUE(prefs.SetInt("Level", 2));
    ASSERT_TRUE(prefs.SetInt("Coin", 10));
  }
  const std::string file = temp.File(engine::ProgressDatabase::kFileName);
  const std::string before = ReadBytes(file);
  const auto r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const auto x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  fs::permissions(file, r);
  fs::permissions(temp.path(), r | x);
  ProgressRun run;
  {
    services_test::WithoutRootRights unprivileged;
    if (const int fd = ::open(file.c_str(), O_WRONLY); fd >= 0) {
      ::close(fd);
      GTEST_SKIP() << "this process writes read-only files and cannot drop that right";
    }
    run = PlayOneLevelIn(temp.str());
  }
  EXPECT_EQ(run.exit, 0) << run.err;
  EXPECT_EQ(run.out.rfind("SC Level 3: ", 0), 0u) << "not played from the saved level:\n" << run.out;
  EXPECT_NE(run.err.find("error: progress store: " + file + " can only be read"), std::string::npos) << run.err;
  EXPECT_TRUE(ReadBytes(file) == before) << "the file changed";
}

}  // namespace
}  // namespace app
