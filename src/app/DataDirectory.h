#pragma once

#include <string>

namespace app {

// The user's data directory for Grenadier: $XDG_DATA_HOME/grenadier, else ~/.local/share/grenadier.
std::string UserDataDirectory();

// One game per data directory: an exclusive lock on "grenadier.lock" in it, held while this object
// lives. Two games on one directory would each play from the progress the other is changing, and
// spend the same dog tags twice; the second one refuses to start instead. The lock is the kernel's
// (flock), so it goes with the process however it ends and a stale lock file blocks no one.
class DataDirectoryLock {
 public:
  static constexpr const char* kFileName = "grenadier.lock";

  DataDirectoryLock() = default;
  ~DataDirectoryLock();
  DataDirectoryLock(const DataDirectoryLock&) = delete;
  DataDirectoryLock& operator=(const DataDirectoryLock&) = delete;

  // False, with the reason in `message`, only when another game holds the directory. True with an
  // empty message once it is held, when there is nothing to hold (":memory:"), or when no lock file
  // can be made there (read-only, full: no game can save there, and its store says so); true with
  // a warning in `message` when the file system refuses locks.
  bool Acquire(const std::string& dataDir, std::string& message);

 private:
  int fd_ = -1;
};

}  // namespace app
