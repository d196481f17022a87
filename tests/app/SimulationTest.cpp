/*
 * Runs whole simulated games in process and checks their exit code, text and JSON. Simulate fills
 * the options, captures both streams and returns them with the code; tests that play get a fresh
 * data directory per run, because saved progress decides where the next run starts. The summary
 * wording is checked on the formatter directly, and option parsing through the command line entry
 * point. The codes expected are 0 for a run that reached its level count, 1 for refused content
 * and 2 for the frame limit.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <utility>
#include <sstream>

#include <nlohmann/json.hpp>

#include "TestSupport.h"
#include "app/AppTestSupport.h"
#include "app/Campaign.h"
#include "app/CommandLine.h"
#include "app/Simulation.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

namespace fs = std::filesystem;

struct SimRun {
  int code = 0;
  std::string out, err;
};

// With levels empty no level count is asked for, so maxFrames is the bound that ends the run.
SimRun Simulate(const std::string& content, const std::string& dataDir, std::optional<int> levels, long long maxFrames,
             bool json = false, std::uint32_t seed = 1) {
  SimulationOptions options;
  options.content = content;
  options.dataDir = dataDir;
  options.levels = levels;
  options.maxFrames = maxFrames;
  options.json = json;
  options.seed = seed;
  std::ostringstream out, err;
  const int code = RunSimulation(options, out, err);
  return {code, out.str(), err.str()};
}

TEST(SimulationTest, TheSameSeedGivesTheSameOutputByteForByte) {
  // Two directories, because a second run in the first one would go on from its saved level and
  // could not print the same text.
  test_support::TempDir a, b;
  const SimRun first = Simulate(GRENADIER_CONTENT_DIR, a.str(), 1, 100000, false, 3);
  const SimRun second = Simulate(GRENADIER_CONTENT_DIR, b.str(), 1, 100000, false, 3);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(first.out, second.out);
  // A line per attempt, then the summary; wall-clock figures only on stderr.
  EXPECT_EQ(first.out.rfind("SC Level 1: complete after ", 0), 0u) << first.out;
  EXPECT_NE(first.out.find("\ncampaign: 1 level completed in 1 attempt"), std::string::npos) << first.out;
  EXPECT_EQ(first.out.find("wall"), std::string::npos);
  EXPECT_NE(first.err.find("of wall-clock time"), std::string::npos);
}

TEST(SimulationTest, JsonSummarisesEveryAttempt) {
  test_support::TempDir data;
  const SimRun run = Simulate(GRENADIER_CONTENT_DIR, data.str(), 1, 100000, true);
  ASSERT_EQ(run.code, 0) << run.err;
  const auto doc = nlohmann::json::parse(run.out);
  EXPECT_EQ(doc.at("levelsCompleted"), 1);
  EXPECT_EQ(doc.at("stop"), "levels");
  ASSERT_EQ(doc.at("attempts").size(), 1u);
  const auto& attempt = doc.at("attempts")[0];
  EXPECT_EQ(attempt.at("scene"), "SC Level 1");
  EXPECT_EQ(attempt.at("outcome"), "complete");
  // The two figures are compared with each other, so the check holds whatever number of enemies
  // the level has.
  EXPECT_EQ(attempt.at("killed"), attempt.at("enemies"));
  EXPECT_GT(attempt.at("play").at("bombs").at("thrown").get<int>(), 0);
  // Figures read as the decimals they mean: no float noise such as 0.6000000238418579.
  EXPECT_FALSE(std::regex_search(run.out, std::regex(R"(\.\d*(0000|9999)\d)"))) << run.out;
  // A bought skill is a float: 0.15 is stored as 0.150000005960464. Printed like that it would
  // match the pattern above, with .15, then 0000, then one more digit.
  EXPECT_GT(doc.at("skills").at("Power").get<double>(), 0.0) << "no purchase, so no rounding was seen";
}

TEST(SimulationTest, TheSummaryCountsDogTagsInPlainWords) {
  // The comma belongs to the expected words: without it "1 dog tag" would also be found in "1 dog
  // tags". Zero takes the plural.
  for (const auto& [tags, words] : {std::pair{0, "0 dog tags,"}, {1, "1 dog tag,"}, {2, "2 dog tags,"}}) {
    CampaignSummary summary;
    summary.dogTags = tags;
    const std::string text = Campaign::FormatSummary(summary);
    EXPECT_NE(text.find(words), std::string::npos) << text;
  }
}

TEST(SimulationTest, TheFrameLimitStopsTheRunAndFails) {
  test_support::TempDir data;
  const SimRun run = Simulate(GRENADIER_CONTENT_DIR, data.str(), std::nullopt, 120);
  EXPECT_EQ(run.code, 2);
  EXPECT_NE(run.out.find("stopped by max-frames"), std::string::npos) << run.out;
  EXPECT_NE(run.err.find("stopped at --max-frames 120"), std::string::npos) << run.err;
}

TEST(SimulationTest, BrokenContentIsRefusedBeforeAnythingIsStored) {
  test_support::TempDir content, data;
  fs::copy(GRENADIER_CONTENT_DIR, content.path(), fs::copy_options::recursive);
  // Entry 1 claims to be the Speed table.
  auto global = nlohmann::json::parse(std::ifstream(content.File("data/GlobalData.json")));
  global["skillDatas"][1]["type"] = "Speed";
  content.Write("data/GlobalData.json", global.dump());
  // The temporary directory itself already exists, so only a path below it can show whether the
  // run created anything.
  const fs::path dataDir = data.path() / "progress";
  const SimRun run = Simulate(content.str(), dataDir.string(), std::nullopt, 1000);
  EXPECT_EQ(run.code, 1);
  EXPECT_NE(run.err.find("data/GlobalData.json: /skillDatas/1/type:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("not starting"), std::string::npos) << run.err;
  EXPECT_TRUE(run.out.empty()) << run.out;
  EXPECT_FALSE(fs::exists(dataDir)) << "the refused run created the data directory";
}

TEST(SimulationTest, LevelsTakesAPositiveCountOrAll) {
  // "1.5" starts with a valid 1, so the whole argument has to be parsed, not just its leading
  // digits.
  for (const char* bad : {"0", "-1", "two", "1.5", ""})
    EXPECT_NE(RunGrenadier({"grenadier", "sim", "--levels", bad}), 0) << bad;
  EXPECT_NE(RunGrenadier({"grenadier", "sim", "--max-frames", "0"}), 0);
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
