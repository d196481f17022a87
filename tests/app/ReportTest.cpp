/*
 * Checks the campaign report from two sides. Some tests run the built program through a shell in a
 * temporary directory, then read back its exit code, error output, HTML page and CSV; others call
 * RunReport directly to force failures. The page is checked as text first and, where Chromium is
 * installed, also rendered, with a script added to a copy of it that counts the visible marks of
 * each plot. Each test makes its own temporary directories, so no output is shared between tests.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "TestSupport.h"
#include "app/Report.h"

namespace app {
namespace {

namespace fs = std::filesystem;

const std::string kGrenadier = std::string(GRENADIER_BUILD_DIR) + "/src/app/grenadier";

// Reads in binary so that byte comparisons see exactly what was written. A file that cannot be
// opened gives an empty string, not an error.
std::string ReportSlurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct ReportRun {
  int code = 0;
  std::string err;
};

// The real program, as a designer runs it.
ReportRun RunReportCommand(const test_support::TempDir& dir, const std::string& args) {
  const std::string command = kGrenadier + " sim --report " + dir.File("report.html") + " " + args + " 2> " +
                              dir.File("err.txt");
  // std::system returns a wait status, not an exit code: a plain exit 1 has to be unpacked to 1.
  // Anything but a normal exit, including a failure of std::system itself, becomes -1.
  const int status = std::system(command.c_str());
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReportSlurp(dir.File("err.txt"))};
}

bool HaveChromium() { return std::system("command -v chromium > /dev/null 2>&1") == 0; }

// Renders the page in headless Chromium with a probe appended that counts, per plot, the marks
// the browser laid out with a size; returns "id=count" words.
std::string RenderedMarkCounts(const test_support::TempDir& dir, const std::string& page) {
  const std::string probe = R"(<script>
const counts = [];
for (const figure of document.querySelectorAll('figure.plot')) {
  let drawn = 0;
  for (const mark of figure.querySelectorAll('.mark')) { const b = mark.getBBox(); if (b.width > 0 && b.height > 0) ++drawn; }
  counts.push(figure.id + '=' + drawn);
}
const verdict = document.createElement('pre'); verdict.id = 'verdict'; verdict.textContent = counts.join(' ');
document.body.appendChild(verdict);
</script>)";
  std::string probed = page;
  // The page must contain a closing body tag, since insert throws on npos. Placed last in the
  // body, the script runs when the figures are already parsed.
  probed.insert(probed.rfind("</body>"), probe);
  dir.Write("probed.html", probed);
  // The profile lives in the test's own directory, apart from any other Chromium profile. A
  // browser that hangs is ended after 120 seconds, and timeout's non-zero exit then fails the
  // check below.
  const std::string command = "timeout 120 chromium --headless --no-sandbox --disable-gpu --user-data-dir=" +
                              dir.File("chromium") + " --dump-dom file://" + dir.File("probed.html") + " > " +
                              dir.File("dom.html") + " 2> " + dir.File("chromium.log");
  EXPECT_EQ(std::system(command.c_str()), 0) << ReportSlurp(dir.File("chromium.log"));
  const std::string dom = ReportSlurp(dir.File("dom.html"));
  // The dumped DOM also holds the probe's source, but this exact tag appears only on the element
  // the probe created, so the search cannot hit the script.
  const std::string open = "<pre id=\"verdict\">";
  const size_t begin = dom.find(open);
  if (begin == std::string::npos) return "";
  const size_t end = dom.find("</pre>", begin);
  return dom.substr(begin + open.size(), end == std::string::npos ? std::string::npos : end - begin - open.size());
}

TEST(ReportTest, EveryPlotOfARealReportIsDrawnWithData) {
  ASSERT_TRUE(fs::exists(kGrenadier)) << "build the grenadier program first";
  test_support::TempDir dir;
  const ReportRun run = RunReportCommand(dir, "--campaigns 3 --jobs 3 --levels 2");
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.err.find("report: 3 of 3 campaigns done"), std::string::npos) << run.err;
  const std::string page = ReportSlurp(dir.File("report.html"));
  const std::string csv = ReportSlurp(dir.File("report.csv"));
  // The newlines at both ends make this match a whole row, so a count of 30 would not pass for 3.
  EXPECT_NE(csv.find("\nfirst-attempt-wins,SC Level 1,reached,3\n"), std::string::npos) << csv;
  EXPECT_NE(csv.find("\nfirst-attempt-wins,SC Level 2,reached,3\n"), std::string::npos) << csv;
  // Self-contained: nothing to fetch, no script of its own.
  for (const char* outside : {"<script", "<link", "src=", "url(", "@import"})
    EXPECT_EQ(page.find(outside), std::string::npos) << outside;
  // The only address is the SVG namespace's, which names and fetches nothing.
  const std::string svgNamespace = "xmlns=\"http://www.w3.org/2000/svg\"";
  // The address starts 7 characters into the attribute, after xmlns and its equals sign and quote,
  // so the comparison steps back 7 to cover the whole of it.
  for (size_t at = page.find("http"); at != std::string::npos; at = page.find("http", at + 1))
    EXPECT_EQ(page.compare(at - 7, svgNamespace.size(), svgNamespace), 0) << page.substr(at, 40);

  if (!HaveChromium()) GTEST_SKIP() << "chromium is not installed; the page was not rendered";
  const std::string counts = RenderedMarkCounts(dir, page);
  ASSERT_FALSE(counts.empty()) << "the probe did not run";
  std::istringstream words(counts);
  int plots = 0;
  for (std::string word; words >> word; ++plots) {
    const std::string id = word.substr(0, word.find('='));
    const int drawn = std::stoi(word.substr(word.find('=') + 1));
    // Two levels were played: each plot draws at least one mark for each.
    EXPECT_GE(drawn, 2) << id;
  }
  // The loop judges only the plots it finds; this minimum catches a page that lost some.
  EXPECT_GE(plots, 10) << counts;
}

TEST(ReportTest, TheSameSeedsGiveTheSameBytesWhateverTheProcesses) {
  test_support::TempDir serial, parallel;
  const ReportRun one = RunReportCommand(serial, "--campaigns 3 --jobs 1 --levels 1");
  const ReportRun three = RunReportCommand(parallel, "--campaigns 3 --jobs 3 --levels 1");
  ASSERT_EQ(one.code, 0) << one.err;
  ASSERT_EQ(three.code, 0) << three.err;
  EXPECT_EQ(ReportSlurp(serial.File("report.html")), ReportSlurp(parallel.File("report.html")));
  EXPECT_EQ(ReportSlurp(serial.File("report.csv")), ReportSlurp(parallel.File("report.csv")));
}

TEST(ReportTest, CampaignsThatGiveNoResultAreNamedAndFailTheCommand) {
  struct Case {
    const char* program;
    const char* says;
  };
  // The cases fail at different stages: no start, a bad exit code, and a clean exit whose printed
  // text does not parse.
  const Case cases[] = {
      {"/nonexistent/grenadier", "seed 2: cannot start /nonexistent/grenadier"},
      {"/bin/false", "seed 2: exit 1"},
      {"/bin/echo", "seed 2: its output is not a JSON document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    test_support::TempDir dir;
    ReportOptions options;
    options.file = dir.File("report.html");
    options.program = c.program;
    options.content = GRENADIER_CONTENT_DIR;
    options.campaigns = 2;
    options.jobs = 2;
    std::ostringstream err;
    EXPECT_EQ(RunReport(options, err), 1);
    EXPECT_NE(err.str().find("error: campaign " + std::string(c.says)), std::string::npos) << err.str();
    EXPECT_NE(ReportSlurp(options.file).find(c.says), std::string::npos);  // the page names it too
  }
}

TEST(ReportTest, ContentWithErrorsStartsNoCampaign) {
  test_support::TempDir content, dir;
  content.Write("build.json", R"({"scenes": []})");
  ReportOptions options;
  options.file = dir.File("report.html");
  options.program = kGrenadier;
  options.content = content.str();
  std::ostringstream err;
  EXPECT_EQ(RunReport(options, err), 1);
  EXPECT_NE(err.str().find("no campaign started"), std::string::npos) << err.str();
  EXPECT_FALSE(fs::exists(options.file));
}

}  // namespace
}  // namespace app
