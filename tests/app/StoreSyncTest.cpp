// The browser copies the data directory to IndexedDB when StoreSync sees a change: every committed
// write must show as one, and a frame without a write must not.

#include <gtest/gtest.h>

#include "TestSupport.h"
#include "app/StoreSync.h"
#include "platform/services/DebugLog.h"
#include "platform/services/PreferenceStore.h"
#include "platform/services/ProgressDatabase.h"

namespace app {
namespace {

TEST(StoreSyncTest, EveryCommittedWriteIsSeenOnceAndNothingElse) {
  test_support::TempDir dir;
  StoreSync sync(dir.str());
  EXPECT_FALSE(sync.Changed()) << "an empty directory has nothing to copy";

  engine::DebugLog log;
  engine::ProgressDatabase db(dir.str(), log);
  engine::PreferenceStore prefs(db);
  EXPECT_TRUE(sync.Changed()) << "opening the store creates its files";
  EXPECT_FALSE(sync.Changed());

  // Values of the same size, one after the other: the journal grows with each commit.
  for (int coin = 10; coin < 14; ++coin) {
    ASSERT_TRUE(prefs.SetInt("Coin", coin));
    EXPECT_TRUE(sync.Changed()) << "the write of Coin " << coin << " was not seen";
    EXPECT_FALSE(sync.Changed()) << "Coin " << coin << " seen twice";
  }
  EXPECT_EQ(prefs.GetInt("Coin"), 13);
  EXPECT_FALSE(sync.Changed()) << "a read is no change";
}

TEST(StoreSyncTest, AMissingDirectoryIsNoChange) {
  test_support::TempDir dir;
  StoreSync sync(dir.File("not-there"));
  EXPECT_FALSE(sync.Changed());
}

}  // namespace
}  // namespace app
