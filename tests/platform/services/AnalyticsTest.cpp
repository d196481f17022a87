/*
 * Checks that Analytics appends progression events as JSON lines to analytics.jsonl in its data
 * directory and also keeps them in memory. The tests send events and then compare the parsed file,
 * the Events list and the DebugLog. Trouble such as an unwritable directory or a missing
 * Initialize call may cost a single log line, but no event may drop out of memory.
 */
#include "platform/services/Analytics.h"

#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "platform/services/DebugLog.h"
#include "platform/services/ServicesTestSupport.h"

using engine::Analytics;
using engine::DebugLog;
using engine::ProgressionStatus;
using services_test::TempDir;

namespace {
namespace GRENADIER_UNITY_ID {

// Reads the file back one line at a time. A line that is not complete JSON, even an empty one,
// makes parse throw and fails the test, while a file that cannot be opened gives an empty list.
std::vector<nlohmann::json> Lines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

TEST(Analytics, AppendsOneObjectPerEventToTheFileAndKeepsThemInMemory) {
  TempDir temp;
  const std::string dir = temp.File("data");
  DebugLog log;
  {
    // The inner scope ends the first session before the second one opens the same directory.
    Analytics analytics(dir, log);
    analytics.Initialize();
    EXPECT_TRUE(analytics.IsInitialized());
    analytics.ProgressionEvent(ProgressionStatus::Start, "Level 1");
    analytics.ProgressionEvent(ProgressionStatus::Fail, "Level 1");
  }
  Analytics later(dir, log);  // a later session appends
  later.Initialize();
  // The quotes must be escaped in the file and the star must survive as UTF-8, or the parsed text
  // would differ.
  later.ProgressionEvent(ProgressionStatus::Complete, "Level \"2\" ☆");

  const auto lines = Lines((std::filesystem::path(dir) / "analytics.jsonl").string());
  const std::vector<nlohmann::json> expected = {{{"status", "start"}, {"progression", "Level 1"}},
                                                {{"status", "fail"}, {"progression", "Level 1"}},
                                                {{"status", "complete"}, {"progression", "Level \"2\" ☆"}}};
  EXPECT_EQ(lines, expected);
  // The file now holds three events, but memory belongs to the instance, so this session lists
  // just its own.
  ASSERT_EQ(later.Events().size(), 1u);
  EXPECT_EQ(later.Events()[0].status, ProgressionStatus::Complete);
  EXPECT_EQ(later.Events()[0].progression, "Level \"2\" ☆");
  EXPECT_TRUE(log.Lines().empty());
}

TEST(Analytics, InMemoryDataDirectoryWritesNothing) {
  TempDir temp;
  const auto cwd = std::filesystem::current_path();
  // Working inside an empty folder exposes a file created under a relative path, such as one
  // literally called ":memory:".
  std::filesystem::current_path(temp.path());
  DebugLog log;
  Analytics analytics(":memory:", log);
  analytics.Initialize();
  analytics.ProgressionEvent(ProgressionStatus::Start, "SC Start");
  // The result is stored first, so that the working directory is restored before the checks and
  // before TempDir is destroyed.
  const bool wroteSomething = !std::filesystem::is_empty(temp.path());
  std::filesystem::current_path(cwd);
  EXPECT_FALSE(wroteSomething);
  EXPECT_EQ(analytics.Events().size(), 1u);
}

TEST(Analytics, AFailedWriteIsLoggedOnceAndEventsStayInMemory) {
  TempDir temp;
  const std::string notADir = temp.File("data");
  // A plain file where the data directory should be makes the writes fail.
  services_test::WriteBytes(notADir, "x");
  DebugLog log;
  Analytics analytics(notADir, log);
  analytics.Initialize();
  // Three failed writes must give three events in memory but one log line, so a broken disk cannot
  // flood the log.
  for (int i = 0; i < 3; ++i)
    analytics.ProgressionEvent(ProgressionStatus::Start, "Level " + std::to_string(i));
  EXPECT_EQ(analytics.Events().size(), 3u);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].text.find("analytics.jsonl"), std::string::npos);
}

TEST(Analytics, AnEventBeforeInitializeIsKeptWithOneWarning) {
  DebugLog log;
  Analytics analytics(":memory:", log);
  analytics.ProgressionEvent(ProgressionStatus::Start, "a");
  analytics.ProgressionEvent(ProgressionStatus::Start, "b");
  EXPECT_EQ(analytics.Events().size(), 2u);
  EXPECT_EQ(log.Lines().size(), 1u);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
