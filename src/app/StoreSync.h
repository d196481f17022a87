#pragma once

#include <string>

namespace app {

// Notices that the files of the data directory changed since the last look: a committed write
// grows or rewrites the database or its journal. The browser keeps those files in memory and copies
// them to IndexedDB on request; asking once a frame whether anything changed makes that copy follow
// every commit without the stores knowing where their files end up.
class StoreSync {
 public:
  explicit StoreSync(std::string directory) : directory_(std::move(directory)) {}

  // True once after each change (and at the first look when the directory holds anything).
  bool Changed();

 private:
  std::string directory_;
  std::string signature_;
};

}  // namespace app
