/*
 * Finds shipped files relative to the running executable and falls back to paths fixed at build
 * time when the installed ones are absent.
 */
#include "app/InstallLayout.h"

#include <filesystem>
#include <system_error>

namespace app {

namespace fs = std::filesystem;

namespace {

fs::path ShareDirectory() {
  const std::string program = ProgramDirectory();
  if (program.empty()) return {};
  // For /usr/bin/grenadier the program directory is /usr/bin, its parent /usr, and the result
  // /usr/share/grenadier.
  return fs::path(program).parent_path() / "share" / "grenadier";
}

}  // namespace

std::string ProgramDirectory() {
  std::error_code ec;
  const fs::path self = fs::read_symlink("/proc/self/exe", ec);
  if (ec || self.empty()) return {};
  return self.parent_path().string();
}

std::string DefaultContentDirectory() {
  std::error_code ec;
  const fs::path share = ShareDirectory();
  // Looks for build.json, not just the folder, so a content folder without it falls back too.
  if (!share.empty() && fs::is_regular_file(share / "content" / "build.json", ec)) return (share / "content").string();
  return GRENADIER_SOURCE_CONTENT;
}

std::string DefaultFontFile() {
  std::error_code ec;
  const fs::path share = ShareDirectory();
  if (!share.empty() && fs::is_regular_file(share / "fonts" / "DejaVuSans.ttf", ec))
    return (share / "fonts" / "DejaVuSans.ttf").string();
  const fs::path system = GRENADIER_SYSTEM_FONT;
  if (!system.empty() && fs::is_regular_file(system, ec)) return system.string();
  return {};
}

}  // namespace app
