// What `grenadier sim` tells the player about a damaged or unusable progress store, and what it
// keeps: one case per way a data directory goes wrong, run through the real command.

#include <fcntl.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "../platform/services/ServicesTestSupport.h"
#include "app/Simulation.h"
#include "platform/services/DebugLog.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/ProgressDatabase.h"
#include "platform/services/SaveFileStore.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

namespace fs = std::filesystem;
using services_test::Peer;
using services_test::ReadBytes;
using services_test::WriteBytes;

constexpr const char* kFile = "progress.sqlite";

// A store holding the player's 250 dog tags among enough rows to span many pages.
void Populate(const std::string& dir) {
  engine::DebugLog log;
  engine::ProgressDatabase db(dir, log);
  engine::PreferenceStore prefs(db);
  engine::SaveFileStore saves(db);
  ASSERT_TRUE(prefs.SetInt("Coin", 250));
  for (int i = 0; i < 200; ++i) ASSERT_TRUE(prefs.SetInt("filler-" + std::to_string(i), i));
  for (int i = 0; i < 10; ++i) ASSERT_TRUE(saves.Save("slot-" + std::to_string(i), {{"text", std::string(3000, 'a')}}));
}

// A -wal of another database, holding commits not yet in its main file.
std::string ForeignWal(const std::string& dir) {
  const std::string other = dir + "/other.sqlite";
  Peer peer(other, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  peer.Query("PRAGMA journal_mode=WAL");
  peer.Query("PRAGMA wal_autocheckpoint=0");
  peer.Query("CREATE TABLE t(a, b)");
  for (int i = 0; i < 40; ++i) peer.Query("INSERT INTO t VALUES(?1, randomblob(3000))", {std::to_string(i)});
  return ReadBytes(other + "-wal");
}

struct StoreCase {
  const char* name;
  // Damages the populated store in dir; may return a guard that must live while the game runs.
  std::function<std::shared_ptr<void>(const std::string& dir)> damage;
  const char* told;        // in the one line about the store; null: nothing to tell
  bool progressKept;       // the 250 dog tags still read from progress.sqlite
  const char* keptAside;   // a file that must then hold the bytes the damage left; null: none
  const char* keptSuffix;  // which of the damaged set it holds: "" main, "-wal"
};

std::shared_ptr<void> None() { return nullptr; }

const StoreCase kCases[] = {
    {"Garbage", [](const std::string& dir) { WriteBytes(dir + "/" + kFile, services_test::Garbage(8192, 7)); return None(); },
     "is damaged", false, "progress.sqlite.damaged-1", ""},
    {"Truncated", [](const std::string& dir) { fs::resize_file(dir + "/" + kFile, fs::file_size(dir + "/" + kFile) / 3); return None(); },
     "is damaged", false, "progress.sqlite.damaged-1", ""},
    {"HeaderZeroed",
     [](const std::string& dir) {
       std::string bytes = ReadBytes(dir + "/" + kFile);
       bytes.replace(0, 100, std::string(100, '\0'));
       WriteBytes(dir + "/" + kFile, bytes);
       return None();
     },
     "is damaged", false, "progress.sqlite.damaged-1", ""},
    {"Empty", [](const std::string& dir) { WriteBytes(dir + "/" + kFile, ""); return None(); }, nullptr, false, nullptr, ""},
    {"StrayWalOfGarbage", [](const std::string& dir) { WriteBytes(dir + "/" + kFile + "-wal", services_test::Garbage(8192, 9)); return None(); },
     nullptr, true, nullptr, ""},
    {"ForeignWal", [](const std::string& dir) { WriteBytes(dir + "/" + kFile + "-wal", ForeignWal(dir)); return None(); },
     "kept the main file", true, "progress.sqlite.damaged-1-wal", "-wal"},
    {"PrefsWithoutPrimaryKey",
     [](const std::string& dir) {
       Peer peer(dir + "/" + kFile);
       peer.Query("DROP TABLE prefs");
       peer.Query("CREATE TABLE prefs(key TEXT, value ANY) STRICT");
       return None();
     },
     "does not hold the progress tables (prefs has columns (key TEXT 0, value ANY 0)", false,
     "progress.sqlite.wrong-schema-1", ""},
    {"SavesAView",
     [](const std::string& dir) {
       Peer peer(dir + "/" + kFile);
       peer.Query("DROP TABLE saves");
       peer.Query("CREATE VIEW saves AS SELECT key, value AS document FROM prefs");
       return None();
     },
     "saves is a view, not a table", false, "progress.sqlite.wrong-schema-1", ""},
    {"LockedByAnotherWriter",
     [](const std::string& dir) {
       auto peer = std::make_shared<Peer>(dir + "/" + kFile);
       peer->Query("PRAGMA journal_mode=DELETE");
       peer->Query("BEGIN EXCLUSIVE");
       return std::shared_ptr<void>(peer);
     },
     "database is locked", true, nullptr, ""},
    {"ReadOnly",
     [](const std::string& dir) {
       const auto r = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
       const auto x = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
       fs::permissions(dir + "/" + kFile, r);
       fs::permissions(dir, r | x);
       return std::shared_ptr<void>(std::make_shared<services_test::WithoutRootRights>());
     },
     "can only be read", true, nullptr, ""},
};

class StoreDamageTest : public ::testing::TestWithParam<StoreCase> {};

TEST_P(StoreDamageTest, ThePlayerIsToldInOneLineAndNothingGoodIsOverwritten) {
  const StoreCase& c = GetParam();
  services_test::TempDir temp;
  const std::string file = temp.File(kFile);
  Populate(temp.str());
  {
    engine::DebugLog log;  // a checkpoint, so the main file holds everything before the damage
    engine::ProgressDatabase db(temp.str(), log);
  }
  std::ostringstream out, err;
  int exit = -1;
  std::string damaged;
  {
    auto guard = c.damage(temp.str());
    if (std::string(c.name) == "ReadOnly") {
      const int fd = ::open(file.c_str(), O_WRONLY);
      if (fd >= 0) {
        ::close(fd);
        GTEST_SKIP() << "this process writes read-only files and cannot drop that right";
      }
    }
    damaged = ReadBytes(file + c.keptSuffix);
    SimulationOptions options;
    options.content = GRENADIER_CONTENT_DIR;
    options.dataDir = temp.str();
    options.maxFrames = 2;
    exit = RunSimulation(options, out, err);
  }
  EXPECT_EQ(exit, 2) << err.str();  // the frame limit, a safety stop, ends the run as a failure

  std::vector<std::string> storeLines;
  std::istringstream lines(err.str());
  for (std::string line; std::getline(lines, line);) {
    const bool timing = line.rfind("sim: ", 0) == 0;  // the run's wall-clock figures
    EXPECT_TRUE(timing || line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0) << "a broken line: " << line;
    if (line.find("progress store:") != std::string::npos) storeLines.push_back(line);
  }
  if (c.told) {
    ASSERT_FALSE(storeLines.empty()) << err.str();
    EXPECT_NE(storeLines[0].find(c.told), std::string::npos) << storeLines[0];
    EXPECT_NE(storeLines[0].find(file), std::string::npos) << storeLines[0];
  } else {
    EXPECT_TRUE(storeLines.empty()) << err.str();
  }
  if (c.keptAside) {
    EXPECT_TRUE(ReadBytes(temp.File(c.keptAside)) == damaged) << c.keptAside << " differs";
  }

  if (std::string(c.name) == "ReadOnly" || std::string(c.name) == "LockedByAnotherWriter") {
    EXPECT_TRUE(ReadBytes(file) == damaged) << "an unusable store was modified";
  }
  fs::permissions(temp.path(), fs::perms::owner_all, fs::perm_options::add);
  engine::DebugLog log;
  engine::ProgressDatabase db(temp.str(), log);
  // Fresh progress holds the menu manager's write-back of the amount it loaded: 0.
  EXPECT_EQ(engine::PreferenceStore(db).GetInt("Coin", -1), c.progressKept ? 250 : 0);

}

INSTANTIATE_TEST_SUITE_P(Cases, StoreDamageTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StoreCase>& param) { return std::string(param.param.name); });

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
