/*
 * Checks Localization, which reads one JSON table per language from the "localization" folder
 * under the path given to Load, then translates terms in the current language. A term without a
 * translation comes back unchanged, and right-to-left text comes back reordered for display.
 * Loading is all or nothing: one bad table leaves no language at all, and the error names the file
 * and the place in it. The fixture writes real files into a temporary folder, and the broken-table
 * cases build on the same good set.
 */
#include "platform/services/Localization.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/services/DebugLog.h"
#include "platform/services/ServicesTestSupport.h"

using engine::DebugLog;
using engine::Localization;
using services_test::TempDir;
using services_test::WriteBytes;

namespace {
namespace GRENADIER_UNITY_ID {

// Members are constructed in the order declared, so log_ has to stay above localization_, which is
// built from it.
class LocalizationFiles : public ::testing::Test {
 protected:
  void SetUp() override { std::filesystem::create_directories(temp_.path() / "localization"); }
  void Write(const std::string& name, const std::string& text) {
    WriteBytes((temp_.path() / "localization" / name).string(), text);
  }
  // The gaps are deliberate: German lacks "Level" and so exercises the fallback, and Hebrew
  // carries the right-to-left flag. The text file must be passed over without an error.
  void WriteShipped() {
    Write("English.json", R"({"language": "English", "terms": {"Play": "Play", "Level": "Level {0}"}})");
    Write("German.json", R"({"language": "German", "terms": {"Play": "Spielen"}})");
    Write("Hebrew.json", R"({"language": "Hebrew", "rightToLeft": true, "terms": {"Level": "שלב 12"}})");
    Write("notes.txt", "not a table");
  }

