/*
 * Feeds the content check and the simulation small broken builds and compares their exit codes and
 * messages. Most cases call CheckContent or RunSimulation directly with string streams, so that
 * the text can be examined; RunGrenadier covers the path through the argument list, where only the
 * exit code is compared. The shipped content serves as the passing case.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "TestSupport.h"
#include "app/AppTestSupport.h"
#include "app/CommandLine.h"
#include "app/ContentCheck.h"
#include "app/Simulation.h"
#include "platform/services/ProgressDatabase.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

TEST(CommandLineTest, CheckContentListsEveryErrorAndFails) {
  test_support::TempDir dir;
  dir.Write("build.json", R"({"scenes": ["A", "Missing"]})");
  dir.Write("scenes/A.json", R"({"objects": [{"layer": "Nope", "colour": 1}]})");
  std::ostringstream out, err;
  EXPECT_EQ(CheckContent(dir.str(), out, err), 1);
  const std::string text = err.str();
  EXPECT_NE(text.find("build.json: /scenes: the scene \"Missing\" has no file"), std::string::npos) << text;
  EXPECT_NE(text.find("scenes/A.json: /objects/0/layer:"), std::string::npos) << text;
  EXPECT_NE(text.find("scenes/A.json: /objects/0/colour: unknown key"), std::string::npos) << text;
  // The game's own rules come on top: a menu first, the resource templates, both languages.
  EXPECT_NE(text.find("build.json: /scenes/0: the build's first scene must be \"SC Start\""), std::string::npos) << text;
  // The total covers more errors than the lines matched here, so a content rule added or dropped
  // can change it for this tiny build.
  EXPECT_NE(text.find("9 content errors"), std::string::npos) << text;
  EXPECT_EQ(RunGrenadier({"grenadier", "check-content", "--content", dir.str()}), 1);
}

TEST(CommandLineTest, ShippedContentChecksCleanAndHelpExitsZero) {
  std::ostringstream out, err;
  EXPECT_EQ(CheckContent(GRENADIER_CONTENT_DIR, out, err), 0) << err.str();
  EXPECT_EQ(RunGrenadier({"grenadier", "--help"}), 0);
  // --seed is the last argument, so there is nothing left to read as its value.
  EXPECT_NE(RunGrenadier({"grenadier", "sim", "--seed"}), 0);  // missing value: a usage error
}

TEST(CommandLineTest, SimRefusesABuildThatCannotStartAndSaysWhyOnOneLineEach) {
  struct Case {
    const char* label;
    const char* build;
    const char* told;
  };
  for (const Case& c : {Case{"climbs out", R"({"scenes": ["../outside"]})", "build.json: /scenes/0: expected the name"},
                        Case{"no scenes", R"({"scenes": []})", "build.json: /scenes: the build lists no scenes"},
                        Case{"missing start", R"({"scenes": ["Gone"]})", "the scene \"Gone\" has no file"}}) {
    SCOPED_TRACE(c.label);
    test_support::TempDir dir;
    dir.Write("content/build.json", c.build);
    dir.Write("outside.json", R"({"objects": []})");
    SimulationOptions options;
    // The content lies one folder down, which puts outside.json beside it but still inside the
    // temporary directory.
    options.content = dir.File("content");
    options.dataDir = engine::ProgressDatabase::kInMemory;
    std::ostringstream out, err;
    EXPECT_EQ(RunSimulation(options, out, err), 1);
    EXPECT_NE(err.str().find(c.told), std::string::npos) << err.str();
    EXPECT_EQ(out.str(), "");
    std::istringstream lines(err.str());
    // rfind with position 0 matches only at the start of the line. A message broken over two lines
    // would leave a second line without a prefix and fail here.
    for (std::string line; std::getline(lines, line);)
      EXPECT_TRUE(line.rfind("error: ", 0) == 0 || line.rfind("warning: ", 0) == 0) << line;
  }
}

TEST(CommandLineTest, CheckContentOnAFolderWhoseNameIsTooLongFailsCleanly) {
  std::ostringstream out, err;
  // Common file systems limit one name to 255 bytes, so looking up this 400-letter folder gives an
  // error rather than a plain "not found". The check has to report that as a line and return 1,
  // not let an exception out.
  EXPECT_EQ(CheckContent("/tmp/" + std::string(400, 'n') + "/content", out, err), 1);
  EXPECT_NE(err.str().find("cannot be read"), std::string::npos) << err.str();
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
