#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/FontAtlas.h"

namespace engine {

// A TrueType font file and its atlases, one per pixel size, built the first time a size is asked for.
class Font {
 public:
  // False when the file cannot be read or is not a font.
  bool Load(const std::string& path);
  bool IsLoaded() const { return !data_.empty(); }
  // The atlas for a size (clamped to 4..160 pixels); null when the font is not loaded.
  const FontAtlas* Atlas(int pixelSize);

 private:
  std::vector<unsigned char> data_;
  std::map<int, std::unique_ptr<FontAtlas>> atlases_;
};

}  // namespace engine
