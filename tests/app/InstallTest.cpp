#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

#include "TestSupport.h"

namespace app {
namespace {
namespace GRENADIER_UNITY_ID {

std::string Slurp(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The real install rules into a prefix, then the installed program run from elsewhere: it must read
// the content installed beside it, not the source tree it was built from.
TEST(InstallTest, AnInstalledProgramFindsItsContentAndFontBesideItself) {
  test_support::TempDir dir;
  const auto prefix = dir.path() / "opt" / "grenadier";
  const std::string install = fmt::format(R"("{}" --install "{}" --prefix "{}" > "{}" 2>&1)", GRENADIER_CMAKE,
                                          GRENADIER_BUILD_DIR, prefix.string(), dir.File("install.log"));
  ASSERT_EQ(std::system(install.c_str()), 0) << Slurp(dir.File("install.log"));
  const auto program = prefix / "bin" / "grenadier";
  ASSERT_TRUE(std::filesystem::is_regular_file(program));
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share" / "grenadier" / "content" / "build.json"));
  EXPECT_TRUE(std::filesystem::is_regular_file(prefix / "share" / "grenadier" / "fonts" / "DejaVuSans.ttf"));

  // Moved after installing: it still finds what lies beside it.
  const auto moved = dir.path() / "elsewhere";
  std::filesystem::rename(prefix, moved);
  const std::string run = fmt::format(R"(cd "{}" && "{}" check-content > "{}" 2>&1)", dir.str(),
                                      (moved / "bin" / "grenadier").string(), dir.File("out.txt"));
  EXPECT_EQ(std::system(run.c_str()), 0) << Slurp(dir.File("out.txt"));
  const std::string out = Slurp(dir.File("out.txt"));
  EXPECT_NE(out.find((moved / "share" / "grenadier" / "content").string()), std::string::npos) << out;
}

}  // namespace GRENADIER_UNITY_ID
}  // namespace
}  // namespace app
