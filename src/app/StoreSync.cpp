#include "app/StoreSync.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>
#include <vector>

namespace app {

namespace {

// SQLite's shared-memory index is rebuilt from the journal on open and touched by reads: no state.
bool IsSharedMemoryIndex(const std::string& name) {
  return name.size() > 4 && name.compare(name.size() - 4, 4, "-shm") == 0;
}

// Each regular file's name, size and modification time, in name order.
std::string Signature(const std::string& directory) {
  namespace fs = std::filesystem;
  std::vector<std::string> lines;
  std::error_code ec;
  for (fs::directory_iterator it(directory, ec), end; !ec && it != end; it.increment(ec)) {
    std::error_code fileError;
    if (!it->is_regular_file(fileError) || fileError) continue;
    if (IsSharedMemoryIndex(it->path().filename().string())) continue;
    const auto size = it->file_size(fileError);
    const auto time = it->last_write_time(fileError);
    if (fileError) continue;
    lines.push_back(it->path().filename().string() + ' ' + std::to_string(size) + ' ' +
                    std::to_string(static_cast<long long>(
                        std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count())));
  }
  std::sort(lines.begin(), lines.end());
  std::string signature;
  for (const auto& line : lines) signature += line + '\n';
  return signature;
}

}  // namespace

bool StoreSync::Changed() {
  std::string now = Signature(directory_);
  if (now == signature_) return false;
  signature_ = std::move(now);
  return true;
}

}  // namespace app
