#include "app/DataDirectory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <fmt/format.h>

#include "platform/services/ProgressDatabase.h"

namespace app {

namespace fs = std::filesystem;

std::string UserDataDirectory() {
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return (fs::path(xdg) / "grenadier").string();
  if (const char* home = std::getenv("HOME"); home && *home)
    return (fs::path(home) / ".local" / "share" / "grenadier").string();
  std::error_code ec;
  const fs::path here = fs::current_path(ec);
  return ((ec ? fs::path(".") : here) / "grenadier-data").string();
}

DataDirectoryLock::~DataDirectoryLock() {
  if (fd_ >= 0) ::close(fd_);  // closing releases the lock
}

bool DataDirectoryLock::Acquire(const std::string& dataDir, std::string& message) {
  message.clear();
  if (fd_ >= 0 || dataDir.empty() || dataDir == engine::ProgressDatabase::kInMemory) return true;
  std::error_code ec;
  fs::create_directories(dataDir, ec);  // a directory that cannot be made is the store's to report
  const std::string file = (fs::path(dataDir) / kFileName).string();
  int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // A read-only directory may still hold the lock file of a game that could write there once.
  if (fd < 0) fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // A directory no lock file can be made in cannot take a save either: its store says so.
    const int error = errno;
    if (error != EACCES && error != EROFS && error != ENOSPC && error != ENOENT && error != ENOTDIR)
      message = fmt::format("cannot lock the data directory {} ({}: {}); another game could use it at the same time",
                            dataDir, file, std::strerror(error));
    return true;
  }
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
    fd_ = fd;
    return true;
  }
  const int error = errno;
  ::close(fd);
  if (error == EWOULDBLOCK) {
    message = fmt::format(
        "another game is already using the data directory {} (it holds {}); not starting, so that neither "
        "plays from progress the other is changing. Close it, or give this one another --data-dir",
        dataDir, file);
    return false;
  }
  message = fmt::format("cannot lock the data directory {} ({}: {}); another game could use it at the same time",
                        dataDir, file, std::strerror(error));
  return true;
}

}  // namespace app
