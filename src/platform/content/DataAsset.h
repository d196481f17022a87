#pragma once

#include "platform/object/Reflection.h"

namespace engine {

// Base of designer data documents under content/ (data/*.json and the subsystems' assets). One
// instance per file for the whole process.
class DataAsset : public Object {
  GRENADIER_OBJECT(DataAsset, Object)

 public:
  // The document's path under content/, without ".json".
  const std::string& Path() const { return path_; }

 private:
  friend class Content;
  std::string path_;
};

}  // namespace engine