  TempDir temp_;
  DebugLog log_;
  Localization localization_{log_};
};

TEST_F(LocalizationFiles, TranslatesInTheCurrentLanguageAndFallsBackToTheTerm) {
  WriteShipped();
  ASSERT_TRUE(localization_.Load(temp_.path()));
  EXPECT_EQ(localization_.Languages(), (std::vector<std::string>{"English", "German", "Hebrew"}));
  // English is current straight after Load, before any call to SetLanguage.
  EXPECT_EQ(localization_.CurrentLanguage(), "English");
  EXPECT_EQ(localization_.Translate("Play"), "Play");

  EXPECT_TRUE(localization_.SetLanguage("German"));
  EXPECT_EQ(localization_.Translate("Play"), "Spielen");
  // The fallback is the term itself, not the English text, which would be "Level {0}". The
  // repeated call must not log a second time.
  EXPECT_EQ(localization_.Translate("Level"), "Level");
  EXPECT_EQ(localization_.Translate("Level"), "Level");
  EXPECT_EQ(log_.Lines().size(), 1u);  // a warning once per term
  EXPECT_TRUE(log_.Contains("Level"));

  // An unknown language is refused and the current one stays in force.
  EXPECT_FALSE(localization_.SetLanguage("Klingon"));
  EXPECT_EQ(localization_.CurrentLanguage(), "German");

  EXPECT_TRUE(localization_.SetLanguage("Hebrew"));
  EXPECT_TRUE(localization_.IsRightToLeft());
  // Translate already returns display order for this language: the letters are reversed and the
  // number moves to the front, but its digits still read 12.
  EXPECT_EQ(localization_.Translate("Level"), "12 בלש");
}

// One broken table. The name becomes part of the test's name, so it may hold only letters and
// digits and must be unique.
struct BrokenTable {
  const char* name;
  const char* file;
  const char* text;
  const char* mustMention;  // the pointer, or what the parser saw
};

// The fixture already derives from testing::Test, so the parameter comes from WithParamInterface.
// TestWithParam would bring in a second Test base.
class LocalizationErrors : public LocalizationFiles, public ::testing::WithParamInterface<BrokenTable> {};

TEST_P(LocalizationErrors, AreReportedWithFileAndPointerAndLoadNothing) {
  // The good tables are present as well, which shows that one broken file is enough to keep them
  // all from loading.
  WriteShipped();
  Write(GetParam().file, GetParam().text);
  EXPECT_FALSE(localization_.Load(temp_.path()));
  ASSERT_EQ(localization_.Errors().size(), 1u);
  const std::string& error = localization_.Errors()[0];
  EXPECT_NE(error.find(std::string("localization/") + GetParam().file), std::string::npos) << error;
  EXPECT_NE(error.find(GetParam().mustMention), std::string::npos) << error;
  EXPECT_TRUE(log_.Contains(error));
  EXPECT_TRUE(localization_.Languages().empty());
  // With nothing loaded, Translate still answers with the term, so callers get usable text after a
  // failed Load.
  EXPECT_EQ(localization_.Translate("Play"), "Play");
}

// The expected pointers include their closing quote, so "/terms" cannot match by accident inside
// "/terms/Play". A slash within a key is written ~1 in a JSON pointer, which turns the key a/b
// into /terms/a~1b, and the root is the empty pointer. The byte 0xff never occurs in valid UTF-8,
// and 1e999 lies beyond the largest double, about 1.8e308.
INSTANTIATE_TEST_SUITE_P(
    Cases, LocalizationErrors,
    ::testing::Values(BrokenTable{"Syntax", "French.json",
                                  R"({"language": "French", "terms": {"Play": "Jouer",}})", "byte"},
                      BrokenTable{"NotUtf8", "French.json",
                                  "{\"language\": \"French\", \"terms\": {\"Play\": \"\xff\"}}", "byte"},
                      BrokenTable{"RootNotObject", "French.json", R"(["French"])", "at \"\""},
                      BrokenTable{"TermNotText", "French.json",
                                  R"({"language": "French", "terms": {"Play": 3}})", "\"/terms/Play\""},
                      BrokenTable{"TermWithSlash", "French.json",
                                  R"({"language": "French", "terms": {"a/b": false}})", "\"/terms/a~1b\""},
                      BrokenTable{"WrongLanguage", "French.json", R"({"language": "Français", "terms": {}})",
                                  "\"/language\""},
                      BrokenTable{"MissingTerms", "French.json", R"({"language": "French"})", "\"/terms\""},
                      BrokenTable{"UnknownField", "French.json",
                                  R"({"language": "French", "terms": {}, "font": "x"})", "\"/font\""},
                      BrokenTable{"FlagNotBool", "French.json",
                                  R"({"language": "French", "rightToLeft": 1, "terms": {}})",
                                  "\"/rightToLeft\""},
                      BrokenTable{"NumberBeyondDouble", "French.json",
                                  R"({"language": "French", "terms": {"Play": 1e999}})", "number overflow"},
                      BrokenTable{"TermTwice", "French.json",
                                  R"({"language": "French", "terms": {"Play": "Jouer", "Play": "Lire"}})",
                                  "\"/terms/Play\": the key \"Play\" appears twice"}),
    [](const ::testing::TestParamInfo<BrokenTable>& param) { return std::string(param.param.name); });

TEST_F(LocalizationFiles, ATableThatIsAPipeIsAnErrorNotAHang) {
  WriteShipped();
  // Opening a pipe for reading normally blocks until a writer appears, and none ever does here.
  // The loader therefore has to look at the file type before it opens the file.
  ASSERT_EQ(::mkfifo((temp_.path() / "localization" / "French.json").c_str(), 0600), 0);
  EXPECT_FALSE(localization_.Load(temp_.path()));
  ASSERT_EQ(localization_.Errors().size(), 1u);
  EXPECT_NE(localization_.Errors()[0].find("localization/French.json: is not a regular file"), std::string::npos)
      << localization_.Errors()[0];
}

TEST(Localization, AMissingFolderLoadsNoLanguage) {
  TempDir temp;
  DebugLog log;
  Localization localization(log);
  // A missing folder counts as success with no languages, unlike a folder with a broken table.
  EXPECT_TRUE(localization.Load(temp.path()));
  EXPECT_TRUE(localization.Languages().empty());
  EXPECT_EQ(localization.Translate("Play"), "Play");
}

struct DisplayCase {
  const char* logical;
  const char* display;
};

TEST(Localization, RightToLeftTextIsReversedByCodePointKeepingNumbers) {
  // Text is reversed by code point, line by line, and then numbers are put back in reading order.
  // In "1,250." the comma sits between digits and stays inside the number, while the final full
  // stop moves to the front. Line breaks, including \r\n, keep their place, and the emoji moves as
  // one unit although it takes four bytes in UTF-8.
  const DisplayCase cases[] = {
      {"", ""},
      {"אבג", "גבא"},
      {"שלב 12", "12 בלש"},
      {"1.5 ק", "ק 1.5"},
      {"00:45 זמן", "ןמז 00:45"},
      {"נקודות: 1,250.", ".1,250 :תודוקנ"},  // a separator at a run's end is not part of the number
      {"(אב)", "(בא)"},                      // brackets mirror
      {"שורה 1\nשורה 2", "1 הרוש\n2 הרוש"},  // lines keep their order
      {"א\r\nב", "א\r\nב"},
      {"\u05E9\u05B8\u05C1\u05DC\u05D5\u05B9\u05DD",  // marks stay after their letters
       "\u05DD\u05D5\u05B9\u05DC\u05E9\u05B8\u05C1"},
      {"مرحلة ١٢", "١٢ ةلحرم"},  // Arabic-Indic digits are digits too
      {"😀א", "א😀"},
  };
  for (const DisplayCase& c : cases)
    EXPECT_EQ(Localization::ToDisplayOrder(c.logical), c.display) << c.logical;
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
